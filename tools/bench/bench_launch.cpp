// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a program on the X display in $DISPLAY and measures it the same way for every program:
// the time from exec to its first top-level window being mapped (and the CPU time it took to get
// there, which the machine's load disturbs less), its resident memory once it
// has settled, and its CPU use (and the X server's) over a stretch of seconds. Prints key=value
// lines, then ends the program.
//
// Usage: bench_launch [--cwd DIR] [--settle-ms N] [--cpu-seconds N] [--server-pid PID]
//                     [--drive SHELL_COMMAND] [--settled SHELL_COMMAND] [--end-signal NAME]
//                     [--end-at-window 1] -- PROGRAM [ARGS...]
// The drive command runs once the window is up, the settled command once the program has
// settled, just before the CPU stretch; both with $BENCH_PID and $BENCH_WINDOW set.
// The end signal (TERM unless told) ends the program; with --end-at-window it is sent the moment
// the window is mapped. Under callgrind, ending with a signal that no program here handles (ALRM)
// makes valgrind write the counts up to that moment: under its slowdown the program gets almost
// nothing done between the map and the signal.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <sys/select.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
constexpr auto kWindowTimeout = std::chrono::seconds(60);

struct Options {
    std::string workingDirectory;
    int settleMs = 2000;
    int cpuSeconds = 0;
    pid_t serverPid = 0;
    std::string drive;
    std::string settled;
    int endSignal = SIGTERM;
    bool endAtWindow = false;
    std::vector<char*> command;
};

std::optional<Options> parse(int argc, char** argv) {
    Options options;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const std::string flag = argv[i];
        if (i + 1 >= argc)
            return std::nullopt;
        const char* value = argv[++i];
        if (flag == "--cwd")
            options.workingDirectory = value;
        else if (flag == "--settle-ms")
            options.settleMs = std::atoi(value);
        else if (flag == "--cpu-seconds")
            options.cpuSeconds = std::atoi(value);
        else if (flag == "--server-pid")
            options.serverPid = std::atoi(value);
        else if (flag == "--drive")
            options.drive = value;
        else if (flag == "--settled")
            options.settled = value;
        else if (flag == "--end-signal") {
            const std::string name = value;
            if (name == "TERM")
                options.endSignal = SIGTERM;
            else if (name == "ALRM")
                options.endSignal = SIGALRM;
            else if (name == "INT")
                options.endSignal = SIGINT;
            else
                return std::nullopt;
        } else if (flag == "--end-at-window")
            options.endAtWindow = std::atoi(value) != 0;
        else
            return std::nullopt;
    }
    for (++i; i < argc; ++i)
        options.command.push_back(argv[i]);
    if (options.command.empty())
        return std::nullopt;
    options.command.push_back(nullptr);
    return options;
}

// The window's _NET_WM_PID, or 0 when it has none.
long windowPid(Display* display, Window window) {
    static const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, remaining;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &remaining, &data) == Success &&
        data && count == 1 && format == 32)
        pid = *reinterpret_cast<long*>(data);
    if (data)
        XFree(data);
    return pid;
}

// Waits for a top-level, non-override-redirect window of the program to be mapped. Without a
// window manager the program maps its windows as children of the root itself.
std::optional<Window> waitForWindow(Display* display, pid_t pid, Clock::time_point deadline) {
    const int fd = ConnectionNumber(display);
    while (Clock::now() < deadline) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify || event.xmap.override_redirect)
                continue;
            const long owner = windowPid(display, event.xmap.window);
            if (owner == pid || owner == 0)
                return event.xmap.window;
        }
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return std::nullopt;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        timeval timeout{0, 20000};
        select(fd + 1, &readable, nullptr, nullptr, &timeout);
    }
    return std::nullopt;
}

std::string procField(pid_t pid, const char* file, const char* key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) {
            std::istringstream fields(line.substr(std::strlen(key)));
            std::string value;
            fields >> value;
            return value;
        }
    return "0";
}

// Fields of /proc/PID/stat, numbered as in proc(5) (the state is field 3), from first to last;
// 0 for a field the file does not have.
std::vector<long long> statFields(pid_t pid, int first, int last) {
    std::vector<long long> values(std::size_t(last - first + 1), 0);
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t afterName = contents.rfind(')');
    if (afterName == std::string::npos)
        return values;
    std::istringstream fields(contents.substr(afterName + 2));
    std::string field;
    for (int index = 3; index <= last && fields >> field; ++index)
        if (index >= first)
            values[std::size_t(index - first)] = std::atoll(field.c_str());
    return values;
}

// Calls read with the folder of each of the process's live threads, /proc/PID/task/TID.
void forEachThread(pid_t pid, const std::function<void(const std::string&)>& read) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* folder = opendir(tasks.c_str())) {
        while (const dirent* entry = readdir(folder))
            if (entry->d_name[0] != '.')
                read(tasks + "/" + entry->d_name);
        closedir(folder);
    }
}

// User plus system CPU time of the whole process, all its threads, in clock ticks.
long long cpuTicks(pid_t pid) {
    // utime and stime are fields 14 and 15.
    const std::vector<long long> times = statFields(pid, 14, 15);
    return times[0] + times[1];
}

// One thread's CPU time in nanoseconds, from the scheduler's own count (its folder
// /proc/PID/task/TID).
long long threadCpuNanoseconds(const std::string& thread) {
    std::ifstream in(thread + "/schedstat");
    long long onCpu = 0;
    in >> onCpu;
    return onCpu;
}

// CPU time of all the process's live threads in nanoseconds: exact where clock ticks would be
// too coarse for a start-up.
long long cpuNanoseconds(pid_t pid) {
    long long total = 0;
    forEachThread(pid, [&](const std::string& thread) { total += threadCpuNanoseconds(thread); });
    return total;
}

// What an animating program costs beside its instructions, summed over its live threads: the
// times a thread went to sleep of its own accord (each one a wake-up later) and the times it was
// taken off its CPU, from /proc/PID/task/TID/status; and the minor page faults of the process
// (field 10 of /proc/PID/stat), such as fresh heap pages touched at every paint.
struct Wakeups {
    long long voluntary = 0;
    long long involuntary = 0;
    long long minorFaults = 0;
};

// One thread's sleeps and preemptions (minorFaults stays 0).
Wakeups threadSwitches(const std::string& thread) {
    Wakeups counts;
    std::ifstream in(thread + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
            counts.voluntary = std::atoll(line.c_str() + line.find(':') + 1);
        else if (line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
            counts.involuntary = std::atoll(line.c_str() + line.find(':') + 1);
    }
    return counts;
}

Wakeups wakeups(pid_t pid) {
    Wakeups counts;
    forEachThread(pid, [&](const std::string& thread) {
        const Wakeups switches = threadSwitches(thread);
        counts.voluntary += switches.voluntary;
        counts.involuntary += switches.involuntary;
    });
    counts.minorFaults = statFields(pid, 10, 10)[0];
    return counts;
}

void endProgram(pid_t pid, int signal, int waitMs = 2000) {
    kill(pid, signal);
    for (int i = 0; i < waitMs / 20; ++i) {
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}
} // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = parse(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: bench_launch [--cwd DIR] [--settle-ms N] [--cpu-seconds N] [--server-pid PID] "
                     "[--drive CMD] [--settled CMD] [--end-signal TERM|ALRM|INT] [--end-at-window 1] "
                     "-- PROGRAM [ARGS...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "bench_launch: cannot open display %s\n", std::getenv("DISPLAY"));
        return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (!options->workingDirectory.empty() && chdir(options->workingDirectory.c_str()) != 0)
            _exit(127);
        execvp(options->command[0], options->command.data());
        _exit(127);
    }
    const std::optional<Window> window = waitForWindow(display, pid, start + kWindowTimeout);
    if (window && options->endAtWindow)
        kill(pid, options->endSignal);
    const Clock::time_point shown = Clock::now();
    const long long startupCpu = cpuNanoseconds(pid);
    if (!window) {
        std::fprintf(stderr, "bench_launch: %s showed no window\n", options->command[0]);
        endProgram(pid, options->endSignal);
        return 1;
    }
    std::printf("startup_ms=%.1f\n", std::chrono::duration<double, std::milli>(shown - start).count());
    std::printf("startup_cpu_ms=%.1f\n", startupCpu / 1e6);
    std::fflush(stdout);
    setenv("BENCH_PID", std::to_string(pid).c_str(), 1);
    setenv("BENCH_WINDOW", std::to_string(*window).c_str(), 1);
    if (options->endAtWindow) {
        // valgrind writes its counts on the way out, which takes a while for a large program.
        endProgram(pid, options->endSignal, 60000);
        XCloseDisplay(display);
        return 0;
    }

    if (!options->drive.empty() && std::system(options->drive.c_str()) != 0)
        std::fprintf(stderr, "bench_launch: the drive command failed\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(options->settleMs));
    std::printf("rss_kb=%s\n", procField(pid, "status", "VmRSS:").c_str());
    std::printf("pss_kb=%s\n", procField(pid, "smaps_rollup", "Pss:").c_str());
    // The part of the resident memory that is the program's alone, not shared library pages.
    std::printf("private_kb=%lld\n",
                std::atoll(procField(pid, "smaps_rollup", "Private_Clean:").c_str()) +
                    std::atoll(procField(pid, "smaps_rollup", "Private_Dirty:").c_str()));
    std::fflush(stdout);

    if (!options->settled.empty() && std::system(options->settled.c_str()) != 0)
        std::fprintf(stderr, "bench_launch: the settled command failed\n");
    if (options->cpuSeconds > 0) {
        const double ticksPerSecond = static_cast<double>(sysconf(_SC_CLK_TCK));
        const long long programBefore = cpuTicks(pid);
        const long long programNsBefore = cpuNanoseconds(pid);
        const Wakeups wakeupsBefore = wakeups(pid);
        const long long serverBefore = options->serverPid ? cpuTicks(options->serverPid) : 0;
        const long long serverNsBefore = options->serverPid ? cpuNanoseconds(options->serverPid) : 0;
        const Clock::time_point from = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(options->cpuSeconds));
        const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
        const long long programTicks = cpuTicks(pid) - programBefore;
        const Wakeups wakeupsAfter = wakeups(pid);
        std::printf("cpu_percent=%.2f\n", 100.0 * programTicks / ticksPerSecond / seconds);
        // The scheduler's own count: a tick is 10 ms, a tenth of a percent over 10 s.
        std::printf("cpu_exact_percent=%.3f\n",
                    100.0 * (cpuNanoseconds(pid) - programNsBefore) / 1e9 / seconds);
        std::printf("sleeps_per_s=%.1f\n", (wakeupsAfter.voluntary - wakeupsBefore.voluntary) / seconds);
        std::printf("preempted_per_s=%.1f\n",
                    (wakeupsAfter.involuntary - wakeupsBefore.involuntary) / seconds);
        std::printf("minor_faults_per_s=%.1f\n",
                    (wakeupsAfter.minorFaults - wakeupsBefore.minorFaults) / seconds);
        if (options->serverPid) {
            std::printf("server_cpu_percent=%.2f\n",
                        100.0 * (cpuTicks(options->serverPid) - serverBefore) / ticksPerSecond / seconds);
            std::printf("server_cpu_exact_percent=%.3f\n",
                        100.0 * (cpuNanoseconds(options->serverPid) - serverNsBefore) / 1e9 / seconds);
        }
    }
    int status;
    const bool alive = waitpid(pid, &status, WNOHANG) == 0;
    std::printf("alive=%d\n", alive ? 1 : 0);
    std::fflush(stdout);
    endProgram(pid, options->endSignal, options->endSignal == SIGTERM ? 2000 : 60000);
    XCloseDisplay(display);
    return alive ? 0 : 1;
}
