// Interrupts on POSIX systems.
#include "cli/Interrupts.h"

#include "api/Files.h"

#include <csignal>
#include <pthread.h>
#include <system_error>
#include <thread>

using namespace draw3d;

namespace {

// Only when no thread can wait for the signals. The thread it interrupts holds
// no lock of the files (it holds the signals off while it does), so taking
// the lock here waits at most for another thread's short rename.
extern "C" void endOnSignal(int signal)
{
    removeTemporaryFilesAndExit(128 + signal);
}

}  // namespace


void removeTemporaryFilesOnInterrupt()
{
    // Past the file size limit a write fails with EFBIG and cleans up after itself.
    std::signal(SIGXFSZ, SIG_IGN);
    sigset_t& signals = signalsHeldOffByWrites();
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal ignored by whoever started the command stays ignored.
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
            sigaddset(&signals, signal);
        }
    }
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &signals, &before);
    try {
        std::thread([] {
            int signal = 0;
            while (sigwait(&signalsHeldOffByWrites(), &signal) != 0) {
            }
            removeTemporaryFilesAndExit(128 + signal);
        }).detach();
    } catch (const std::system_error&) {
        struct sigaction action {};
        action.sa_handler = endOnSignal;
        sigfillset(&action.sa_mask);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            if (sigismember(&signals, signal) == 1) {
                ::sigaction(signal, &action, nullptr);
            }
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }
}
