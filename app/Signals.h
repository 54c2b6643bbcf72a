// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <vector>

// The system's requests to stop (SIGTERM at shut-down or from kill, SIGHUP when the terminal or
// session goes away, SIGINT from Ctrl+C), taken on the user-interface thread. While an object of
// this class lives, each such signal calls the given function from the event loop, once the
// running handler has returned or while a modal dialog waits; the handler itself does no more
// than write the signal's number into a pipe, which is all a signal handler may safely do.
// Without POSIX signals (Windows) it does nothing: there a console's close events are not taken.
class TerminationSignals {
public:
    explicit TerminationSignals(std::function<void(int signal)> received);
    ~TerminationSignals(); // the signals' earlier dispositions come back
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // The signals taken: SIGTERM, SIGHUP and SIGINT where they exist.
    static std::vector<int> signalsTaken();

    // Whether the signals are being taken; false where the platform has none, or when the pipe
    // could not be made (the signals then keep their default, ending the program at once).
    bool active() const;

private:
    struct Pipe;
    std::unique_ptr<Pipe> pipe_;
};
