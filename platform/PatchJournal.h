#pragma once
// Writing runs of bytes into a file in place, so that a crash or a full disk
// part way leaves either the old file or the new one. The runs' old and new
// bytes first go into a journal beside the file, synced; only then is the
// file written, synced, and the journal removed. A journal left by a crash
// lets the next start finish or undo the writing.
#include <cstdint>
#include <string>
#include <vector>

struct TPatchRun {
    int64_t Pos = 0;
    std::vector<uint8_t> Old, New; // of equal length
};

// The journal of the file: a hidden name in the same folder.
std::string PatchJournalName(const std::string& file);

// Writes the runs' new bytes into the file, whose size stays. When a write
// fails, the old bytes are put back, the journal goes and EInOutError passes
// on; when even that fails, the journal stays for RecoverPatch.
void PatchFile(const std::string& file, const std::vector<TPatchRun>& runs);

enum class TPatchState { None, Incomplete, Complete };
// Whether a journal stands beside the file, and whether it was written
// whole: an incomplete one was cut off before the file was touched.
TPatchState PatchStateOf(const std::string& file);

enum class TPatchRecovery { Finish, Undo };
// Writes the new or the old bytes of a complete journal into the file, then
// removes the journal; an incomplete journal is only removed. Raises
// EInOutError, and Exception when the journal does not fit the file.
void RecoverPatch(const std::string& file, TPatchRecovery how);
