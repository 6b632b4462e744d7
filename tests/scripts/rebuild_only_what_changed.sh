#!/usr/bin/env bash
# scripts/build.sh rebuilds only what changed: run against a copy of the scripts and of the page
# table wiring (cmake/), in a small project (fixture/) whose page build is a stand-in (fixture/bin/npm)
# and whose program prints the embedded table.
#
#   rebuild_only_what_changed.sh SOURCE_DIR
set -euo pipefail
src=$(cd "${1:?usage: rebuild_only_what_changed.sh SOURCE_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/zelvra-rebuild.XXXXXX")
trap 'rm -rf "$work"' EXIT
tree=$work/tree
mkdir -p "$tree/src/shell" "$tree/app/guia" "$tree/node_modules"
cp -R "$src/scripts" "$src/cmake" "$src/icons" "$tree/"
cp "$src/src/shell/page_table.h" "$tree/src/shell/"
cp "$here/fixture/CMakeLists.txt" "$here/fixture/list_pages.cpp" "$tree/"
echo '{"name": "fixture"}' >"$tree/package.json"
echo '{"lockfileVersion": 3}' >"$tree/package-lock.json"
echo '{"lockfileVersion": 3, "packages": {}}' >"$tree/node_modules/.package-lock.json"
echo 'export default {};' >"$tree/next.config.mjs"
echo '{}' >"$tree/tsconfig.json"
echo 'portada' >"$tree/app/index.txt"
echo 'guia' >"$tree/app/guia/index.txt"

export FAKE_NPM_LOG=$work/npm.log
: >"$FAKE_NPM_LOG"
log=$work/build.log
failures=0

fail() {
  echo "FAIL: $*" >&2
  echo "---- last build output ----" >&2
  cat "$log" >&2
  failures=$((failures + 1))
}

# Runs scripts/build.sh in the copy; its output goes to $log.
build() {
  (cd "$tree" && PATH="$here/fixture/bin:$PATH" bash scripts/build.sh) >"$log" 2>&1
}

page_builds() { wc -l <"$FAKE_NPM_LOG"; }
mtime() { find "$tree/build/$1" -printf '%T@'; }
pages() { "$tree/build/list_pages"; }

# Builds and checks whether the page build ran, and whether the page table was regenerated and the
# program relinked (both or neither).
#   expect_build DESCRIPTION PAGES(yes|no) RELINK(yes|no)
expect_build() {
  local what=$1 want_pages=$2 want_relink=$3
  local before_builds before_program got_pages got_table got_relink
  before_builds=$(page_builds)
  before_program=$(mtime list_pages)
  if ! build; then
    fail "$what: build.sh failed"
    return
  fi
  got_pages=no
  if [ "$(page_builds)" != "$before_builds" ]; then got_pages=yes; fi
  got_relink=no
  if [ "$(mtime list_pages)" != "$before_program" ] || grep -q 'Linking' "$log"; then got_relink=yes; fi
  if [ "$got_pages" != "$want_pages" ]; then fail "$what: page build ran: $got_pages, expected $want_pages"; fi
  if [ "$got_relink" != "$want_relink" ]; then fail "$what: program relinked: $got_relink, expected $want_relink"; fi
  got_table=no
  if grep -q '^embed_pages:' "$log"; then got_table=yes; fi
  if [ "$got_table" != "$want_relink" ]; then fail "$what: page table regenerated: $got_table, expected $want_relink"; fi
  if [ "$want_pages" = no ] && [ "$(grep -c 'skipping' "$log")" != 1 ]; then
    fail "$what: no single line saying the page build was skipped"
  fi
}

if ! build; then fail "first build failed"; exit 1; fi
if [ "$(page_builds)" != 1 ]; then fail "the first build did not build the pages once"; fi
if [ "$(pages)" != $'/guia/index.txt: guia\n/index.txt: portada' ]; then fail "first table: $(pages)"; fi

expect_build "second build, nothing changed" no no

# A page touched but not edited is built again; its export is the same, so the program is not relinked.
touch "$tree/app/index.txt"
expect_build "page touched" yes no

# Edits reach the program.
echo 'portada nueva' >"$tree/app/index.txt"
expect_build "page edited" yes yes
if ! pages | grep -qx '/index.txt: portada nueva'; then fail "the edited page is not in the table: $(pages)"; fi
mkdir -p "$tree/app/fuentes"
echo 'fuentes' >"$tree/app/fuentes/index.txt"
expect_build "page added" yes yes
if ! pages | grep -qx '/fuentes/index.txt: fuentes'; then fail "the added page is not in the table: $(pages)"; fi

# Every other input of the page build, and an export that lost files, builds the pages again.
changes=(
  "echo 'export default { trailingSlash: true };' >next.config.mjs"
  "touch tsconfig.json"
  "echo '{\"lockfileVersion\": 3, \"requires\": true}' >package-lock.json"
  "echo '{\"lockfileVersion\": 3, \"packages\": {\"\": {}}}' >node_modules/.package-lock.json"
  "echo 'NEXT_PUBLIC_X=1' >.env"
  "rm out/guia/index.txt"
  "rm -rf out"
)
for change in "${changes[@]}"; do
  (cd "$tree" && eval "$change")
  expect_build "after '$change'" yes no
done
expect_build "after all those changes were built" no no

# A page build that fails leaves no record behind: the next build tries again with the same inputs.
touch "$tree/app/guia/index.txt"
if FAKE_NPM_FAIL=1 build; then fail "build.sh succeeded although the page build failed"; fi
expect_build "after a failed page build" yes no
if [ "$(pages)" != $'/fuentes/index.txt: fuentes\n/guia/index.txt: guia\n/index.txt: portada nueva' ]; then
  fail "table after the failed page build: $(pages)"
fi

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "build.sh rebuilt only what changed"
