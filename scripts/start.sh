#!/usr/bin/env bash
# Installs what is missing, builds, and starts Cellwright (under Xvfb when there is no display).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/bin/cellwright "$@"
else
  echo "No display: starting under Xvfb"
  exec xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/cellwright "$@"
fi
