#include "StopSignals.h"

#include <csignal>
#include <initializer_list>

namespace {
volatile std::sig_atomic_t Received = 0;

void Note(int signal)
{
    Received = signal;
}
} // namespace

void InstallStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = Note;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a read waiting for the user's answer returns at once.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaction(signal, &action, nullptr);
    std::signal(SIGXFSZ, SIG_IGN);
}

int StopSignal()
{
    return Received;
}
