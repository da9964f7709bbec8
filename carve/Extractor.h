#pragma once
// A run over the chosen files, one after the other, with the Track numbers
// going on across them. Every call of the listener comes on the calling
// thread; the helper threads only search and copy.
#include "Carver.h"
#include "InputFiles.h"
#include "MachineSizes.h"
#include "SeedCut.h"
#include "SignatureSet.h"
#include "VideoFormat.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class TRunListener;

struct TExtractOptions {
    bool Exact = false;       // the header's cut instead of the window's
    std::vector<const TVideoFormat*> Formats = ExactFormats(); // whose videos the header's cut looks for
    std::string OutputFolder; // ends in '/'; empty: list only, write nothing
    // Bytes per read of the search, each searching thread in a buffer of its
    // own: a quarter of the core's cache (MachineSizes.h; on 2 cores of 1
    // MiB each, 256 KiB, measured on 512 MiB with no video, medians of 11
    // runs: 256 KiB 69 ms, 64 KiB 78 ms, 128 and 512 KiB 72 and 73 ms).
    size_t ReadSize = machine::WindowSize();
    // Bytes per read of the search while it writes a Track file it began
    // (see TPrewrites): each write costs the file system a fixed amount
    // besides its bytes (measured on a full run of 512 MiB: 64 KiB took
    // half as much time again as 1 MiB).
    size_t FeedSize = machine::FeedSize();
    // Bytes per read and write of the copy and the hash, each copying thread
    // in a buffer of its own. Each write costs the file system as much again
    // as its copy's first bytes: fewer, larger ones take less time, up to
    // what the core's cache holds.
    size_t CopySize = machine::WindowSize();
    // Threads that search, each a part of the file, and copy. 1: all on the
    // calling thread.
    int Threads = DefaultThreads();
    // No part is smaller: a smaller file is searched and copied without a
    // thread, as starting one costs more than it saves.
    int64_t MinPartSize = 4 << 20;
    // Every file of the call: no Track file may be any of them. Shared, as a
    // call over a whole folder may name tens of thousands.
    std::shared_ptr<const std::vector<std::string>> Inputs;
    bool Hash = false;   // the SHA-256 of every video, from the bytes the copy reads
    bool Unique = false; // write each video's bytes once in the call; later ones are duplicates
    int64_t FirstTrack = 1; // the number of the call's first Track file

    // The cores, at most MaxThreads.
    static int DefaultThreads();
    static constexpr int MaxThreads = 8;
};

class TExtractor {
public:
    TExtractor(const TExtractOptions& options, TRunListener& listener);

    // One file. Throws TCarveError when the file's run fails (what was
    // completed stays), TCarveStopped when the listener stops it.
    TCutOutcome Run(const std::string& file);

private:
    TExtractOptions FOptions;
    TSignatureSet FSignatures; // the chosen cut's
    TRunListener& FListener;
    TInputFiles FInputs; // the call's inputs, and each file run
    int64_t FNextTrack;
    TFirstVideos FFirstVideos;
};
