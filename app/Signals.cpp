// SPDX-License-Identifier: GPL-3.0-or-later
#include "Signals.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
// The write end of the pipe, for the signal handler; -1 while no object takes the signals.
std::atomic<int> signalPipeWriteEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler may only touch lock-free atomics");

extern "C" void writeSignalToPipe(int signal) {
    // Only async-signal-safe calls here; errno belongs to the code the signal interrupted.
    const int savedErrno = errno;
    const int writeEnd = signalPipeWriteEnd.load(std::memory_order_relaxed);
    if (writeEnd >= 0) {
        const unsigned char number = static_cast<unsigned char>(signal);
        // A full pipe already holds a request to stop; one more adds nothing.
        [[maybe_unused]] const ssize_t written = ::write(writeEnd, &number, 1);
    }
    errno = savedErrno;
}

bool makeNonBlockingAndCloseOnExec(int descriptor) {
    const int statusFlags = ::fcntl(descriptor, F_GETFL);
    const int descriptorFlags = ::fcntl(descriptor, F_GETFD);
    return statusFlags >= 0 && descriptorFlags >= 0 &&
           ::fcntl(descriptor, F_SETFL, statusFlags | O_NONBLOCK) == 0 &&
           ::fcntl(descriptor, F_SETFD, descriptorFlags | FD_CLOEXEC) == 0;
}
} // namespace

struct TerminationSignals::Pipe {
    int readEnd = -1;
    int writeEnd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    std::vector<std::pair<int, struct sigaction>> earlier;

    ~Pipe() {
        for (const auto& [signal, disposition] : earlier)
            ::sigaction(signal, &disposition, nullptr);
        signalPipeWriteEnd.store(-1);
        notifier.reset();
        if (readEnd >= 0)
            ::close(readEnd);
        if (writeEnd >= 0)
            ::close(writeEnd);
    }
};

TerminationSignals::TerminationSignals(std::function<void(int signal)> received) {
    // One object at a time takes the signals.
    if (signalPipeWriteEnd.load() >= 0)
        return;
    auto pipe = std::make_unique<Pipe>();
    int ends[2];
    if (::pipe(ends) != 0)
        return;
    pipe->readEnd = ends[0];
    pipe->writeEnd = ends[1];
    if (!makeNonBlockingAndCloseOnExec(pipe->readEnd) || !makeNonBlockingAndCloseOnExec(pipe->writeEnd))
        return;
    pipe->notifier = std::make_unique<QSocketNotifier>(pipe->readEnd, QSocketNotifier::Read);
    QObject::connect(pipe->notifier.get(), &QSocketNotifier::activated,
                     [readEnd = pipe->readEnd, received = std::move(received)] {
                         unsigned char numbers[64];
                         ssize_t count;
                         while ((count = ::read(readEnd, numbers, sizeof numbers)) > 0 ||
                                (count < 0 && errno == EINTR))
                             for (ssize_t i = 0; i < count; ++i)
                                 received(numbers[i]);
                     });
    signalPipeWriteEnd.store(pipe->writeEnd);
    struct sigaction taken {};
    taken.sa_handler = writeSignalToPipe;
    sigemptyset(&taken.sa_mask);
    // Interrupted system calls go on, so no code of Qt's or ours sees EINTR because of a signal.
    taken.sa_flags = SA_RESTART;
    for (int signal : signalsTaken()) {
        // A signal ignored by whoever started the program stays ignored (nohup ignores SIGHUP, a
        // shell ignores SIGINT for a program it runs in the background).
        struct sigaction earlier {};
        if (::sigaction(signal, nullptr, &earlier) != 0 || earlier.sa_handler == SIG_IGN)
            continue;
        if (::sigaction(signal, &taken, nullptr) == 0)
            pipe->earlier.emplace_back(signal, earlier);
    }
    pipe_ = std::move(pipe);
}

std::vector<int> TerminationSignals::signalsTaken() {
    return {SIGTERM, SIGHUP, SIGINT};
}

#else

struct TerminationSignals::Pipe {};

TerminationSignals::TerminationSignals(std::function<void(int signal)>) {}

std::vector<int> TerminationSignals::signalsTaken() {
    return {};
}

#endif

TerminationSignals::~TerminationSignals() = default;

bool TerminationSignals::active() const {
    return pipe_ != nullptr;
}
