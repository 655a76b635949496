#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest. Each test
# gets its own Xvfb display (tests/run-isolated.sh): Qt Quick needs OpenGL, which
# Xvfb's Mesa provides.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh -DCELLWRIGHT_BUILD_TESTS=ON
bash scripts/install-test-packages.sh
ctest --test-dir build --output-on-failure --timeout 600 -j"$(nproc)"
