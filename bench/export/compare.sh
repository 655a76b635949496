#!/usr/bin/env bash
# Times our export, trimming and extraction jobs beside the reference programs,
# whole process against whole process, in turn (ours, theirs, ours, ...), and
# prints each job's medians and the ratio ours / reference. Sheets must come
# out byte for byte the reference's, and movies byte for byte what ffmpeg makes
# of the set's files: one that differs fails the run.
#
#   bench/export/compare.sh [RUNS]            (default 5 runs of each command)
#
# Environment:
#   BENCH    our job program    (default: build-bench/bin/bench_exportjobs; build it with
#            cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DCELLWRIGHT_BUILD_BENCHMARKS=ON
#            && cmake --build build-bench --target bench_exportjobs)
#   REFSRC   the reference's sources (default: ../shared/bench beside the repository)
#   REFDIR   where the reference is built (default: ${TMPDIR:-/tmp}/cw-ref)
#   DATADIR  the sets its make_sets.sh makes (default: ${TMPDIR:-/tmp}/cw-sets)
#   JOBS     the jobs to run, of: sheet-L sheet-B frames-L frames-B trim-L trim-B extract-gif extract-mp4
#            extract-gif-10 extract-mp4-10 cli-sheet-L cli-sheet-B movie-mp4-S movie-mp4-B movie-gif-S
#            movie-gif-B movie-apng-S movie-apng-B (default: all). The -10 jobs extract ten times in one
#            process beside ten ffmpeg runs, as the running program extracts without starting again. The
#            cli- and movie- jobs run the command-line program over the set's files; a movie job's
#            reference is ffmpeg making the same movie of the same files at 24 frames a second (a GIF in
#            ffmpeg's two passes: palettegen, then paletteuse).
#   CLI      the command-line program (default: build-bench/bin/cellwright-cli, built with the target
#            cellwright-cli in the same build folder)
#   PIN      processors both commands of every pair are pinned to, as taskset -c takes them (e.g. 2,3:
#            users' machines have two cores); default: not pinned
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-5}
bench=${BENCH:-$repo/build-bench/bin/bench_exportjobs}
refsrc=${REFSRC:-$repo/../shared/bench}
refdir=${REFDIR:-${TMPDIR:-/tmp}/cw-ref}
data=${DATADIR:-${TMPDIR:-/tmp}/cw-sets}
jobs=${JOBS:-sheet-L sheet-B frames-L frames-B trim-L trim-B extract-gif extract-mp4 extract-gif-10 extract-mp4-10 cli-sheet-L cli-sheet-B movie-mp4-S movie-mp4-B movie-gif-S movie-gif-B movie-apng-S movie-apng-B}
cli=${CLI:-$repo/build-bench/bin/cellwright-cli}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/cw-compare.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

[[ -x $bench ]] || { echo "no job program at $bench (see the top of this script)" >&2; exit 2; }
if [[ ! -x $refdir/build/ref_sheet ]]; then
    mkdir -p "$refdir" && cp -r "$refsrc"/. "$refdir"/ && make -s -C "$refdir" >/dev/null
fi
ref=$refdir/build/ref_sheet
[[ -f $data/S/set.info && -f $data/L/set.info && -f $data/B/set.info && -f $data/clip.mp4 ]] ||
    "$refdir/make_sets.sh" "$data" >/dev/null
pin=()
[[ -z ${PIN:-} ]] || pin=(taskset -c "$PIN")

# Wall seconds of one run of a command, whose output is kept in $scratch/last.log.
seconds() {
    local start=$EPOCHREALTIME
    "${pin[@]}" "$@" >"$scratch/last.log" 2>&1 || { echo "failed: $*" >&2; cat "$scratch/last.log" >&2; exit 1; }
    local end=$EPOCHREALTIME
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Folders emptied before each run of the jobs that write many files, outside the timing.
fresh() { rm -rf "$1" && mkdir -p "$1"; }

# pair NAME TARGET PREPARE 'OURS ...' 'THEIRS ...': one warm-up each, then RUNS turns.
pair() {
    local name=$1 target=$2 prepare=$3 ours=$4 theirs=$5 i
    : >"$scratch/ours" && : >"$scratch/theirs"
    for ((i = 0; i <= runs; i++)); do
        eval "$prepare"
        local a b
        a=$(eval seconds "$ours")
        eval "$prepare"
        b=$(eval seconds "$theirs")
        if ((i > 0)); then echo "$a" >>"$scratch/ours" && echo "$b" >>"$scratch/theirs"; fi
    done
    local mine theirs_median
    mine=$(median <"$scratch/ours")
    theirs_median=$(median <"$scratch/theirs")
    awk -v n="$name" -v a="$mine" -v b="$theirs_median" -v t="$target" \
        'BEGIN { printf "%-12s %9.3f %9.3f %8.2fx   %s\n", n, a, b, a / b, t == "none" ? "" : "target <= " t "x" }'
}

# The command line over a set's frames, in the set's columns.
cli_sheet() { # set out
    local columns
    columns=$(sed -n 's/^COLS=//p' "$data/$1/set.info")
    echo "$cli --quiet --columns $columns --sheet $2 $data/$1/frame_*.png"
}

# The reference and we must write the same sheet: the exporter (sheet-X jobs)
# and the command line (cli-sheet-X jobs).
same_sheet() { # set how
    local set=$1 ours=$scratch/ours-$1.png
    if [[ $2 == cli ]]; then eval "$(cli_sheet "$set" "$ours")"; else "$bench" sheet "$data/$set" "$ours" >/dev/null; fi
    "$ref" sheet "$data/$set" "$scratch/ref-$set.png" >/dev/null
    if ! cmp -s "$ours" "$scratch/ref-$set.png"; then
        echo "the $2 sheet of $set differs from the reference's" >&2
        exit 1
    fi
    echo "the $2 sheet of $set: byte for byte the reference's"
}

# The command line making a movie of a set's frames, and ffmpeg making the same
# movie of the same files.
cli_movie() { # set out
    echo "$cli --quiet --fps 24 --movie $2 $data/$1/frame_*.png"
}
bare_movie() { # set out
    local in="$data/$1/frame_%04d.png"
    case $2 in
    *.mp4) echo "ffmpeg -y -framerate 24 -i $in -c:v libx264 -pix_fmt yuv420p $2" ;;
    *.apng) echo "ffmpeg -y -framerate 24 -i $in $2" ;;
    *.gif) echo "bash -c 'ffmpeg -y -i $in -vf palettegen $2.palette.png && ffmpeg -y -framerate 24 -i $in" \
        "-i $2.palette.png -lavfi paletteuse=alpha_threshold=128 -gifflags -offsetting $2'" ;;
    esac
}

# We and ffmpeg must write the same movie.
same_movie() { # set ext
    local ours=$scratch/ours-$1.$2 theirs=$scratch/ref-$1.$2
    eval "$(cli_movie "$1" "$ours")" >"$scratch/last.log" 2>&1 &&
        eval "$(bare_movie "$1" "$theirs")" >"$scratch/last.log" 2>&1 ||
        { echo "the $2 movie of $1 could not be made" >&2; cat "$scratch/last.log" >&2; exit 1; }
    if ! cmp -s "$ours" "$theirs"; then
        echo "the $2 movie of $1 differs from ffmpeg's" >&2
        exit 1
    fi
    echo "the $2 movie of $1: byte for byte ffmpeg's"
}

# ffmpeg as the extraction runs it (FrameExtraction::arguments), without us around it.
bare_ffmpeg() { # demuxer input outdir
    echo "ffmpeg -hide_banner -loglevel level+info -nostdin -f $1 -i $2 -fps_mode passthrough -f image2" \
        "$3/$(basename "$2")-frame%03d.png"
}

# The bare command ten times, each into a folder of its own.
bare_ffmpeg_10() { # demuxer input outdir
    echo "bash -c 'for i in 0 1 2 3 4 5 6 7 8 9; do mkdir -p $3/\$i && $(bare_ffmpeg "$1" "$2" "$3/\$i") || exit 1; done'"
}

echo "$runs runs each, in turn; medians of wall seconds on ${PIN:+processors $PIN of }$(nproc) cores"
for job in $jobs; do
    case $job in
    sheet-[LB]) same_sheet "${job#sheet-}" "exporter's" ;;
    cli-sheet-[LB]) same_sheet "${job#cli-sheet-}" cli ;;
    movie-*) set=${job##*-} ext=${job#movie-} && same_movie "$set" "${ext%-*}" ;;
    esac
done
printf '%-12s %9s %9s %9s\n' job ours reference ratio
for job in $jobs; do
    case $job in
    sheet-L | sheet-B)
        set=${job#sheet-}
        pair "$job" 1.0 ":" "$bench sheet $data/$set $scratch/ours.png" "$ref sheet $data/$set $scratch/ref.png" ;;
    frames-L | frames-B)
        set=${job#frames-}
        pair "$job" 1.2 "fresh $scratch/ours-frames; fresh $scratch/ref-frames" \
            "$bench frames $data/$set $scratch/ours-frames" "$ref trim $data/$set $scratch/ref-frames" ;;
    trim-L | trim-B)
        set=${job#trim-}
        pair "$job" 1.0 ":" "$bench trim $data/$set" "$ref trim $data/$set -" ;;
    extract-gif)
        pair "$job" 1.2 "fresh $scratch/frames" "$bench extract $data/anim.gif" \
            "$(bare_ffmpeg gif "$data/anim.gif" "$scratch/frames")" ;;
    extract-mp4)
        pair "$job" 1.2 "fresh $scratch/frames" "$bench extract $data/clip.mp4" \
            "$(bare_ffmpeg mov "$data/clip.mp4" "$scratch/frames")" ;;
    extract-gif-10)
        pair "$job" 1.2 "fresh $scratch/frames" "$bench extract $data/anim.gif 10" \
            "$(bare_ffmpeg_10 gif "$data/anim.gif" "$scratch/frames")" ;;
    extract-mp4-10)
        pair "$job" 1.2 "fresh $scratch/frames" "$bench extract $data/clip.mp4 10" \
            "$(bare_ffmpeg_10 mov "$data/clip.mp4" "$scratch/frames")" ;;
    cli-sheet-L | cli-sheet-B)
        set=${job#cli-sheet-}
        pair "$job" 1.0 ":" "$(cli_sheet "$set" "$scratch/cli.png")" "$ref sheet $data/$set $scratch/ref.png" ;;
    movie-mp4-[SB] | movie-gif-[SB] | movie-apng-[SB])
        set=${job##*-} ext=${job#movie-} && ext=${ext%-*}
        pair "$job" "$([[ $ext == mp4 ]] && echo 1.2 || echo none)" ":" "$(cli_movie "$set" "$scratch/cli.$ext")" \
            "$(bare_movie "$set" "$scratch/ref.$ext")" ;;
    *) echo "unknown job $job" >&2 && exit 2 ;;
    esac
done
