#!/usr/bin/env bash
# A technician's income and rankings over HTTP on the demo data and with many more finished
# orders, side by side in one run, each against the fixed answer (/healthz) of the same server.
# Usage: income.sh PATH/TO/orvessa-server PATH/TO/orvessa-server-load [seconds] [orders]
#        [another orvessa-server to compare]
set -euo pipefail
usage="usage: income.sh orvessa-server orvessa-server-load [seconds] [orders] [other-server]"
server=${1:?$usage}
load=${2:?$usage}
secs=${3:-8}
orders=${4:-100000}
other=${5:-}
. "$(dirname "$0")/common.sh"
need_wrk
one_server_scratch

echo "seeding the demo data and $orders more orders..." >&2
"$load" seed --db "$work/demo.db" --media "$work/media" >/dev/null
"$load" seed --db "$work/grown.db" --orders "$orders" --media "$work/media" >/dev/null

run() { # binary db label
  local port out cookie
  port=$(free_port)
  cp "$work/$2.db" "$work/run.db"
  rm -f "$work/run.db-wal" "$work/run.db-shm"
  "$1" --listen "127.0.0.1:$port" --db "$work/run.db" --media "$work/media" --log-level warn >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 300); do curl -sf "http://127.0.0.1:$port/ready" >/dev/null && break; sleep 0.1; done
  # The demo technician (the seed gives him the customer's password).
  cookie=$(curl -s -D - -o /dev/null \
    "http://127.0.0.1:$port/massagist/customer_login.action?phoneNum=13800000002&password=bench-pass" |
    sed -n 's/^set-cookie: \([^;]*\).*/\1/Ip')
  for path in /healthz "/massagist/technician_findIncomeAndRanking?id=1"; do
    out=$(wrk -t4 -c64 -d"${secs}s" --timeout 10s --latency -H "Cookie: $cookie" "http://127.0.0.1:$port$path")
    grep -q 'Non-2xx' <<<"$out" && echo "  (non-2xx answers for $path)" >&2
    printf '  %-28s %-44s %9.0f req/s  p99 %7.2f ms\n' "$3" "$path" \
      "$(awk '/Requests\/sec/ {print $2}' <<<"$out")" "$(p99 <<<"$out")"
  done
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); wrk at 64 connections, ${secs}s each" >&2
for db in demo grown; do
  label=$([ "$db" = demo ] && echo "demo data" || echo "+$orders orders")
  [ -n "$other" ] && run "$other" "$db" "$label (other)"
  run "$server" "$db" "$label"
done
