#pragma once
// What a video's header says, in the terms every format shares, and the
// verdict whether it describes a video.
#include <cstdint>
#include <string>
#include <vector>

// One field of a header as the user reads it.
struct THeaderField {
    std::string Name;    // German, as shown
    int64_t Offset = 0;  // in the container
    int Size = 0;        // bytes
    std::string Value;   // as read
    std::string Meaning; // in plain words where one exists, else empty
};

// How much of a header a check gives: the verdict and facts only (what a
// cut needs, for each of possibly millions of candidates), or also the list
// of fields for display, which costs many times a bogus candidate's check.
enum class THeaderDetail { Verdict, Fields };

struct TVideoHeader {
    std::string Format;    // its format's Name(): "bink", "smacker", "mve", ...
    std::string Signature; // the four bytes, unprintable ones as '?'
    int64_t DeclaredSize = 0; // the whole video as the header gives it
    uint32_t Frames = 0;
    uint32_t LargestFrame = 0;
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t FpsNum = 0;
    uint32_t FpsDen = 0;
    uint32_t Flags = 0;
    uint32_t AudioTracks = 0;
    bool Valid = false;
    std::string Problem; // why it is not valid, empty when it is
    // Refused as chance bytes: a weak signature (two bytes) with nothing
    // around it that looks like its format. Such a candidate is dropped
    // unreported, or random data would list thousands of them.
    bool Chance = false;
    // Of a refused candidate that is a stream of its format, just no video
    // (a program stream of sound alone): the bytes it spans. The signatures
    // in them belong to it and mark no candidates of their own, or each of
    // its packs would be walked again to the same end.
    int64_t RefusedSpan = 0;
    // Every field of the header, its tables and the start of its frame index,
    // in file order, as far as they lie in the file; last, where the fault lies
    // deeper in the index, the entry at fault.
    std::vector<THeaderField> Fields;
    // Index in Fields of the field that makes the header invalid; -1 when it
    // is valid or no single field is at fault (say, the file ends in it).
    int InvalidField = -1;

    // Seconds, or 0 without a frame rate.
    double Duration() const;
};
