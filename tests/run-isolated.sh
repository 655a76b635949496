#!/usr/bin/env bash
# Runs one test program with a private HOME, XDG folders, TMPDIR and X display,
# all removed afterwards. A display of its own keeps tests that run in parallel
# from taking each other's clipboard, focus or windows.
set -u
sandbox=$(mktemp -d "${TMPDIR:-/tmp}/cellwright-test.XXXXXX")
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  chmod -R u+w "$sandbox" 2>/dev/null
  rm -rf "$sandbox"
}
trap cleanup EXIT
mkdir -p "$sandbox/home" "$sandbox/config" "$sandbox/data" "$sandbox/cache" "$sandbox/runtime" "$sandbox/tmp"
chmod 700 "$sandbox/runtime"
export HOME="$sandbox/home" XDG_CONFIG_HOME="$sandbox/config" XDG_DATA_HOME="$sandbox/data"
export XDG_CACHE_HOME="$sandbox/cache" XDG_RUNTIME_DIR="$sandbox/runtime" TMPDIR="$sandbox/tmp"

if command -v Xvfb >/dev/null 2>&1; then
  # -displayfd picks a free display number and reports it once the server is ready.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$sandbox/display" 2>"$sandbox/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$sandbox/display" ] && break
    sleep 0.05
  done
  if [ -s "$sandbox/display" ]; then
    export DISPLAY=":$(head -n1 "$sandbox/display")"
  else
    echo "run-isolated: Xvfb did not start; keeping DISPLAY=${DISPLAY:-}" >&2
    cat "$sandbox/xvfb.log" >&2
  fi
fi

"$@"
