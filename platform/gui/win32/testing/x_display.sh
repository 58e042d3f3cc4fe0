#!/bin/sh
# The virtual X display that Wine shows the Windows build's windows on while its tests run.
#   x_display.sh start STATE          starts Xvfb on a free display, noting it in the file STATE
#   x_display.sh run STATE COMMAND... runs COMMAND with DISPLAY set to that display
#   x_display.sh stop STATE           ends that Xvfb
set -eu
state=$2
case $1 in
  start)
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    # In a session of its own and with its output going nowhere, so that ctest does not wait
    # for it; it writes its display's number once it takes connections.
    setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" \
      </dev/null >/dev/null 2>&1 &
    pid=$!
    read -r number <"$fifo"
    rm -f "$fifo"
    echo ":$number $pid" >"$state"
    ;;
  run)
    shift 2
    read -r display pid <"$state"
    DISPLAY=$display exec "$@"
    ;;
  stop)
    if [ -f "$state" ]; then
      read -r display pid <"$state"
      kill "$pid" 2>/dev/null || true
      rm -f "$state"
    fi
    ;;
esac
