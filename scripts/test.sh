#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest under Xvfb
# (Qt Quick needs OpenGL, which Xvfb's Mesa provides).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh -DCELLWRIGHT_BUILD_TESTS=ON
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build --output-on-failure --timeout 600 -j"$(nproc)"
