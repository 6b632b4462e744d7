#!/usr/bin/env bash
# Builds the static pages into out/ and the native code into build/. The configure step runs every
# time so that the page table picks up the files the page build just wrote.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
export NEXT_TELEMETRY_DISABLED=1
if [ -f package.json ]; then
  npm run --silent build
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
