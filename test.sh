#!/usr/bin/env bash
# Installs what is missing, builds the pages and the native code, then runs every test: the C++
# tests through CTest (under a virtual display, since the shell tests open real windows) and the
# page tests. Exits non-zero when anything fails.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"

bash scripts/deps.sh
bash scripts/build.sh

export NEXT_TELEMETRY_DISABLED=1
status=0
xvfb-run -a -s "-screen 0 1600x1000x24" \
  ctest --test-dir build --output-on-failure --no-tests=error -j "$(nproc)" || status=1

if [ -f package.json ]; then
  npm run --silent test:web || status=1
fi

if [ $status -ne 0 ]; then
  echo "test.sh: some tests failed" >&2
fi
exit $status
