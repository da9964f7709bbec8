#pragma once
// What the cut rules read the container through: the places where one of
// the run's signatures begins, in file order. The rules read the few bytes
// they need beyond a signature from the file themselves.
#include <cstdint>

struct TCandidate {
    int64_t Offset = 0; // where the signature begins
    int Signature = 0;  // its index in the run's list of signatures
};

class TCandidates {
public:
    virtual ~TCandidates() = default;
    // The first candidate at or after from, false when there is none. from
    // never goes back before an earlier answer.
    virtual bool Next(int64_t from, TCandidate& candidate) = 0;
};
