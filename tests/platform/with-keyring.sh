#!/bin/sh
# Runs a program against a throwaway gnome-keyring in a private D-Bus session, so tests use
# the real Secret Service without touching the user's keyrings. Works as root and without X.
set -eu
dir=$(mktemp -d "${TMPDIR:-/tmp}/orvessa-keyring.XXXXXX")
trap 'rm -rf "$dir"' EXIT INT TERM
mkdir -m 700 "$dir/run"
export HOME="$dir" XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/run"
unset DISPLAY WAYLAND_DISPLAY
if ! command -v dbus-run-session >/dev/null || ! command -v gnome-keyring-daemon >/dev/null; then
  exec "$@" # the test skips when no service answers
fi
# The unlock password is read from standard input; a bare newline creates and unlocks an
# empty-password login keyring (an empty input would leave it missing).
dbus-run-session -- sh -c 'printf "\n" | gnome-keyring-daemon --unlock --components=secrets >/dev/null && exec "$@"' sh "$@"
