#!/usr/bin/env bash
# Fails when a program meant to run without an interface loads an interface
# library: a script engine (Qt Qml), Qt Quick (and its controls) or widgets.
# Arguments: the built programs (cellwright-cli, cellwright-decoder).
set -euo pipefail
status=0
for program in "$@"; do
  libraries=$(ldd "$program") || { echo "FAIL: ldd could not read $program" >&2; exit 1; }
  if found=$(grep -oE 'libQt5(Qml|Quick|Widgets)[A-Za-z0-9]*\.so[.0-9]*' <<<"$libraries"); then
    echo "FAIL: $(basename "$program") loads $(sort -u <<<"$found" | tr '\n' ' ')" >&2
    status=1
  else
    echo "$(basename "$program") loads no interface library"
  fi
done
exit $status
