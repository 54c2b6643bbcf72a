#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program benchmark, under a private Xvfb with no window manager: for tarvelon and the
# programs built or installed beside it, the time and CPU time from exec to the first mapped
# window, the resident memory after start, and the CPU use over 10 s with all ten animations
# running; then the same figures in instructions, counted by callgrind, which the machine's load
# does not disturb. Prints every run and a summary with ratios and the targets.
#
# Usage: tools/bench/run-program-bench.sh
#   RUNS=11 CPU_RUNS=3 CPU_SECONDS=10   the counts of the timed runs
#   BEFORE=DIR                          also measure the game built in DIR (tarvelon and
#                                       tools/bench/bench_tarvelon_animating), side by side
#   COUNT_INSTRUCTIONS=0                skip the callgrind counts
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
runs=${RUNS:-11}
cpu_runs=${CPU_RUNS:-3}
cpu_seconds=${CPU_SECONDS:-10}
before=${BEFORE:-}
count_instructions=${COUNT_INSTRUCTIONS:-1}

# explosive-c4 is a reference only: installed here, never by the game's build or tests. The
# set-up also builds the project with its benchmarks in build-bench/.
"$root/tools/bench/setup-bench.sh" explosive-c4 >&2
bench=$root/build-bench/tools/bench
c4=/usr/games/explosive-c4

# shellcheck source=tools/display.sh
source "$root/tools/display.sh"
display_start 1280x1024
xvfb_pid=${display_pids[0]}
work=$display_work/bench
mkdir -p "$work"

# Every program animates the same pictures at the game's fastest frame delay, 50 ms: the cell
# pictures re-timed to 5 hundredths; the About picture with its delays below 5 raised to 5, which
# is what the game's 50 ms floor shows and what QMovie would show as 100 ms otherwise.
"$bench/bench_gifs" retime "$root/res" "$work/res" 5
"$bench/bench_gifs" raise "$root/ui/about.gif" "$work/about.gif" 5
# For the instruction counts, the same animations ten times slower (callgrind runs a program
# some 50 times slower, and the QMovie board would not keep up at full speed); the counts per
# second are then multiplied by ten. A frame step costs the same whatever its delay.
slow=$work/slow
"$bench/bench_gifs" retime "$root/res" "$slow/res" 50
"$bench/bench_gifs" slow "$root/ui/about.gif" "$slow/about.gif" 5 10

declare -A command=(
    [label]="$bench/bench_label_window"
    [label-measured]="$bench/bench_label_window --measure"
    [tarvelon]="$root/build-bench/tarvelon"
    [explosive-c4]="$c4"
    [qmovie]="$bench/bench_qmovie_board"
    [tarvelon-animating]="$bench/bench_tarvelon_animating"
)
declare -A label=(
    [label]="one label, the floor"
    [label-measured]="one label, measured"
    [tarvelon]="tarvelon"
    [explosive-c4]="explosive-c4"
    [qmovie]="QMovie board (10 QMovies)"
    [tarvelon-animating]="tarvelon, 10 animations"
)
# The one-label window as it is (its text measured only once it is painted) is the floor of
# start-up and memory; measured before showing, the floor of any window with text.
startup_programs=(label label-measured tarvelon explosive-c4 qmovie tarvelon-animating)
cpu_programs=(label explosive-c4 qmovie tarvelon-animating)
if [ -n "$before" ]; then
    before=$(cd "$before" && pwd)
    command[tarvelon-before]="$before/tarvelon"
    command[tarvelon-animating-before]="$before/tools/bench/bench_tarvelon_animating"
    label[tarvelon-before]="tarvelon before"
    label[tarvelon-animating-before]="tarvelon before, 10 anim."
    startup_programs+=(tarvelon-before tarvelon-animating-before)
    cpu_programs+=(tarvelon-animating-before)
fi

results=$work/results
mkdir -p "$results"
# value KEY from bench_launch's output
value() { sed -n "s/^$1=//p" <<<"$2"; }
launch() { "$bench/bench_launch" --cwd "$work" --server-pid "$xvfb_pid" "$@"; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) logical CPUs," \
    "$(awk '/MemTotal/ { printf "%.0f GB", $2 / 1048576 }' /proc/meminfo), $(. /etc/os-release && echo "$PRETTY_NAME"), Qt $(qtpaths6 --qt-version 2>/dev/null || echo 6)"
echo "display $DISPLAY (Xvfb 1280x1024x24, no window manager); load before: $(cut -d' ' -f1-3 /proc/loadavg)"

echo "== warm-up (page cache), not counted =="
for program in "${startup_programs[@]}"; do
    launch --settle-ms 300 -- ${command[$program]} >/dev/null
done

echo "== start-up and resident memory, $runs runs each, programs interleaved =="
for run in $(seq "$runs"); do
    for program in "${startup_programs[@]}"; do
        out=$(launch --settle-ms 1000 -- ${command[$program]})
        value startup_ms "$out" >>"$results/$program.startup"
        value startup_cpu_ms "$out" >>"$results/$program.startcpu"
        value rss_kb "$out" >>"$results/$program.rss"
        value pss_kb "$out" >>"$results/$program.pss"
        value private_kb "$out" >>"$results/$program.private"
        printf 'run %d %-28s startup %7.1f ms (cpu %6.1f ms)  rss %6d kB  pss %6d kB  own %6d kB\n' "$run" \
            "${label[$program]}" "$(value startup_ms "$out")" "$(value startup_cpu_ms "$out")" "$(value rss_kb "$out")" \
            "$(value pss_kb "$out")" "$(value private_kb "$out")"
    done
done

echo "== CPU over $cpu_seconds s after 3 s of settling, $cpu_runs runs each =="
for run in $(seq "$cpu_runs"); do
    for program in "${cpu_programs[@]}"; do
        out=$(launch --settle-ms 3000 --cpu-seconds "$cpu_seconds" -- ${command[$program]})
        value cpu_exact_percent "$out" >>"$results/$program.cpu"
        value server_cpu_exact_percent "$out" >>"$results/$program.xcpu"
        value sleeps_per_s "$out" >>"$results/$program.sleeps"
        value minor_faults_per_s "$out" >>"$results/$program.faults"
        printf 'run %d %-28s cpu %6.2f %% of a core  Xvfb %6.2f %%  sleeps %6.1f/s  preempted %5.1f/s  minor faults %6.1f/s\n' \
            "$run" "${label[$program]}" "$(value cpu_exact_percent "$out")" "$(value server_cpu_exact_percent "$out")" \
            "$(value sleeps_per_s "$out")" "$(value preempted_per_s "$out")" "$(value minor_faults_per_s "$out")"
    done
done

# Instructions, counted by callgrind. To the first window: the program is ended with SIGALRM
# (which none of them handles) the moment its window is mapped, and valgrind writes what it
# counted until then. Animation: counting is switched on once the program has settled, for one
# whole cycle of the slowed About picture (20.5 s), then the program is ended the same way.
instructions() { sed -n 's/^summary: //p' "$1"; }
animation_seconds=20.5
if [ "$count_instructions" != 0 ]; then
    echo "== instructions (callgrind): to the first window, and per second of animation =="
    for program in "${startup_programs[@]}"; do
        out_file=$work/$program.startup.callgrind
        launch --end-at-window 1 --end-signal ALRM -- \
            valgrind --tool=callgrind --callgrind-out-file="$out_file" ${command[$program]} >/dev/null 2>&1 || true
        instructions "$out_file" >"$results/$program.startir"
        printf '%-28s %8.1f M instructions to the first window\n' "${label[$program]}" \
            "$(awk -v i="$(cat "$results/$program.startir")" 'BEGIN { print i / 1e6 }')"
    done
    for program in "${cpu_programs[@]}"; do
        [ "$program" = label ] || [ "$program" = explosive-c4 ] && continue
        args=()
        [[ $program == tarvelon-animating* ]] && args=(--about "$slow/about.gif")
        out_file=$work/$program.animation.callgrind
        "$bench/bench_launch" --cwd "$slow" --server-pid "$xvfb_pid" --settle-ms 2000 \
            --settled 'callgrind_control --instr=on "$BENCH_PID" >/dev/null' \
            --cpu-seconds "$animation_seconds" --end-signal ALRM -- \
            valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$out_file" \
            ${command[$program]} "${args[@]}" >"$work/$program.animation.out" 2>/dev/null || true
        # Ten times slower, so ten times the count per second at full speed.
        awk -v i="$(instructions "$out_file")" -v s="$animation_seconds" 'BEGIN { print i / s * 10 }' \
            >"$results/$program.animir"
        printf '%-28s %8.2f M instructions per second of animation (callgrind used %s %% of a core)\n' \
            "${label[$program]}" "$(awk -v i="$(cat "$results/$program.animir")" 'BEGIN { print i / 1e6 }')" \
            "$(value cpu_percent "$(cat "$work/$program.animation.out")")"
    done
fi

m() { median <"$results/$1.$2"; }
least() { sort -g "$results/$1.$2" | head -1; }
ir() { if [ -s "$results/$1.$2" ]; then cat "$results/$1.$2"; else echo 0; fi; }
echo
echo "== Summary (medians) =="
floor_rss=$(m label rss)
floor_cpu=$(m label startcpu)
printf '%-28s %9s %9s %8s %11s %9s %10s %8s %8s\n' program "start ms" "CPU ms" "x floor" "M instr." "x floor" \
    "RSS MB" "PSS MB" "own MB"
for program in "${startup_programs[@]}"; do
    awk -v name="${label[$program]}" -v s="$(m "$program" startup)" -v c="$(m "$program" startcpu)" -v ec="$floor_cpu" \
        -v i="$(ir "$program" startir)" -v ei="$(ir label startir)" \
        -v r="$(m "$program" rss)" -v p="$(m "$program" pss)" -v o="$(m "$program" private)" \
        'BEGIN { printf "%-28s %9.1f %9.1f %7.2fx %11.1f %8.2fx %10.2f %8.2f %8.2f\n", name, s, c, c / ec,
                 i / 1e6, (ei > 0 ? i / ei : 0), r / 1024, p / 1024, o / 1024 }'
done
echo "(start: median wall time from exec to the mapped window; CPU: median CPU time the program spent"
echo " until then; M instr.: instructions until then (callgrind, one run); RSS, PSS and own (private)"
echo " memory one second after the window appeared)"
printf '\n%-28s %12s %12s %16s %10s %12s\n' program "CPU % core" "Xvfb CPU %" "M instr. per s" "sleeps/s" "faults/s"
for program in "${cpu_programs[@]}"; do
    printf '%-28s %12.2f %12.2f %16.2f %10.1f %12.1f\n' "${label[$program]}" "$(m "$program" cpu)" "$(m "$program" xcpu)" \
        "$(awk -v i="$(ir "$program" animir)" 'BEGIN { print i / 1e6 }')" "$(m "$program" sleeps)" "$(m "$program" faults)"
done
echo "(CPU: utime + stime of all threads by the scheduler's count over $cpu_seconds s, median of $cpu_runs runs;"
echo " sleeps: times a thread of the program went to sleep of its own accord, each a wake-up later;"
echo " faults: minor page faults)"

echo
echo "== Targets =="
verdict() { if awk "BEGIN { exit !($1) }"; then echo "MET    "; else echo "NOT MET"; fi; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a > 0 && b > 0) printf "%.2fx", a / b; else printf "not counted" }'; }
t_cpu_start=$(m tarvelon startcpu) c4_cpu_start=$(m explosive-c4 startcpu) l_cpu_start=$(m label-measured startcpu)
t_ir=$(ir tarvelon startir) c4_ir=$(ir explosive-c4 startir) l_ir=$(ir label-measured startir)
t_rss=$(m tarvelon rss) c4_rss=$(m explosive-c4 rss)
t_cpu=$(m tarvelon-animating cpu) q_cpu=$(m qmovie cpu)
t_air=$(ir tarvelon-animating animir) q_air=$(ir qmovie animir)
echo "$(verdict "$t_cpu_start < $c4_cpu_start") start-up CPU time below explosive-c4's: $(ratio "$t_cpu_start" "$c4_cpu_start") of it" \
    "(instructions: $(ratio "$t_ir" "$c4_ir"))"
echo "$(verdict "$t_cpu_start <= 1.15 * $l_cpu_start") start-up CPU time within 1.15x of the measured one-label window's:" \
    "$(ratio "$t_cpu_start" "$l_cpu_start") (instructions: $(ratio "$t_ir" "$l_ir"))"
echo "$(verdict "$t_rss <= $c4_rss") resident memory at or below explosive-c4's: $t_rss kB against $c4_rss kB" \
    "(own memory: tarvelon $(m tarvelon private) kB, explosive-c4 $(m explosive-c4 private) kB)"
echo "$(verdict "$t_rss - $floor_rss <= 4096") resident memory within 4 MB of the one-label window's:" \
    "$(awk "BEGIN { printf \"%+.1f MB\", ($t_rss - $floor_rss) / 1024 }")"
echo "$(verdict "$t_cpu <= 1") animation CPU at most 1 % of one core: $t_cpu %"
echo "$(verdict "$t_cpu <= $q_cpu / 2") animation CPU at most half of the QMovie board's: $(ratio "$t_cpu" "$q_cpu") of it" \
    "(instructions: $(ratio "$t_air" "$q_air"))"
if [ -n "$before" ]; then
    echo "        (before: start-up CPU $(ratio "$(m tarvelon-before startcpu)" "$c4_cpu_start") of explosive-c4's," \
        "instructions $(ratio "$(ir tarvelon-before startir)" "$c4_ir"); animation CPU" \
        "$(ratio "$(m tarvelon-animating-before cpu)" "$q_cpu") of the QMovie board's, instructions" \
        "$(ratio "$(ir tarvelon-animating-before animir)" "$q_air"))"
fi
