#!/usr/bin/env bash
# Fails when a text with a count ("%n") has no English plural forms in
# translations/cellwright_en.ts: without them the window would show "1 frame(s)".
# With --update, adds the new texts to the file for their forms to be written.
set -euo pipefail
cd "$(dirname "$0")/.."
sources=(interface app services export project formats scene cli image document)
if [[ "${1:-}" == "--update" ]]; then
  lupdate -silent -pluralonly -no-obsolete -locations none "${sources[@]}" -ts translations/cellwright_en.ts
  exit 0
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp translations/cellwright_en.ts "$scratch/check.ts"
lupdate -silent -pluralonly -no-obsolete -locations none "${sources[@]}" -ts "$scratch/check.ts" >/dev/null 2>&1
if grep -q 'type="unfinished"\|type="vanished"\|type="obsolete"' "$scratch/check.ts" \
   || ! cmp -s <(grep -c '<message' "$scratch/check.ts") <(grep -c '<message' translations/cellwright_en.ts); then
  echo "translations/cellwright_en.ts is out of step with the texts; run scripts/check-plural-forms.sh --update and write the forms:" >&2
  diff translations/cellwright_en.ts "$scratch/check.ts" >&2 || true
  exit 1
fi
echo "every text with a count has its plural forms"
