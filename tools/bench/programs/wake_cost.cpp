// SPDX-License-Identifier: GPL-3.0-or-later
// What the machine charges for the pieces an animation tick is made of, with no X and no Qt:
// a system call, a hand-over between two threads (on one CPU and across two), waking up from a
// 50 ms sleep, and touching memory right after that wake-up against touching it while hot.
// Each figure is CPU time by the kernel's count (CLOCK_*_CPUTIME_ID), so it is what the
// animation figures of the program benchmark are made of. Pins its own threads to measure one
// CPU against two; prints key=value lines.
//
// Usage: bench_wake_cost [--seconds S]   (the sleeping parts run S seconds each, 5 unless told)
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {
double seconds(clockid_t clock) {
    timespec time;
    clock_gettime(clock, &time);
    return double(time.tv_sec) + double(time.tv_nsec) * 1e-9;
}
double now() {
    return seconds(CLOCK_MONOTONIC);
}
double processCpu() {
    return seconds(CLOCK_PROCESS_CPUTIME_ID);
}
double threadCpu() {
    return seconds(CLOCK_THREAD_CPUTIME_ID);
}

void pinTo(int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    sched_setaffinity(0, sizeof set, &set);
}

// The CPUs this process may run on, in order.
std::vector<int> allowedCpus() {
    cpu_set_t set;
    sched_getaffinity(0, sizeof set, &set);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set))
            cpus.push_back(cpu);
    return cpus;
}

struct PingPong {
    int toPeer[2];
    int toMain[2];
    int peerCpu;
    int rounds;
};

void* answer(void* data) {
    auto* game = static_cast<PingPong*>(data);
    pinTo(game->peerCpu);
    char byte;
    for (int i = 0; i < game->rounds; ++i)
        if (read(game->toPeer[0], &byte, 1) != 1 || write(game->toMain[1], &byte, 1) != 1)
            break;
    return nullptr;
}

// A byte sent to another thread through a pipe and sent back, rounds times: two wake-ups each.
void pingPong(const char* name, int mainCpu, int peerCpu) {
    PingPong game{{0, 0}, {0, 0}, peerCpu, 20000};
    if (pipe(game.toPeer) != 0 || pipe(game.toMain) != 0)
        return;
    pinTo(mainCpu);
    pthread_t peer;
    pthread_create(&peer, nullptr, answer, &game);
    usleep(10000);
    const double cpuBefore = processCpu(), before = now();
    char byte = 'x';
    for (int i = 0; i < game.rounds; ++i)
        if (write(game.toPeer[1], &byte, 1) != 1 || read(game.toMain[0], &byte, 1) != 1)
            break;
    const double cpu = processCpu() - cpuBefore, wall = now() - before;
    pthread_join(peer, nullptr);
    std::printf("handover_%s_us=%.2f\n", name, cpu / game.rounds / 2 * 1e6);
    std::printf("handover_%s_wall_us=%.2f\n", name, wall / game.rounds / 2 * 1e6);
    for (int fd : {game.toPeer[0], game.toPeer[1], game.toMain[0], game.toMain[1]})
        close(fd);
}

// Sleeps until the next 50 ms tick for the given time, and after each wake-up reads one byte of
// each of pages pages; reports the CPU time a wake-up costs in all and what the reading costs.
void wakeUps(const char* name, double duration, int intervalMs, int pages) {
    std::vector<char> memory(std::size_t(pages) * 4096 + 1, 1);
    volatile long sink = 0;
    timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    int count = 0;
    double touching = 0;
    const double cpuBefore = threadCpu(), before = now();
    while (now() - before < duration) {
        if (intervalMs > 0) {
            next.tv_nsec += intervalMs * 1000000L;
            next.tv_sec += next.tv_nsec / 1000000000L;
            next.tv_nsec %= 1000000000L;
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        }
        const double touchBefore = threadCpu();
        long sum = 0;
        for (int page = 0; page < pages; ++page)
            sum += memory[std::size_t(page) * 4096];
        sink = sink + sum;
        touching += threadCpu() - touchBefore;
        ++count;
    }
    const double cpu = threadCpu() - cpuBefore;
    std::printf("%s_count=%d\n", name, count);
    std::printf("%s_us=%.1f\n", name, cpu / count * 1e6);
    if (pages > 0)
        std::printf("%s_touch_ns_per_page=%.1f\n", name, touching / count / pages * 1e9);
}
} // namespace

int main(int argc, char** argv) {
    double duration = 5;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--seconds") == 0)
            duration = std::atof(argv[++i]);

    const int calls = 1000000;
    const double before = threadCpu();
    for (int i = 0; i < calls; ++i)
        syscall(SYS_getppid);
    std::printf("syscall_ns=%.0f\n", (threadCpu() - before) / calls * 1e9);

    const std::vector<int> cpus = allowedCpus();
    pingPong("one_cpu", cpus.front(), cpus.front());
    pingPong("two_cpus", cpus.front(), cpus.size() > 1 ? cpus[1] : cpus.front());
    pinTo(cpus.front());

    // The timer's own cost (nothing touched), then 512 pages (2 MB) touched after each wake-up,
    // then the same pages touched over and over without sleeping, hot.
    wakeUps("wakeup", duration, 50, 0);
    wakeUps("wakeup_512_pages", duration, 50, 512);
    wakeUps("hot_512_pages", 1, 0, 512);
    return 0;
}
