#!/usr/bin/env bash
# Installs what is missing, builds the pages and the native code, and starts Zelvra.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"
bash scripts/deps.sh
bash scripts/build.sh
if [ ! -x build/zelvra ]; then
  echo "run.sh: the window shell is not built yet (src/main/main.cpp is missing); nothing to start." >&2
  exit 1
fi
exec ./build/zelvra "$@"
