#!/usr/bin/env bash
# Plays one scenario against the real booking server: starts orvessa-server on a free loopback
# port with a fresh demo database, runs the app headless against it, and stops the server.
#
#   run-scenario.sh --app BIN --server-bin BIN --scenario FILE [--out DIR] [--later-run] [-- APP-ARGS...]
#
# A scenario may carry its own options on a line "# e2e: OPTIONS" (the same options as here,
# "--" before the app's own flags). Screenshots written with relative names ("shot home.png")
# land in the output folder (default: a temporary one, kept and printed).
# --later-run starts with data/open.xml already marked, as every run after the first one does.
set -euo pipefail

app="" server_bin="" scenario="" out="" later_run=0
app_args=()
parse() {
  while [ $# -gt 0 ]; do
    case "$1" in
      --app) app="$2"; shift 2 ;;
      --server-bin) server_bin="$2"; shift 2 ;;
      --scenario) scenario="$2"; shift 2 ;;
      --out) out="$2"; shift 2 ;;
      --later-run) later_run=1; shift ;;
      --) shift; app_args+=("$@"); return ;;
      *) echo "run-scenario: unknown option $1" >&2; exit 2 ;;
    esac
  done
}
parse "$@"
[ -n "$scenario" ] || { echo "run-scenario: --scenario FILE is required" >&2; exit 2; }
if line=$(grep -m1 '^# e2e:' "$scenario"); then
  # shellcheck disable=SC2086
  parse ${line#\# e2e:}
fi
[ -x "$app" ] || { echo "run-scenario: app binary '$app' not found" >&2; exit 2; }
[ -x "$server_bin" ] || { echo "run-scenario: server binary '$server_bin' not found" >&2; exit 2; }
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
scenario=$(absolute "$scenario")
app=$(absolute "$app")
server_bin=$(absolute "$server_bin")

work=$(mktemp -d "${TMPDIR:-/tmp}/orvessa-e2e.XXXXXX")
[ -n "$out" ] || out="$work/out"
mkdir -p "$out" "$work/storage/data"
out=$(cd "$out" && pwd)
server_pid=""
cleanup() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work/storage" "$work/media" "$work"/db.sqlite*
}
trap cleanup EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$server_bin" --listen "127.0.0.1:$port" --db "$work/db.sqlite" --media "$work/media" \
  --password-cost minimum --log-level warn >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 1 100); do
  curl -sf -o /dev/null "http://127.0.0.1:$port/massagist/city_findAll" && break
  kill -0 "$server_pid" 2>/dev/null || { echo "run-scenario: the server did not start:" >&2; cat "$work/server.log" >&2; exit 1; }
  sleep 0.1
done

[ "$later_run" = 1 ] && printf '<open><mark>0</mark></open>' >"$work/storage/data/open.xml"

status=0
(cd "$out" && "$app" --headless --size 640x1136 --server "http://127.0.0.1:$port" --storage "$work/storage" \
  --script "$scenario" ${app_args[@]+"${app_args[@]}"}) || status=$?
for shot in "$out"/*.png; do [ -e "$shot" ] && echo "screenshot: $shot"; done
exit "$status"
