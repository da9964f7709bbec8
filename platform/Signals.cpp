#include "Signals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

namespace {
volatile std::sig_atomic_t Caught = 0;
int WakePipe[2] = {-1, -1};

// Only what is safe in a signal handler: note the signal and wake the loop.
void OnSignal(int signal)
{
    const int savedErrno = errno;
    Caught = signal;
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(WakePipe[1], &byte, 1);
    errno = savedErrno;
}
} // namespace

void HandleTerminationSignals()
{
    std::signal(SIGXFSZ, SIG_IGN);
    if (::pipe2(WakePipe, O_CLOEXEC | O_NONBLOCK) != 0) return; // the default actions stay
    auto* notifier = new QSocketNotifier(WakePipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char bytes[16];
        while (::read(WakePipe[0], bytes, sizeof bytes) > 0) {}
        // Every loop running now ends (a modal dialog's too); a loop started
        // after one of them has ended is ended by the zero timer.
        const int status = 128 + Caught;
        QCoreApplication::exit(status);
        QTimer::singleShot(0, QCoreApplication::instance(), [status] { QCoreApplication::exit(status); });
    });
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

void CheckTerminated()
{
    if (Caught) throw ETerminated(Caught);
}
