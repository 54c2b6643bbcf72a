#!/usr/bin/env bash
# The program benchmark, under Xvfb on a free display: for tarvelon and the programs built or
# installed beside it, the time from exec to the first mapped main window, the resident memory
# after start, and the CPU use over 10 s with all ten animations running. Prints every run and a
# summary with ratios and the targets.
# Usage: tools/bench/run-program-bench.sh   (RUNS=11 CPU_RUNS=3 CPU_SECONDS=10 to change the counts)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
runs=${RUNS:-11}
cpu_runs=${CPU_RUNS:-3}
cpu_seconds=${CPU_SECONDS:-10}

# explosive-c4 is a reference only: installed here, never by the game's build or tests.
"$root/tools/bench/setup-bench.sh" explosive-c4 >&2
bench=$root/build-bench/tools/bench
tarvelon=$root/build-bench/tarvelon
c4=/usr/games/explosive-c4

display=""
for n in $(seq 90 250); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
        display=$n
        break
    fi
done
[ -n "$display" ] || { echo "no free X display number" >&2; exit 1; }
work=$(mktemp -d)
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
cleanup() {
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/runtime"
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime"
for _ in $(seq 200); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.05
done

# Every program animates the same pictures at the game's fastest frame delay, 50 ms: the cell
# pictures re-timed to 5 hundredths; the About picture with its delays below 5 raised to 5, which
# is what the game's 50 ms floor shows and what QMovie would show as 100 ms otherwise.
"$bench/bench_gifs" retime "$root/res" "$work/res" 5
"$bench/bench_gifs" raise "$root/ui/about.gif" "$work/about.gif" 5

declare -A command=(
    [empty]="$bench/bench_empty_window"
    [label]="$bench/bench_label_window"
    [tarvelon]="$tarvelon"
    [explosive-c4]="$c4"
    [qmovie]="$bench/bench_qmovie_board"
    [tarvelon-animating]="$bench/bench_tarvelon_animating"
)
declare -A label=(
    [empty]="empty Qt window"
    [label]="Qt window, one label (info)"
    [tarvelon]="tarvelon"
    [explosive-c4]="explosive-c4"
    [qmovie]="QMovie board (10 QMovies)"
    [tarvelon-animating]="tarvelon, 10 animations"
)
startup_programs=(empty label tarvelon explosive-c4 qmovie tarvelon-animating)
cpu_programs=(empty explosive-c4 qmovie tarvelon-animating)

results=$work/results
mkdir -p "$results"
# value KEY from bench_launch's output
value() { sed -n "s/^$1=//p" <<<"$2"; }
launch() { "$bench/bench_launch" --cwd "$work" --server-pid "$xvfb_pid" "$@"; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) logical CPUs," \
    "$(awk '/MemTotal/ { printf "%.0f GB", $2 / 1048576 }' /proc/meminfo), $(. /etc/os-release && echo "$PRETTY_NAME"), Qt $(qtpaths6 --qt-version 2>/dev/null || echo 6)"
echo "display :$display (Xvfb 1280x1024x24, no window manager); load before: $(cut -d' ' -f1-3 /proc/loadavg)"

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
        value cpu_percent "$out" >>"$results/$program.cpu"
        value server_cpu_percent "$out" >>"$results/$program.xcpu"
        printf 'run %d %-28s cpu %6.2f %% of a core  Xvfb %6.2f %%\n' "$run" "${label[$program]}" \
            "$(value cpu_percent "$out")" "$(value server_cpu_percent "$out")"
    done
done

echo "== Experiments: what the picture view could do, tried from outside; CPU over $cpu_seconds s, $cpu_runs runs each =="
for run in $(seq "$cpu_runs"); do
    for option in --opaque-views --coarse-timers "--opaque-views --coarse-timers"; do
        out=$(launch --settle-ms 3000 --cpu-seconds "$cpu_seconds" -- "$bench/bench_tarvelon_animating" $option)
        value cpu_percent "$out" >>"$results/experiment${option// /}.cpu"
        printf 'run %d tarvelon, 10 animations %-32s cpu %6.2f %% of a core  Xvfb %6.2f %%\n' "$run" "$option" \
            "$(value cpu_percent "$out")" "$(value server_cpu_percent "$out")"
    done
done

m() { median <"$results/$1.$2"; }
least() { sort -g "$results/$1.$2" | head -1; }
echo
echo "== Summary (medians) =="
empty_startup=$(m empty startup)
empty_rss=$(m empty rss)
empty_least=$(least empty startup)
empty_cpu=$(m empty startcpu)
printf '%-28s %9s %8s %9s %8s %9s %8s %9s %10s %8s %8s\n' program "start ms" "x empty" "best ms" "x empty" \
    "CPU ms" "x empty" "RSS MB" "vs empty" "PSS MB" "own MB"
for program in "${startup_programs[@]}"; do
    awk -v name="${label[$program]}" -v s="$(m "$program" startup)" -v e="$empty_startup" \
        -v b="$(least "$program" startup)" -v eb="$empty_least" -v c="$(m "$program" startcpu)" -v ec="$empty_cpu" \
        -v r="$(m "$program" rss)" -v er="$empty_rss" -v p="$(m "$program" pss)" -v o="$(m "$program" private)" \
        'BEGIN { printf "%-28s %9.1f %7.2fx %9.1f %7.2fx %9.1f %7.2fx %9.2f %+7.2f MB %8.2f %8.2f\n", name, s, s / e, b, b / eb,
                 c, c / ec, r / 1024, (r - er) / 1024, p / 1024, o / 1024 }'
done
echo "(start: median wall time from exec to the mapped window; best: the fastest run; CPU: median CPU"
echo " time the program spent until then; RSS, PSS and own (private) memory one second after the window appeared)"
printf '\n%-28s %12s %12s\n' program "CPU % core" "Xvfb CPU %"
for program in "${cpu_programs[@]}"; do
    printf '%-28s %12.2f %12.2f\n' "${label[$program]}" "$(m "$program" cpu)" "$(m "$program" xcpu)"
done
for option in --opaque-views --coarse-timers "--opaque-views --coarse-timers"; do
    printf '%-28s %12.2f   (experiment)\n' "tarvelon $option" "$(m "experiment${option// /}" cpu)"
done

echo
echo "== Targets =="
verdict() { if awk "BEGIN { exit !($1) }"; then echo "MET    "; else echo "NOT MET"; fi; }
t_start=$(m tarvelon startup) c4_start=$(m explosive-c4 startup)
t_cpu_start=$(m tarvelon startcpu) c4_cpu_start=$(m explosive-c4 startcpu)
t_rss=$(m tarvelon rss) c4_rss=$(m explosive-c4 rss)
t_cpu=$(m tarvelon-animating cpu) q_cpu=$(m qmovie cpu)
echo "$(verdict "$t_start <= 1.2 * $empty_startup") start-up within 1.2x of the empty window: $(awk "BEGIN { printf \"%.2fx\", $t_start / $empty_startup }")"
echo "$(verdict "$t_start < $c4_start") start-up faster than explosive-c4: $(awk "BEGIN { printf \"%.2fx of its time\", $t_start / $c4_start }")"
echo "        (CPU time to the window: tarvelon $(awk "BEGIN { printf \"%.2fx the empty window's, %.2fx explosive-c4's\", $t_cpu_start / $empty_cpu, $t_cpu_start / $c4_cpu_start }"))"
echo "$(verdict "$t_rss - $empty_rss <= 8192") resident memory within 8 MB of the empty window's: $(awk "BEGIN { printf \"%+.1f MB\", ($t_rss - $empty_rss) / 1024 }")"
echo "$(verdict "$t_rss < $c4_rss") resident memory below explosive-c4's: $(awk "BEGIN { printf \"%d kB against %d kB\", $t_rss, $c4_rss }")"
echo "        (own memory, without shared library pages: tarvelon $(m tarvelon private) kB, explosive-c4 $(m explosive-c4 private) kB)"
echo "$(verdict "$t_cpu < 2") animation CPU below 2 % of one core: $t_cpu %"
echo "$(verdict "$t_cpu < $q_cpu / 2") animation CPU below half of the QMovie version's: $(awk "BEGIN { printf \"%.2fx of its CPU\", ($q_cpu > 0 ? $t_cpu / $q_cpu : 0) }")"
