/*
 * Starts a thread that inherits a fully blocked signal mask, then gives the caller its own mask
 * back.
 */
#include "QuietThread.h"

#include <csignal>
#include <pthread.h>

std::thread StartQuietThread(std::function<void()> work)
{
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    std::thread thread(std::move(work));
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return thread;
}
