#!/usr/bin/env bash
# Builds the static pages into out/ and the native code into build/, each only as far as something
# changed.
#
# The page build runs when what it reads differs from what the last successful page build read, or
# when out/ no longer holds what that build wrote (missing, partly deleted, edited by hand);
# otherwise one line says it was skipped. Its record lives in .next/, next to the page build's own
# state, and is removed before each page build, so a page build that fails or is interrupted runs
# again next time. The native build then embeds out/: the page table is regenerated, and the
# program relinked, only when the content of out/ changed (cmake/pages.cmake).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
export NEXT_TELEMETRY_DISABLED=1

# What the page build reads. Folders are taken whole, so a file added anywhere in them counts;
# configuration files are matched by name at the top of the repository.
page_input_dirs=(app public)
page_input_files=(package.json package-lock.json 'next.config.*' 'tsconfig*.json' 'postcss.config.*'
                  'tailwind.config.*' '.babelrc*' '.browserslistrc' '.env*')
page_stamp=.next/zelvra-page-build

# Every file (or link) under the given paths that exist, NUL-separated, in a fixed order.
list_files() {
  local present=() p
  for p in "$@"; do
    if [ -e "$p" ]; then present+=("$p"); fi
  done
  if [ ${#present[@]} -gt 0 ]; then
    find "${present[@]}" \( -type f -o -type l \) -print0 | LC_ALL=C sort -z
  fi
}

# A digest of the page build's inputs: every input file by path, size, modification time and
# content (so touching a page builds it again, as make would), the installed page dependencies by
# the list npm keeps of them, the Node.js version and the NEXT_PUBLIC_ variables the pages may
# inline.
page_inputs_digest() {
  local inputs=() pattern f
  inputs=("${page_input_dirs[@]}")
  shopt -s nullglob
  for pattern in "${page_input_files[@]}"; do
    for f in $pattern; do inputs+=("$f"); done
  done
  shopt -u nullglob
  {
    list_files "${inputs[@]}" | xargs -0 -r stat -c '%n %s %.9Y' --
    list_files "${inputs[@]}" | xargs -0 -r sha256sum --
    if [ -f node_modules/.package-lock.json ]; then
      sha256sum node_modules/.package-lock.json
    else
      list_files node_modules/*/package.json node_modules/@*/*/package.json | xargs -0 -r sha256sum --
    fi
    node --version 2>/dev/null || echo "no node"
    env | grep '^NEXT_PUBLIC_' | LC_ALL=C sort || true
  } | sha256sum | cut -d' ' -f1
}

# A digest of what the page build wrote: every file of out/ by path and content.
out_digest() {
  list_files out | xargs -0 -r sha256sum -- | sha256sum | cut -d' ' -f1
}

if [ -f package.json ]; then
  inputs=$(page_inputs_digest)
  reason=""
  if [ ! -f "$page_stamp" ]; then
    reason="no earlier page build recorded"
  elif [ "$(sed -n 1p "$page_stamp")" != "$inputs" ]; then
    reason="page inputs changed"
  elif [ "$(sed -n 2p "$page_stamp")" != "$(out_digest)" ]; then
    reason="out/ is missing or differs from what the last page build wrote"
  fi
  if [ -z "$reason" ]; then
    echo "build.sh: pages unchanged since the last page build, skipping it"
  else
    echo "build.sh: building the pages ($reason)"
    rm -f "$page_stamp"
    npm run --silent build
    mkdir -p "$(dirname "$page_stamp")"
    printf '%s\n%s\n' "$inputs" "$(out_digest)" >"$page_stamp"
  fi
fi

# Configuring again is cheap next to building and picks up what only the configure step sees (new
# test folders); the generated build files are rewritten only when they change.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
