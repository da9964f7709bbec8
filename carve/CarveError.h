#pragma once
// The engine's failures: one exception type whose message is the German text
// the user reads, naming the file and the reason.
#include <stdexcept>
#include <string>

class TCarveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The chosen file could not be opened or read, at the start or during the
// run: the file counts as not readable.
class TSourceError : public TCarveError {
public:
    using TCarveError::TCarveError;
};

// A run ended by a signal: not an error of the file, the program ends.
class TCarveStopped : public std::exception {
public:
    explicit TCarveStopped(int signal) : Signal(signal) {}
    const char* what() const noexcept override { return "stopped"; }
    int Signal;
};

// The German reason for an errno value, as the user reads it.
std::string SystemErrorText(int err);
