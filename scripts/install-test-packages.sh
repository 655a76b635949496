#!/usr/bin/env bash
# Installs what only the tests need: the Debian packages (install-deps.sh
# --tests) and the engine test's npm packages, exactly as tests/engines's lock
# file pins them. Quiet and quick when everything is present.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --tests
cd tests/engines
stamp=node_modules/.cellwright-package-lock.json
if [ -f "$stamp" ] && cmp -s package-lock.json "$stamp"; then
  exit 0
fi
echo "Installing the engine test's npm packages"
npm ci --no-audit --no-fund --loglevel=error
cp package-lock.json "$stamp"
