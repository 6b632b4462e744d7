#!/usr/bin/env bash
# Installs what building, running and testing Zelvra needs: Debian packages through apt and the
# page dependencies through npm (from the committed lock file). Safe to run again: it only installs
# what is missing.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)

APT_PACKAGES=(
  build-essential cmake pkg-config
  libsqlite3-dev libcurl4-openssl-dev libssl-dev libpugixml-dev nlohmann-json3-dev
  libre2-dev libicu-dev libbrotli-dev libwebkit2gtk-4.1-dev libegl-dev
  libgtest-dev libgmock-dev libcpp-httplib-dev libbenchmark-dev
  xvfb xauth dbus-x11 chromium nodejs npm
  # The pages use emoji for flags, formats and actions; without a colour emoji font they show as
  # empty boxes.
  fonts-noto-color-emoji
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
  echo "deps: this script installs through apt (Debian 12); install the packages listed in it by hand" >&2
  exit 1
fi

missing=()
for p in "${APT_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    # A newer Node.js from elsewhere may already provide node and npm.
    if { [ "$p" = nodejs ] && command -v node >/dev/null; } || { [ "$p" = npm ] && command -v npm >/dev/null; }; then
      continue
    fi
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "deps: installing ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Page dependencies: reinstall only when the lock file changed since the last install.
if [ -f "$root/package-lock.json" ]; then
  stamp="$root/node_modules/.zelvra-lock"
  if [ ! -f "$stamp" ] || ! cmp -s "$root/package-lock.json" "$stamp"; then
    (cd "$root" && NEXT_TELEMETRY_DISABLED=1 npm ci --no-audit --no-fund)
    cp "$root/package-lock.json" "$stamp"
  fi
fi
