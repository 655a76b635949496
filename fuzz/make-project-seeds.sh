#!/usr/bin/env bash
# Writes the starting corpus of the project fuzzer: projects written by the
# program's own command line (pictures named by path, and every picture
# inside), and the document text of each, which the fuzzer puts into a
# well-formed archive of its own (fuzz/openedprojectcheck.h).
# Usage: make-project-seeds.sh OUTPUT_DIR CELLWRIGHT_CLI
set -euo pipefail

out=${1:?usage: make-project-seeds.sh OUTPUT_DIR CELLWRIGHT_CLI}
cli=${2:?usage: make-project-seeds.sh OUTPUT_DIR CELLWRIGHT_CLI}
mkdir -p "$out"
command -v python3 >/dev/null || { echo "python3 is needed to read the archives' document text" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Two small pictures: one red pixel, and a 2 x 3 one.
base64 -d > "$work/red.png" <<'PNG'
iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==
PNG
base64 -d > "$work/tall.png" <<'PNG'
iVBORw0KGgoAAAANSUhEUgAAAAIAAAADCAYAAAC56t6BAAAAIklEQVR42mNgYDjRUMFw4j8DQ8qJ/xUpJxqAAkCREyf+AwCW8QzuV0eMjQAAAABJRU5ErkJggg==
PNG

# The command line keeps files from temporary folders as they are, so these
# pictures stay named by their paths unless --embed-all puts them inside.
"$cli" --quiet --project "$out/named.cellwright" "$work/red.png" "$work/tall.png"
"$cli" --quiet --trim each --columns 2 --padding 3 --sheet "$work/sheet.png" \
  --project "$out/inside.cellwright" --embed-all \
  "$work/red.png" "$work/tall.png" "$work/red.png"
"$cli" --quiet --cell 8x8 --power-of-two --project "$out/power.cellwright" --embed-all "$work/tall.png"

for project in "$out"/*.cellwright; do
  python3 - "$project" "${project%.cellwright}.json" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as archive:
    open(sys.argv[2], "wb").write(archive.read("project.json"))
PY
done
ls "$out"
