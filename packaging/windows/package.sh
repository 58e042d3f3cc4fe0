#!/usr/bin/env bash
# Builds the Windows installer and the portable zip in the Windows build folder (the argument,
# build-windows by default, made by `make windows`) and prints their paths.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build-windows}" && pwd)
jobs=${JOBS:-$(nproc)}

cmake --build "$build" -j"$jobs" --target harkenwire_installer harkenwire_portable_zip >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
for made in "$build/package/harkenwire-$version-setup.exe" \
            "$build/package/harkenwire-$version-portable.zip"; do
  [[ -f "$made" ]] || { echo "not made: $made" >&2; exit 1; }
  echo "$made"
done
