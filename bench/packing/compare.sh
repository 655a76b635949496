#!/usr/bin/env bash
# The packed layout beside the grid on a set's frames: the packer alone
# (coverage and time, bench_packing), then the whole command-line export of
# the same frames as a grid sheet and as a packed one, in turn (grid, packed,
# grid, ...), with each's median wall time and the ratio packed / grid.
#
#   bench/packing/compare.sh [RUNS]      (default 7 runs of each)
#
# Environment: SET (default ${DATADIR:-${TMPDIR:-/tmp}/cw-sets}/L, made by the reference's make_sets.sh as for
# bench/export/compare.sh), CLI (default build-bench/bin/cellwright-cli), PACKER (default
# build-bench/bin/bench_packing; build both with cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release
# -DCELLWRIGHT_BUILD_BENCHMARKS=ON && cmake --build build-bench --target cellwright-cli bench_packing),
# CPUS (the processors every command is pinned to with taskset -c, e.g. 2,3; default not pinned).
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-7}
set_dir=${SET:-${DATADIR:-${TMPDIR:-/tmp}/cw-sets}/L}
cli=${CLI:-$repo/build-bench/bin/cellwright-cli}
packer=${PACKER:-$repo/build-bench/bin/bench_packing}
[[ -x $cli && -x $packer ]] || { echo "no $cli or $packer (see the top of this script)" >&2; exit 2; }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/cw-packing.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
pin=()
[[ -n ${CPUS:-} ]] && pin=(taskset -c "$CPUS")

"${pin[@]}" "$packer" "$set_dir" 21
seconds() {
    local start=$EPOCHREALTIME
    "${pin[@]}" "$@" >"$scratch/last.log" 2>&1 || { echo "failed: $*" >&2; cat "$scratch/last.log" >&2; exit 1; }
    awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.4f\n", b - a }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
: >"$scratch/grid" && : >"$scratch/packed"
for ((i = 0; i <= runs; i++)); do
    rm -f "$scratch"/g.* "$scratch"/p.*
    g=$(seconds "$cli" --quiet --sheet "$scratch/g.png" --data "$scratch/g.json" "$set_dir"/frame_*.png)
    p=$(seconds "$cli" --quiet --layout packed --sheet "$scratch/p.png" --data "$scratch/p.json" "$set_dir"/frame_*.png)
    if ((i > 0)); then echo "$g" >>"$scratch/grid" && echo "$p" >>"$scratch/packed"; fi
done
g=$(median <"$scratch/grid") && p=$(median <"$scratch/packed")
awk -v g="$g" -v p="$p" -v n="$runs" 'BEGIN { printf "whole export, median of %d: grid %.3f s, packed %.3f s, packed / grid %.2f\n", n, g, p, p / g }'
ls -l "$scratch"/g.png "$scratch"/p.png | awk '{ print $5, $NF }'
