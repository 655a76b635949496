#!/usr/bin/env bash
# Makes the Debian package of the build with cpack and checks what a package
# manager reads of it: its name and version, the Qt Quick, FreeImage and
# ffmpeg packages among its Depends, and the installation's files under /usr.
# Arguments: the build folder, the source folder.
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/cellwright-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack"; }
shopt -s nullglob
packages=("$work"/cellwright_*.deb)
(( ${#packages[@]} == 1 )) || fail "cpack made ${#packages[@]} packages"
package=${packages[0]}

version=$(sed -nE 's/^project\(Cellwright VERSION ([0-9.]+).*/\1/p' "$source/CMakeLists.txt")
[[ "$(dpkg-deb -f "$package" Package)" == cellwright ]] || fail "the package's name"
[[ "$(dpkg-deb -f "$package" Version)" == "$version" ]] || fail "the package's version"
depends=$(dpkg-deb -f "$package" Depends)
for needed in libqt5quick5 libqt5qml5 libqt5quickcontrols2-5 qml-module-qtquick-controls2 libfreeimage3 ffmpeg; do
  grep -qE "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
contents=$(dpkg-deb -c "$package")
for file in usr/bin/cellwright usr/bin/cellwright-cli usr/libexec/cellwright/cellwright-decoder \
            usr/libexec/cellwright/cellwright-ffmpeg-launcher usr/share/cellwright/help/index.html \
            usr/share/applications/studio.quillmere.Cellwright.desktop usr/share/man/man1/cellwright-cli.1; do
  grep -q " \./$file\$" <<<"$contents" || fail "the package lacks /$file"
done
echo "cellwright $version: Depends $depends"
