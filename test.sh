#!/usr/bin/env bash
# Builds the pages and the native code, then runs every test: the C++ tests through CTest (under a
# virtual display, since the shell tests open real windows) and the page tests.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"

bash scripts/deps.sh
bash scripts/build.sh

export NEXT_TELEMETRY_DISABLED=1
jobs=$(nproc)
status=0
xvfb-run -a -s "-screen 0 1600x1000x24" \
  ctest --test-dir build --output-on-failure -j "$jobs" || status=1

if [ -f package.json ]; then
  npm run --silent test:web || status=1
fi
exit $status
