#pragma once
// Writing runs of bytes into a file in place, so that a crash or a full disk
// part way leaves either the old file or the new one. The runs' old and new
// bytes first go into a journal, synced; only then is the file written,
// synced, and the journal removed. A journal left by a crash lets the next
// start finish or undo the writing. The journal goes beside the file, or,
// where that folder takes no new file, into the user's state folder
// ($XDG_STATE_HOME/reeltrawl, else ~/.local/state/reeltrawl); its short name
// comes from the file's identity (device and inode), so any name fits.
#include <cstdint>
#include <string>
#include <vector>

struct TPatchRun {
    int64_t Pos = 0;
    std::vector<uint8_t> Old, New; // of equal length
};

// Where the file's journal goes, in the order tried.
std::vector<std::string> PatchJournalPlaces(const std::string& file);
// The journal a save cut off left for the file; empty when there is none.
std::string PatchJournalOf(const std::string& file);

// Writes the runs' new bytes into the file, whose size stays. When a write
// fails, the old bytes are put back, the journal goes and EInOutError passes
// on; when even that fails, the journal stays for RecoverPatch. When no
// place takes a journal, EInOutError says why for each, and the file is untouched.
void PatchFile(const std::string& file, const std::vector<TPatchRun>& runs);

// Whether a journal was left for the file, and what the file holds where
// the journal's runs are: an incomplete journal was cut off before the file
// was touched; a complete one finds the old bytes, the new ones, a mix of the
// two, or neither, in a file that has since been replaced.
enum class TPatchState { None, Incomplete, NotWritten, PartlyWritten, Written, OtherFile };
TPatchState PatchStateOf(const std::string& file);

enum class TPatchRecovery { Finish, Undo };
// Writes the new or the old bytes of a complete journal into the file, then
// removes the journal; an incomplete journal is only removed. Raises
// EInOutError, and Exception when the journal does not fit the file.
void RecoverPatch(const std::string& file, TPatchRecovery how);
// Moves the journal out of the way, under its name with ".beiseite" added,
// which no save looks for, and returns that name. Raises EInOutError.
std::string SetPatchJournalAside(const std::string& file);
