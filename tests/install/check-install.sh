#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the installation as a
# desktop sees it: the desktop entry, software-centre description and file
# type pass their validators, and the installed programs run from there, with
# their helpers found in the installation's own folders rather than the build's.
# Arguments: the build folder, the source folder.
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/cellwright-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
app_id=studio.quillmere.Cellwright
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log" >&2; fail "install"; }

for file in bin/cellwright bin/cellwright-cli libexec/cellwright/cellwright-decoder \
            libexec/cellwright/cellwright-ffmpeg-launcher; do
  [[ -x "$prefix/$file" ]] || fail "$file is not installed as a program"
done
for file in share/cellwright/help/index.html share/applications/$app_id.desktop \
            share/metainfo/$app_id.metainfo.xml share/mime/packages/$app_id.xml \
            share/icons/hicolor/scalable/apps/$app_id.svg share/icons/hicolor/256x256/apps/$app_id.png \
            share/bash-completion/completions/cellwright-cli; do
  [[ -f "$prefix/$file" ]] || fail "$file is not installed"
done
# The helpers and ffmpeg are not beside the installed programs.
for file in cellwright-decoder cellwright-ffmpeg-launcher ffmpeg help; do
  [[ ! -e "$prefix/bin/$file" ]] || fail "bin/$file is installed beside the programs"
done

desktop-file-validate "$prefix/share/applications/$app_id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"

# Both manual pages render without a warning and tell what --help tells.
for page in cellwright cellwright-cli; do
  file="$prefix/share/man/man1/$page.1"
  [[ -f "$file" ]] || fail "share/man/man1/$page.1 is not installed"
  warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >"$work/$page.txt") || fail "man $page"
  [[ -z "$warnings" ]] || fail "man $page warns: $warnings"
done
grep -q -- "--digits" "$work/cellwright-cli.txt" || fail "the cellwright-cli page lacks --digits"
grep -q "CELLWRIGHT_DEBUG" "$work/cellwright.txt" || fail "the cellwright page lacks its environment"

# The newest release described is the version being built.
version=$(sed -nE 's/^project\(Cellwright VERSION ([0-9.]+).*/\1/p' "$source/CMakeLists.txt")
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/$app_id.metainfo.xml" \
  || fail "the metainfo has no release $version"
[[ "$("$prefix/bin/cellwright-cli" --version)" == "cellwright-cli $version" ]] || fail "cellwright-cli --version"

# The file type, compiled as a desktop's MIME database compiles it: projects by
# their name and by the zip they are.
grep -q 'glob pattern="\*.cellwright"' "$prefix/share/mime/packages/$app_id.xml" || fail "no *.cellwright glob"
update-mime-database "$prefix/share/mime" >"$work/mime.log" 2>&1 || { cat "$work/mime.log" >&2; fail "update-mime-database"; }
grep -q '^50:application/x-cellwright-project:\*\.cellwright$' "$prefix/share/mime/globs2" \
  || fail "the compiled database does not map *.cellwright"
grep -q 'application/x-cellwright-project' "$prefix/share/mime/magic" || fail "no zip magic"

# Each installed helper is wrapped so that a run leaves a mark when it starts
# it: the marks show which helpers ran, as the build's copies would leave none.
for helper in cellwright-decoder cellwright-ffmpeg-launcher; do
  real="$prefix/libexec/cellwright/$helper"
  mv "$real" "$real.real"
  printf '#!/bin/sh\n: >> "%s"\nexec "%s" "$@"\n' "$work/ran-$helper" "$real.real" >"$real"
  chmod +x "$real"
done

# A run from another folder, as a user runs it: a GIF (through ffmpeg and the
# launcher) and a BMP (through the decoder) into one sheet.
mkdir "$work/run"
cd "$work/run"
ffmpeg -loglevel error -f lavfi -i testsrc=size=16x16:rate=4:duration=1 -frames:v 3 walk.gif
ffmpeg -loglevel error -f lavfi -i color=c=red:size=16x16 -frames:v 1 still.bmp
status=0
"$prefix/bin/cellwright-cli" --quiet --sheet sheet.png --data sheet.json walk.gif still.bmp || status=$?
[[ $status == 0 ]] || fail "cellwright-cli exited with $status"
[[ -s sheet.png && -s sheet.json ]] || fail "no sheet written"
frames=$(grep -o '"frame":' sheet.json | wc -l)
[[ $frames == 4 ]] || fail "the sheet has $frames frames, not 4"
for helper in cellwright-decoder cellwright-ffmpeg-launcher; do
  [[ -e "$work/ran-$helper" ]] || fail "the installed $helper was not used"
  rm -f "$work/ran-$helper"
done

# The installed window, started as a file manager's "Open with" starts it:
# with ffmpeg only on the PATH it starts without the missing-ffmpeg record,
# and imports the picture it was given through the installed decoder.
if [[ -n "${DISPLAY:-}" ]]; then
  CELLWRIGHT_DEBUG=1 "$prefix/bin/cellwright" still.bmp >"$work/window.log" 2>&1 &
  window=$!
  # The picture is decoded when its cell is drawn, after the import is told.
  for _ in $(seq 1 600); do
    grep -q "Processing 1 of 1" "$work/window.log" && [[ -e "$work/ran-cellwright-decoder" ]] && break
    kill -0 "$window" 2>/dev/null || break
    sleep 0.1
  done
  kill "$window" 2>/dev/null || true
  wait "$window" 2>/dev/null || true
  grep -q "Processing 1 of 1" "$work/window.log" || { cat "$work/window.log" >&2; fail "the window did not import"; }
  ! grep -q "Ffmpeg could not be found" "$work/window.log" || fail "the installed window did not find ffmpeg"
  [[ -e "$work/ran-cellwright-decoder" ]] || fail "the installed window did not use the installed decoder"
else
  echo "no display: the installed window was not started"
fi
echo "the installation is complete and runs from its own folders"
