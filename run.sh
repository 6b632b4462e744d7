#!/usr/bin/env bash
# Builds everything and starts Zelvra.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"
bash scripts/deps.sh
bash scripts/build.sh
exec ./build/zelvra "$@"
