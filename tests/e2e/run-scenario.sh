#!/usr/bin/env bash
# Plays one scenario against the real booking server: starts orvessa-server on a free loopback
# port with a fresh demo database, runs the app headless against it, and stops the server.
#
#   run-scenario.sh --app BIN --server-bin BIN --scenario FILE [--out DIR] [--later-run] [--size WxH]
#                   [-- APP-ARGS...]
#
# A scenario may carry its own options on a line "# e2e: OPTIONS" (the same options as here,
# "--" before the app's own flags). Screenshots written with relative names ("shot home.png")
# land in the output folder (default: a temporary one, kept and printed).
# --later-run starts with data/open.xml already marked, as every run after the first one does.
# --size is the headless screen in pixels (default 640x1136, one pixel a design unit).
# "{{sms-code PHONE}}" in a line stands for the code in the next SMS code text to PHONE that the
# server's outbox (/admin/sms) holds; the script then goes to the app line by line, and such a
# line waits (up to 10 s) until that text has been sent.
set -euo pipefail

app="" server_bin="" scenario="" out="" later_run=0 size=640x1136
app_args=()
parse() {
  while [ $# -gt 0 ]; do
    case "$1" in
      --app) app="$2"; shift 2 ;;
      --server-bin) server_bin="$2"; shift 2 ;;
      --scenario) scenario="$2"; shift 2 ;;
      --out) out="$2"; shift 2 ;;
      --later-run) later_run=1; shift ;;
      --size) size="$2"; shift 2 ;;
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
server_pid="" feeder_pid=""
cleanup() {
  if [ -n "$feeder_pid" ]; then kill "$feeder_pid" 2>/dev/null || true; fi
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work/storage" "$work/media" "$work"/db.sqlite*
}
trap cleanup EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$server_bin" --listen "127.0.0.1:$port" --db "$work/db.sqlite" --media "$work/media" \
  --password-cost minimum --simulated-payments --log-level warn >"$work/server.log" 2>&1 &
server_pid=$!
# A fresh server draws its demo pictures first, which takes long on a busy machine.
up=0
for _ in $(seq 1 600); do
  curl -sf -o /dev/null "http://127.0.0.1:$port/massagist/city_findAll" && { up=1; break; }
  kill -0 "$server_pid" 2>/dev/null || { echo "run-scenario: the server did not start:" >&2; cat "$work/server.log" >&2; exit 1; }
  sleep 0.1
done
[ "$up" = 1 ] || { echo "run-scenario: the server did not answer within 60 s:" >&2; cat "$work/server.log" >&2; exit 1; }

[ "$later_run" = 1 ] && printf '<open><mark>0</mark></open>' >"$work/storage/data/open.xml"

# Writes the scenario line by line, putting in each "{{sms-code PHONE}}" the code of the next
# code text to PHONE once the outbox has it.
feed_script() {
  python3 - "$1" "http://127.0.0.1:$port/admin/sms" <<'EOF'
import re, sys, time, urllib.request
script, outbox = sys.argv[1], sys.argv[2]
used = {}
def codes(phone):
    opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
    html = opener.open(outbox, timeout=5).read().decode("utf-8")
    rows = re.findall(r"<tr><td>(\d+)</td><td>[^<]*</td><td>" + re.escape(phone) +
                      r"</td><td>[^<]*</td><td>[^<]*</td><td>[^<]*?验证码：(\d{4})", html)
    return [code for _, code in sorted(rows, key=lambda r: int(r[0]))]
def code_for(m):
    phone = m.group(1)
    want = used.get(phone, 0) + 1
    for _ in range(100):
        found = codes(phone)
        if len(found) >= want:
            used[phone] = want
            return found[want - 1]
        time.sleep(0.1)
    sys.exit("run-scenario: no code text to %s in the outbox" % phone)
for line in open(script, encoding="utf-8"):
    sys.stdout.write(re.sub(r"\{\{sms-code ([0-9]+)\}\}", code_for, line))
    sys.stdout.flush()
EOF
}
script="$scenario"
if grep -q '{{sms-code ' "$scenario"; then
  script="$work/script.fifo"
  mkfifo "$script"
  feed_script "$scenario" >"$script" &
  feeder_pid=$!
fi

status=0
(cd "$out" && "$app" --headless --size "$size" --server "http://127.0.0.1:$port" --storage "$work/storage" \
  --script "$script" ${app_args[@]+"${app_args[@]}"}) || status=$?
for shot in "$out"/*.png; do [ -e "$shot" ] && echo "screenshot: $shot"; done
exit "$status"
