#!/usr/bin/env bash
# How the command line's sheet scales with the number of stills: 1,000 and
# 10,000 distinct 32 x 32 PNG stills, each run timed whole with /usr/bin/time
# -v, pinned to two processors, runs interleaved; prints each case's median
# wall time, time per frame and peak memory. With OTHER, that program (a
# build of another commit) runs in turn beside this one, and the sheets of
# both must be the same bytes.
#
#   bench/cli/sheet-scaling.sh [RUNS]        (default 5 runs of each case)
#
# Environment:
#   CLI      the command-line program (default: build-bench/bin/cellwright-cli, from
#            cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DCELLWRIGHT_BUILD_BENCHMARKS=ON
#            && cmake --build build-bench --target cellwright-cli)
#   OTHER    a second command-line program to time beside it (default: none)
#   CPUS     the processors both are pinned to (default: 2,3)
#   DATADIR  where the stills are made (default: ${TMPDIR:-/tmp}/cw-stills)
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-5}
cli=${CLI:-$repo/build-bench/bin/cellwright-cli}
other=${OTHER:-}
cpus=${CPUS:-2,3}
data=${DATADIR:-${TMPDIR:-/tmp}/cw-stills}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/cw-scaling.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
[[ -x $cli ]] || { echo "no command-line program at $cli (see the top of this script)" >&2; exit 2; }

# Distinct stills: a block of a colour and place of its own in a transparent margin.
if [[ ! -f $data/10000/still09999.png ]]; then
  python3 - "$data" <<'PY'
import os, struct, sys, zlib
def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)
for count in (1000, 10000):
    folder = os.path.join(sys.argv[1], str(count))
    os.makedirs(folder, exist_ok=True)
    for i in range(count):
        x0, y0 = i % 7, (i // 7) % 5
        colour = bytes([(i * 37) % 256, (i * 91) % 256, (i * 13) % 256, 255])
        rows = b''.join(b'\0' + b''.join(colour if x0 <= x < x0 + 24 and y0 <= y < y0 + 26 else b'\0\0\0\0'
                                         for x in range(32)) for y in range(32))
        with open(os.path.join(folder, 'still%05d.png' % i), 'wb') as f:
            f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 32, 32, 8, 6, 0, 0, 0))
                    + chunk(b'IDAT', zlib.compress(rows, 6)) + chunk(b'IEND', b''))
PY
fi

programs=(this)
[[ -n $other ]] && programs+=(other)
for run in $(seq 1 "$runs"); do
  for count in 1000 10000; do
    for which in "${programs[@]}"; do
      program=$cli
      [[ $which == other ]] && program=$other
      sheet=$scratch/$which-$count.png
      rm -f "$sheet"
      /usr/bin/time -v taskset -c "$cpus" "$program" --quiet --sheet "$sheet" "$data/$count"/*.png \
        2>"$scratch/time" || { cat "$scratch/time" >&2; exit 1; }
      wall=$(awk '/Elapsed \(wall clock\)/ {n = split($NF, p, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + p[i]; print s}' "$scratch/time")
      memory=$(awk '/Maximum resident set size/ {print $NF}' "$scratch/time")
      echo "$which $count $wall $memory" >>"$scratch/times"
    done
    if [[ -n $other ]] && ! cmp -s "$scratch/this-$count.png" "$scratch/other-$count.png"; then
      echo "the sheets of $count stills differ" >&2
      exit 1
    fi
  done
done

echo "load: $(uptime)"
echo "program  stills  median wall (s)  per frame (ms)  peak memory (kB)"
for which in "${programs[@]}"; do
  for count in 1000 10000; do
    awk -v w="$which" -v c="$count" '$1 == w && $2 == c {print $3, $4}' "$scratch/times" | sort -n |
      awk -v w="$which" -v c="$count" '{wall[NR] = $1; memory[NR] = $2}
        END {m = int((NR + 1) / 2); printf "%-8s %6d  %15.2f  %14.3f  %16d\n", w, c, wall[m], wall[m] / c * 1000, memory[m]}'
  done
done
