#!/bin/sh
# Runs a program with dunst, a real notification daemon (org.freedesktop.Notifications), in a
# private D-Bus session on a throwaway X display (Xvfb): Debian's notification daemons all draw
# their notices on a display, so one is made for it. Touches nothing of the user's session.
set -eu
dir=$(mktemp -d "${TMPDIR:-/tmp}/orvessa-notify.XXXXXX")
trap 'rm -rf "$dir"' EXIT INT TERM
mkdir -m 700 "$dir/run"
export HOME="$dir" XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/run"
unset DISPLAY WAYLAND_DISPLAY
for program in dbus-run-session Xvfb dunst dunstctl notify-send; do
  command -v "$program" >/dev/null || exec "$@" # the test skips when no daemon answers
done
: >"$dir/dunstrc"
dbus-run-session -- sh -c '
  dir=$1; shift
  Xvfb -displayfd 3 -nolisten tcp -screen 0 640x480x24 3>"$dir/display" 2>/dev/null &
  xvfb=$!
  tries=0
  while [ ! -s "$dir/display" ] && [ $tries -lt 200 ]; do sleep 0.05; tries=$((tries + 1)); done
  export DISPLAY=":$(cat "$dir/display")"
  dunst -config "$dir/dunstrc" >/dev/null 2>&1 &
  dunst=$!
  # Until dunst holds its name on the bus.
  tries=0
  while ! dunstctl is-paused >/dev/null 2>&1 && [ $tries -lt 200 ]; do sleep 0.05; tries=$((tries + 1)); done
  status=0
  "$@" || status=$?
  kill "$dunst" "$xvfb" 2>/dev/null || true
  exit $status
' sh "$dir" "$@"
