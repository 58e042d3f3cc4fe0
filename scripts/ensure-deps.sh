#!/usr/bin/env bash
# Makes sure the Debian packages that a build ("build"), the Windows build and its tests under
# Wine ("windows"), the whole test suite of both ("test") or the fuzzers ("fuzz") or the checks
# of the source ("lint": the lock analysis and the format) need are installed. As root it
# installs what is missing; otherwise it prints the one command that would, and fails.
set -euo pipefail

build_packages=(cmake make g++ pkg-config qt6-base-dev libgl-dev libxcb1-dev libgtest-dev fonts-dejavu-core)
# mingw-w64 with posix threads for the cross build, GoogleTest's sources for it to build, and
# Wine to run what it builds; makensis and zip for the installer and the portable zip.
windows_packages=(cmake make g++-mingw-w64-x86-64-posix googletest wine wine64 xvfb nsis zip)
test_packages=("${build_packages[@]}" "${windows_packages[@]}" openbox xdotool xclip x11-utils wmctrl dbus at-spi2-core orca
  imagemagick python3 python3-gi gir1.2-atspi-2.0 netcat-openbsd dpkg-dev file desktop-file-utils
  weston xwayland qt6-wayland
  appstream man-db)
fuzz_packages=("${build_packages[@]}" clang-14 libclang-rt-14-dev)
lint_packages=("${build_packages[@]}" clang-14 clang-format-14 git)

case "${1:-build}" in
  build) wanted=("${build_packages[@]}") ;;
  windows) wanted=("${windows_packages[@]}") ;;
  test) wanted=("${test_packages[@]}") ;;
  fuzz) wanted=("${fuzz_packages[@]}") ;;
  lint) wanted=("${lint_packages[@]}") ;;
  *) echo "usage: $0 [build|windows|test|fuzz|lint]" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
  echo "Missing packages. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
