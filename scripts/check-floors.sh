#!/usr/bin/env bash
# Fails when a room of native code includes a room on a higher floor (the
# floors are listed in README.md's layout table): work in the lower rooms
# reports through core/programhost.h instead of reaching up.
set -euo pipefail
cd "$(dirname "$0")/.."
declare -A floor=(
  [core]=0 [platform]=0 [sandbox]=0
  [image]=1
  [formats]=2
  [scene]=3 [export]=3 [project]=3
  [document]=4
  [services]=5
  [app]=6
  [cli]=7
)
status=0
for room in "${!floor[@]}"; do
  while IFS=: read -r file line target; do
    [[ -z "$file" ]] && continue
    to=${target%%/*}
    [[ "$to" == "$room" || -z "${floor[$to]+set}" ]] && continue
    if (( ${floor[$to]} >= ${floor[$room]} )); then
      echo "$file:$line: $room (floor ${floor[$room]}) includes $target (floor ${floor[$to]})" >&2
      status=1
    fi
  done < <(grep -rnoE '#include "[a-z]+/[^"]+"' "$room" --include='*.h' --include='*.cpp' | sed -E 's/#include "([^"]+)"/\1/')
done
[[ $status == 0 ]] && echo "every include points down"
exit $status
