#!/usr/bin/env bash
# Times our export, trimming and extraction jobs beside the reference programs,
# whole process against whole process, in turn (ours, theirs, ours, ...), and
# prints each job's medians and the ratio ours / reference. The sheet jobs also
# time ffmpeg's tile filter making the same sheet, in the same turns, and give
# ours / ffmpeg. Sheets must hold the reference's pixels in at most 1.02 times
# its bytes (they are encoded in stripes, not byte for byte as FreeImage
# does), and movies byte for byte what ffmpeg makes of the set's files: one
# that differs or is larger fails the run.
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
#   CPUS     the processors every timed command is pinned to (taskset -c), e.g. 2,3 for a
#            machine of two as users and CI have (default: not pinned)
#   CLI      the command-line program (default: build-bench/bin/cellwright-cli, built with the target
#            cellwright-cli in the same build folder)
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

# Wall seconds of one run of a command, whose output is kept in $scratch/last.log.
seconds() {
    local pin=()
    [[ -n ${CPUS:-} ]] && pin=(taskset -c "$CPUS")
    local start=$EPOCHREALTIME
    "${pin[@]}" "$@" >"$scratch/last.log" 2>&1 || { echo "failed: $*" >&2; cat "$scratch/last.log" >&2; exit 1; }
    local end=$EPOCHREALTIME
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Folders emptied before each run of the jobs that write many files, outside the timing.
fresh() { rm -rf "$1" && mkdir -p "$1"; }

# pair NAME TARGET PREPARE 'OURS ...' 'THEIRS ...' ['FFMPEG ...' FFMPEG_TARGET]: one
# warm-up each, then RUNS turns (ours, theirs[, ffmpeg], ours, ...).
pair() {
    local name=$1 target=$2 prepare=$3 ours=$4 theirs=$5 other=${6:-} other_target=${7:-} i
    : >"$scratch/ours" && : >"$scratch/theirs" && : >"$scratch/other"
    for ((i = 0; i <= runs; i++)); do
        eval "$prepare"
        local a b c
        a=$(eval seconds "$ours")
        eval "$prepare"
        b=$(eval seconds "$theirs")
        if ((i > 0)); then echo "$a" >>"$scratch/ours" && echo "$b" >>"$scratch/theirs"; fi
        if [[ -n $other ]]; then
            eval "$prepare"
            c=$(eval seconds "$other")
            if ((i > 0)); then echo "$c" >>"$scratch/other"; fi
        fi
    done
    local mine theirs_median other_median=0
    mine=$(median <"$scratch/ours")
    theirs_median=$(median <"$scratch/theirs")
    [[ -n $other ]] && other_median=$(median <"$scratch/other")
    awk -v n="$name" -v a="$mine" -v b="$theirs_median" -v t="$target" -v c="$other_median" -v u="$other_target" \
        'BEGIN { printf "%-12s %9.3f %9.3f %8.2fx   %s", n, a, b, a / b, t == "none" ? "" : "target <= " t "x"
                 if (c > 0) printf "   ffmpeg %7.3f %6.2fx   target <= %sx", c, a / c, u
                 printf "\n" }'
}

# ffmpeg's tile filter laying a set's frames out in the set's grid, as one PNG.
ffmpeg_tile() { # set out
    local columns rows
    columns=$(sed -n 's/^COLS=//p' "$data/$1/set.info")
    rows=$(sed -n 's/^ROWS=//p' "$data/$1/set.info")
    echo "ffmpeg -v error -nostdin -y -i $data/$1/frame_%04d.png -vf tile=${columns}x$rows -frames:v 1 $2"
}

# The pixels of a PNG file as 16-bit RGBA, hashed: the same for the same
# picture whatever its colour type, filters or compression.
pixel_hash() { ffmpeg -v error -nostdin -i "$1" -f rawvideo -pix_fmt rgba64le - | sha256sum | cut -d' ' -f1; }

# The command line over a set's frames, in the set's columns.
cli_sheet() { # set out
    local columns
    columns=$(sed -n 's/^COLS=//p' "$data/$1/set.info")
    echo "$cli --quiet --columns $columns --sheet $2 $data/$1/frame_*.png"
}

# The reference and we must write the same picture, in at most 1.02 times the
# reference's bytes: the exporter (sheet-X jobs) and the command line
# (cli-sheet-X jobs).
same_sheet() { # set how
    local set=$1 ours=$scratch/ours-$1.png theirs=$scratch/ref-$1.png
    if [[ $2 == cli ]]; then eval "$(cli_sheet "$set" "$ours")"; else "$bench" sheet "$data/$set" "$ours" >/dev/null; fi
    "$ref" sheet "$data/$set" "$theirs" >/dev/null
    if [[ $(pixel_hash "$ours") != $(pixel_hash "$theirs") ]]; then
        echo "the $2 sheet of $set holds other pixels than the reference's" >&2
        exit 1
    fi
    local size ref_size
    size=$(stat -c %s "$ours")
    ref_size=$(stat -c %s "$theirs")
    if ((size * 100 > ref_size * 102)); then
        echo "the $2 sheet of $set takes $size bytes, over 1.02 times the reference's $ref_size" >&2
        exit 1
    fi
    awk -v s="$2" -v n="$set" -v a="$size" -v b="$ref_size" \
        'BEGIN { printf "the %s sheet of %s: the reference'"'"'s pixels in %d bytes, %.4fx its %d\n", s, n, a, a / b, b }'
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

echo "$runs runs each, in turn; medians of wall seconds on ${CPUS:+processors $CPUS of }$(nproc) cores; $(uptime)"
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
        pair "$job" 0.65 ":" "$bench sheet $data/$set $scratch/ours.png" "$ref sheet $data/$set $scratch/ref.png" \
            "$(ffmpeg_tile "$set" "$scratch/ffmpeg.png")" 0.95 ;;
    frames-L | frames-B)
        set=${job#frames-}
        pair "$job" "$([[ $set == L ]] && echo 0.8 || echo 1.2)" "fresh $scratch/ours-frames; fresh $scratch/ref-frames" \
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
        pair "$job" 0.65 ":" "$(cli_sheet "$set" "$scratch/cli.png")" "$ref sheet $data/$set $scratch/ref.png" \
            "$(ffmpeg_tile "$set" "$scratch/ffmpeg.png")" 0.95 ;;
    movie-mp4-[SB] | movie-gif-[SB] | movie-apng-[SB])
        set=${job##*-} ext=${job#movie-} && ext=${ext%-*}
        pair "$job" "$([[ $ext == mp4 ]] && echo 1.2 || echo none)" ":" "$(cli_movie "$set" "$scratch/cli.$ext")" \
            "$(bare_movie "$set" "$scratch/ref.$ext")" ;;
    *) echo "unknown job $job" >&2 && exit 2 ;;
    esac
done
