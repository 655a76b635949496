#!/usr/bin/env bash
# Installs what the libFuzzer targets need: clang with its sanitizer and
# fuzzer runtimes, and ImageMagick for fuzz/make-seeds.sh. Kept apart from
# install-deps.sh because the normal build and tests need none of it.
set -euo pipefail

packages=(clang libclang-rt-dev imagemagick)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]} (run as root to install them)" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
