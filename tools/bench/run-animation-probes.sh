#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What the animation's CPU time is made of, side by side in one session under a private Xvfb:
# the machine's price of a system call, a hand-over between threads and a wake-up
# (bench_wake_cost); the floor below Qt (bench_x_floor: Xlib alone); the Qt floor
# (bench_animation_floor) and the game (bench_tarvelon_animating), each as it is and with one
# thing changed: all its threads on one CPU (taskset; and the X server on the same one), the
# backing store sent through the socket instead of shared memory (QT_XCB_NO_MITSHM=1), a coarse
# timer, a timer slack of 5 ms, painting in the tick. Every variant runs RUNS times, interleaved,
# CPU by the scheduler's count over SECONDS after 3 s of settling, with the X server's CPU, the
# sleeps a second and each thread's share; then, unless COUNT_INSTRUCTIONS=0, the instructions
# a second at full speed under callgrind (user space only: a system call's work in the kernel
# is not counted). Nothing here changes the game; the changed variants are for measuring only.
#
# Usage: tools/bench/run-animation-probes.sh    RUNS=3 SECONDS_EACH=10 COUNT_INSTRUCTIONS=1
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
runs=${RUNS:-3}
seconds_each=${SECONDS_EACH:-10}
count_instructions=${COUNT_INSTRUCTIONS:-1}

"$root/tools/bench/setup-bench.sh" >&2
bench=$root/build-bench/tools/bench

# shellcheck source=tools/display.sh
source "$root/tools/display.sh"
display_start 1280x1024
xvfb_pid=${display_pids[0]}
work=$display_work/bench
results=$work/results
mkdir -p "$results"
"$bench/bench_gifs" retime "$root/res" "$work/res" 5
"$bench/bench_gifs" raise "$root/ui/about.gif" "$work/about.gif" 5

all_cpus=$(taskset -pc $$ | sed 's/.*: //')
# One CPU for the pinned variants: the last this script may use.
one_cpu=$(taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' | tail -1 | sed 's/.*-//')

floor="$bench/bench_animation_floor --ten"
game="$bench/bench_tarvelon_animating"
# name | where the X server runs (all, or one = the pinned CPU) | bench_launch options | command
variants=(
    "X: timer only, no drawing|all||$bench/bench_x_floor --idle"
    "X: 1 view, 1 window|all||$bench/bench_x_floor --one-view"
    "X: 10 views, 2 windows|all||$bench/bench_x_floor"
    "X: 10 views, no round trip|all||$bench/bench_x_floor --async"
    "X: 10 views, through the socket|all||$bench/bench_x_floor --no-shm"
    "Qt: 1 view, 1 window|all||$bench/bench_animation_floor"
    "Qt: 10 views, 2 windows|all||$floor"
    "Qt: 10 views, on one CPU|all||taskset -c $one_cpu $floor"
    "Qt: 10 views, on one CPU with X|one||taskset -c $one_cpu $floor"
    "Qt: 10 views, NO_MITSHM|all||env QT_XCB_NO_MITSHM=1 $floor"
    "Qt: 10 views, coarse timer|all||$floor --coarse"
    "Qt: 10 views, timer slack 5 ms|all|--timer-slack-ns 5000000|$floor"
    "Qt: 10 views, painted in the tick|all||$floor --paint-now"
    "game|all||$game"
    "game, About picture only|all||$game --no-cells"
    "game, cells only|all||$game --no-about"
    "game on one CPU|all||taskset -c $one_cpu $game"
    "game on one CPU with X|one||taskset -c $one_cpu $game"
    "game, NO_MITSHM|all||env QT_XCB_NO_MITSHM=1 $game"
    "game, NO_MITSHM, on one CPU|all||env QT_XCB_NO_MITSHM=1 taskset -c $one_cpu $game"
    "game, timer slack 5 ms|all|--timer-slack-ns 5000000|$game"
)

echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) logical CPUs;" \
    "display $DISPLAY; pinned variants on CPU $one_cpu; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== the machine's prices (bench_wake_cost) =="
"$bench/bench_wake_cost"

key() { tr -c 'A-Za-z0-9\n' '_' <<<"$1"; }
value() { sed -n "s/^$1=//p" <<<"$2"; }
echo "== CPU over $seconds_each s after 3 s of settling, $runs runs each, interleaved =="
for run in $(seq "$runs"); do
    for variant in "${variants[@]}"; do
        IFS='|' read -r name server options command <<<"$variant"
        if [ "$server" = one ]; then cpus=$one_cpu; else cpus=$all_cpus; fi
        taskset -a -p -c "$cpus" "$xvfb_pid" >/dev/null
        # shellcheck disable=SC2086 # options and command are word lists
        out=$("$bench/bench_launch" --cwd "$work" --server-pid "$xvfb_pid" --settle-ms 3000 \
            --cpu-seconds "$seconds_each" --threads 1 $options -- $command 2>/dev/null) || true
        k=$(key "$name")
        value cpu_exact_percent "$out" >>"$results/$k.cpu"
        value server_cpu_exact_percent "$out" >>"$results/$k.xcpu"
        value sleeps_per_s "$out" >>"$results/$k.sleeps"
        grep '^thread_' <<<"$out" | sed 's/^thread_//; s/\.[0-9]*=/=/' >>"$results/$k.threads" || true
        printf 'run %d %-36s cpu %6s %%  X server %6s %%  sleeps %6s/s\n' "$run" "$name" \
            "$(value cpu_exact_percent "$out")" "$(value server_cpu_exact_percent "$out")" "$(value sleeps_per_s "$out")"
    done
done
taskset -a -p -c "$all_cpus" "$xvfb_pid" >/dev/null

if [ "$count_instructions" != 0 ]; then
    echo "== instructions a second at full speed (callgrind, $seconds_each s) =="
    for variant in "${variants[@]}"; do
        IFS='|' read -r name server options command <<<"$variant"
        # Where the threads run does not change what they execute.
        [[ $command == taskset* || $command == *taskset* ]] && continue
        k=$(key "$name")
        prefix=()
        if [[ $command == env* ]]; then
            read -r _ assignment command <<<"$command"
            prefix=(env "$assignment")
        fi
        # shellcheck disable=SC2086
        "$bench/bench_launch" --cwd "$work" --server-pid "$xvfb_pid" --settle-ms 3000 $options \
            --settled 'callgrind_control --instr=on "$BENCH_PID" >/dev/null' \
            --cpu-seconds "$seconds_each" --end-signal ALRM -- \
            "${prefix[@]}" valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$work/$k.callgrind" \
            $command >/dev/null 2>&1 || true
        sed -n 's/^summary: //p' "$work/$k.callgrind" | awk -v s="$seconds_each" '{ print $1 / s }' >"$results/$k.ir"
    done
fi

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
echo
echo "== Summary (medians; load after: $(cut -d' ' -f1-3 /proc/loadavg)) =="
printf '%-36s %9s %-20s %9s %8s %9s %8s  %s\n' variant "CPU %" "(runs)" "X %" "sum %" "M ins/s" "sleeps" "threads: CPU % / sleeps a second"
for variant in "${variants[@]}"; do
    name=${variant%%|*}
    k=$(key "$name")
    ir=$( [ -s "$results/$k.ir" ] && awk '{ printf "%.2f", $1 / 1e6 }' "$results/$k.ir" || echo "-")
    threads=$(awk -F= '{ split($2, f, " "); sub("/s", "", f[5]); cpu[$1] = cpu[$1] " " f[2]; sl[$1] = sl[$1] " " f[5] }
        END { for (t in cpu) { n = split(cpu[t], c, " "); split(sl[t], s, " ");
              # medians of the runs
              for (i = 1; i <= n; i++) { c[i] += 0; s[i] += 0 }
              for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) { if (c[j] < c[i]) { x = c[i]; c[i] = c[j]; c[j] = x }
                                                                     if (s[j] < s[i]) { x = s[i]; s[i] = s[j]; s[j] = x } }
              m = int((n + 1) / 2); if (c[m] >= 0.005 || s[m] >= 0.5) printf "%s %.2f/%s  ", t, c[m], s[m] } }' \
        "$results/$k.threads" 2>/dev/null)
    printf '%-36s %9.3f %-20s %9.3f %8.3f %9s %8.1f  %s\n' "$name" "$(median <"$results/$k.cpu")" \
        "($(tr '\n' ' ' <"$results/$k.cpu" | sed 's/ $//'))" "$(median <"$results/$k.xcpu")" \
        "$(awk -v a="$(median <"$results/$k.cpu")" -v b="$(median <"$results/$k.xcpu")" 'BEGIN { print a + b }')" \
        "$ir" "$(median <"$results/$k.sleeps")" "$threads"
done
echo "(CPU: the program's threads by the scheduler's count, % of one core; X: the X server's; sum: both;"
echo " M ins/s: user-space instructions a second by callgrind; sleeps: times a thread went to sleep)"
