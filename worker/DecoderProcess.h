#pragma once
// One decoding worker (reeltrawl-decoder) as the program sees it: started
// with a socket as its only descriptor, given one request at a time, and
// watched. A worker that dies of a signal, breaks the protocol or misses its
// deadline is ended and costs that request's verdict only.
//
// The deadline, in the worker's CPU time: a request may take
// DecoderDeadlineBase seconds (10, or REELTRAWL_DECODER_DEADLINE when set,
// for tests) plus 50 ms for each frame the video lists; and a worker whose
// CPU time stands still that long while the program waits for it (stopped,
// or waiting for nothing) has missed it too. A worker of the lowest priority
// on a busy machine may so take long on the clock, yet is never judged hung
// while it moves on.
#include "DecodeRequest.h"

#include <sys/types.h>

class TDecoderProcess {
public:
    // Throws TCarveError naming the worker when it cannot be started.
    TDecoderProcess();
    // Closes the worker's socket, whereupon an idle one ends; ends it otherwise.
    ~TDecoderProcess();
    TDecoderProcess(const TDecoderProcess&) = delete;
    TDecoderProcess& operator=(const TDecoderProcess&) = delete;

    // False once the worker has ended: it takes no more requests.
    bool Alive() const { return FPid > 0; }
    pid_t Pid() const { return FPid; }
    TDecodeOutcome Run(const TDecodeRequest& request);

private:
    // The verdict of a worker that failed, once it is ended: reason when it
    // still runs (a broken protocol, a missed deadline), else how it ended.
    TDecodeCheck Lost(const std::string& reason);
    // Whether the worker ended within a moment; status says how.
    bool Ended(int& status);
    void End();

    pid_t FPid = -1;
    int FSocket = -1;
};

// The seconds a request may take at least, and more per frame listed.
double DecoderDeadlineBase();
constexpr double DecoderDeadlinePerFrame = 0.05;
