#!/usr/bin/env bash
# What `make bench` runs: builds the program and its benchmarks in release mode in build-bench,
# runs every stage in turn, each in a process of its own and within a time limit (about seven
# minutes in all, and three more for Wine's figures, more when the cross build is fresh), then
# prints one table and writes it as JSON to build-bench/bench.json.
# Everything talks over loopback only and stops by itself. With stage names as arguments
# (bench/run.sh long-line frames) only those stages run, and the table shows the rest missing.
set -euo pipefail
only=" $* "
cd "$(dirname "$0")/.."

build=build-bench
log="$build/bench-build.log"
mkdir -p "$build"
echo "Building in $build (release); the log is $log"
if ! { cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release &&
  cmake --build "$build" -j2 --target harkenwire harkenwire_bench harkenwire_probe \
    harkenwire_empty; } >"$log" 2>&1; then
  cat "$log"
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
results="$build/bench-results.txt"
: >"$results"

# The program runs offscreen, with a settings folder of its own whose file asks for a free
# port, so that nothing clashes with a copy already listening on 8088.
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME/Harkenwire" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf '0\r\n320\r\n200\r\n480\r\n640\r\n0\r\n' >"$XDG_CONFIG_HOME/Harkenwire/Harkenwire.txt"

# Appends the machine's load averages under a name, since a shared machine moves the figures.
load() {
  read -r one five fifteen _ </proc/loadavg
  printf 'load_%s_1m %s\nload_%s_5m %s\nload_%s_15m %s\n' "$1" "$one" "$1" "$five" "$1" \
    "$fifteen" >>"$results"
}

# stage NAME SECONDS ARGUMENTS...: one stage, ended by `timeout` if it overruns; skipped when
# stages were named and this is not one of them.
stage() {
  local name=$1 limit=$2
  shift 2
  if [[ "$only" != "  " && "$only" != *" $name "* ]]; then return 0; fi
  echo "== $name"
  load "before_${name//-/_}"
  timeout --kill-after=5 "$limit" "$build/bench/harkenwire_bench" "$1" "$results" "${@:2}" ||
    echo "   stage $name failed (status $?)"
}

# Wine's figures: harkenwire.exe, cross-built in release mode in build-bench-windows, under Wine
# on a private X desktop, measured from outside (bench/wine_stage.py). They are Wine's, not
# Windows'. Skipped where the cross compiler or Wine is missing.
wine_stage() {
  if [[ "$only" != "  " && "$only" != *" wine "* ]]; then return 0; fi
  echo "== wine"
  local windows=build-bench-windows loader
  loader=$(command -v /usr/lib/wine/wine64 || command -v wine || true)
  if [[ -z "$loader" ]] || ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
    echo "   stage wine skipped: no mingw-w64 cross compiler or no Wine"
    return 0
  fi
  load before_wine
  if ! { cmake -S . -B "$windows" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release &&
    cmake --build "$windows" -j2 --target harkenwire harkenwire_view_probe; } >>"$log" 2>&1; then
    echo "   stage wine failed to build; the log is $log"
    return 0
  fi
  timeout --kill-after=5 400 python3 bench/wine_stage.py --wine "$loader" \
    --program "$windows/app/harkenwire.exe" \
    --probe "$windows/e2e/harkenwire_view_probe.exe" --work "$windows/wine-bench" \
    "$results" || echo "   stage wine failed (status $?)"
}

# A screen reader following the stream: the release program on a private X desktop with Orca
# attached (bench/screen_reader_stage.py). Skipped where Orca is not installed.
reader_stage() {
  if [[ "$only" != "  " && "$only" != *" screen-reader "* ]]; then return 0; fi
  echo "== screen-reader"
  if [[ ! -x /usr/bin/orca ]]; then
    echo "   stage screen-reader skipped: no Orca (the test packages install it)"
    return 0
  fi
  load before_screen_reader
  timeout --kill-after=5 90 /usr/bin/python3 bench/screen_reader_stage.py \
    --program "$build/app/harkenwire" "$results" || echo "   stage screen-reader failed (status $?)"
}

echo "cores $(nproc)" >>"$results"
load start
stage pauses 20 pauses
stage throughput-1 120 throughput 1
stage throughput-8 120 throughput 8
stage throughput-64 120 throughput 64
stage display-limit 120 display-limit
stage network-limit 120 network-limit
stage reference-byte 150 reference byte
stage reference-peek 150 reference peek
stage latency 60 latency
stage responsiveness 60 responsiveness
stage memory 100 memory 60
stage long-line 120 long-line
stage frames 120 frames
stage program 150 program "$build"
reader_stage
wine_stage
load end

"$build/bench/harkenwire_bench" report "$results" "$build/bench.json"
