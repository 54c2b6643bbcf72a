#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Instructions per full decode, counted by callgrind for each reader and input: a measure that
# the machine's load does not disturb, beside the timed benchmark. Also keeps our reader's
# profiles (callgrind_annotate FILE) in OUT_DIR.
# Usage: tools/bench/profile-reader.sh [OUT_DIR]   (default /tmp/tarvelon-reader-profile)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
out=${1:-/tmp/tarvelon-reader-profile}
"$root/tools/bench/setup-bench.sh" >&2
bench=$root/build-bench/tools/bench
mkdir -p "$out/gifs"
"$bench/bench_gifs" write "$out/gifs"
cp "$root"/res/*.gif "$out/gifs/"
cp "$root/ui/about.gif" "$out/gifs/about.gif"
readers=(ours giflib stb_image QImageReader)

# One job per reader, input and decode count; a decode's cost is the count of two decodes less
# that of one, so start-up and first-use costs fall out.
jobs=()
for file in "$out"/gifs/*.gif; do
    for reader in "${readers[@]}"; do
        for count in 1 2; do
            jobs+=("$reader $count $file")
        done
    done
done
printf '%s\n' "${jobs[@]}" | xargs -P "$(nproc)" -L 1 bash -c '
    reader=$0 count=$1 file=$2
    name=$(basename "$file" .gif)
    valgrind --tool=callgrind --callgrind-out-file="'"$out"'/$reader.$name.$count.callgrind" \
        "'"$bench"'/gif_reader_bench" --profile "$reader" full "$file" "$count" >/dev/null 2>&1'

total() { sed -n 's/^summary: //p' "$1" | cut -d' ' -f1; }
printf '%-32s' "instructions per full decode"
printf ' %14s' "${readers[@]}"
printf '   %s\n' "ratios: theirs / ours"
for file in "$out"/gifs/*.gif; do
    name=$(basename "$file" .gif)
    printf '%-32s' "$name"
    declare -A per=()
    for reader in "${readers[@]}"; do
        per[$reader]=$(($(total "$out/$reader.$name.2.callgrind") - $(total "$out/$reader.$name.1.callgrind")))
        printf ' %14d' "${per[$reader]}"
    done
    printf '  '
    for reader in giflib stb_image QImageReader; do
        awk -v t="${per[$reader]}" -v o="${per[ours]}" -v r="$reader" 'BEGIN { printf " %s %.2fx", r, t / o }'
    done
    # The bar against giflib: 4x on the long run of small delta frames, 2.5x on the other
    # animations, the game's pictures and the tiny inputs, 2x on the rest.
    case $name in
    small-deltas*) needed=4.0 ;;
    still-* | interlaced-*) needed=2.0 ;;
    *) needed=2.5 ;;
    esac
    awk -v t="${per[giflib]}" -v o="${per[ours]}" -v n="$needed" \
        'BEGIN { printf "   %s (giflib >= %.1fx)\n", (t / o >= n ? "MET" : "NOT MET"), n }'
done
echo "our reader's profiles: callgrind_annotate $out/ours.NAME.2.callgrind"
