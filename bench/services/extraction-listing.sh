#!/usr/bin/env bash
# What the packets' listing costs the import's frame extraction: ffmpeg breaks
# a movie into PNG frames as the import runs it, with and without the second
# output that copies the packets into a framecrc listing of their times. Each
# run timed whole with /usr/bin/time -v, pinned to two processors, the two
# commands interleaved; prints each one's median wall time and the ratio.
#
#   bench/services/extraction-listing.sh [RUNS]   (default 7 runs of each)
#
# Environment:
#   CPUS     the processors both are pinned to (default: 2,3)
#   FRAMES   frames of the 640 x 360 H.264 movie (default: 600)
set -euo pipefail
runs=${1:-7}
cpus=${CPUS:-2,3}
frames=${FRAMES:-600}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/cw-listing.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

ffmpeg -v error -y -f lavfi -i "testsrc2=size=640x360:rate=30" -frames:v "$frames" -c:v libx264 -pix_fmt yuv420p \
  "$scratch/movie.mp4"

# The import's arguments (services/frameextraction.cpp), with or without the listing.
extract() {
  rm -rf "$scratch/out" && mkdir "$scratch/out"
  local listing=()
  [[ $1 == with ]] && listing=(-frames:v $((frames + 33)) -an -sn -dn -c:v copy -f framecrc -)
  /usr/bin/time -v -o "$scratch/time" taskset -c "$cpus" ffmpeg -hide_banner -loglevel level+info -nostdin \
    -f mov -i "$scratch/movie.mp4" -fps_mode passthrough -frames:v $((frames + 1)) -f image2 \
    "$scratch/out/movie.mp4-frame%03d.png" "${listing[@]}" >"$scratch/listing" 2>/dev/null
  [[ $(ls "$scratch/out" | wc -l) -eq $frames ]] || { echo "wrong frame count" >&2; exit 1; }
  awk -F': ' '/Elapsed \(wall clock\)/ { split($2, t, ":"); print t[1] * 60 + t[2] }' "$scratch/time"
}

declare -a without with
for ((i = 0; i < runs; i++)); do
  without+=("$(extract without)")
  with+=("$(extract with)")
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
a=$(median "${without[@]}")
b=$(median "${with[@]}")
echo "frames: $frames, runs: $runs, processors: $cpus, load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "without the listing: ${a} s (median)"
echo "with the listing:    ${b} s (median)"
awk -v a="$a" -v b="$b" 'BEGIN { printf "ratio with/without: %.3f\n", b / a }'
