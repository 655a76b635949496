#!/usr/bin/env bash
# Installs what the libFuzzer targets need: clang with its sanitizer and
# fuzzer runtimes, and ImageMagick for fuzz/make-seeds.sh. Kept apart from
# install-deps.sh because the normal build and tests need none of it.
set -euo pipefail

packages=(clang libclang-rt-dev imagemagick)

bash "$(dirname "$0")/install-packages.sh" "${packages[@]}"
