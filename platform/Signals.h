#pragma once
// Ending on SIGINT, SIGTERM and SIGHUP (Ctrl+C, kill, logout) the way a
// user closes the window: at the next chance, with every destructor run, so
// that no working copy or half-written file stays behind. The signal only
// notes itself; the event loop then ends with status 128 + the signal, and
// long work checks between chunks and stops early.
#include <exception>

// Installs the handlers and the event loop's watch; needs the application
// object. SIGXFSZ is ignored, so a file-size limit fails a write like a full
// disk instead of killing the program.
void HandleTerminationSignals();

// Raised by CheckTerminated once a termination signal has come: the work in
// progress stops and its half-made results are removed on the way out.
class ETerminated : public std::exception {
public:
    explicit ETerminated(int signal) : Signal(signal) {}
    const char* what() const noexcept override { return "Programm wird beendet."; }
    int Signal;
};

void CheckTerminated();
