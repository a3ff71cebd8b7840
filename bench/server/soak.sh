#!/usr/bin/env bash
# Memory under a long list load: the server over a database with many orders of one customer,
# rounds of wrk (random pages of that customer's order list, 10 to 100 rows, and technician
# searches) with short pauses, then a quiet spell; the server's RSS is sampled every second.
# Run twice in one go, side by side: pooled connections kept as they are (--db-quiet-seconds 0)
# and closed once quiet (the given setting).
# Usage: soak.sh PATH/TO/orvessa-server PATH/TO/orvessa-server-load [rounds] [seconds per round]
#        [orders] [quiet seconds]
set -euo pipefail
server=${1:?usage: soak.sh orvessa-server orvessa-server-load [rounds] [seconds] [orders] [quiet]}
load=${2:?usage: soak.sh orvessa-server orvessa-server-load [rounds] [seconds] [orders] [quiet]}
rounds=${3:-6}
secs=${4:-20}
orders=${5:-100000}
quiet=${6:-30}
pause=5
. "$(dirname "$0")/common.sh"
need_wrk
one_server_scratch
rss_mib() { awk '/^VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }

echo "seeding $orders orders of one customer..." >&2
"$load" seed --db "$work/soak.db" --orders "$orders" --media "$work/media" >/dev/null

tomorrow=$(date -d tomorrow +%Y-%m-%d)
cat >"$work/mix.lua" <<EOF
-- Nine in ten requests a random page of the customer's finished orders, one a technician search.
math.randomseed(os.time())
request = function()
  if math.random(10) == 1 then
    return wrk.format("GET", "/massagist/technician_findTechnicianByProjectkkAndDatetime?pkId=1&page=1&rows=50"
      .. "&duration=60&cityId=sh&datetime=${tomorrow}%2011:00&longitude=121.515894&latitude=31.298978")
  end
  local rows = ({10, 20, 50, 100})[math.random(4)]
  local page = math.random(1, math.floor($orders / rows))
  return wrk.format("GET", "/massagist/orderform_pageQueryByCustomerAndState?cId=1&state=1&rows=" .. rows
    .. "&page=" .. page)
end
EOF

# soak NAME QUIET: prints the figures of one server run
soak() {
  local name=$1 q=$2 port samples=$work/samples.$1
  port=$(free_port)
  cp "$work/soak.db" "$work/$name.db"
  "$server" --listen "127.0.0.1:$port" --db "$work/$name.db" --media "$work/media" --password-cost minimum \
    --log-level warn --db-quiet-seconds "$q" >"$work/$name.log" 2>&1 &
  pid=$!
  for _ in $(seq 300); do curl -sf "http://127.0.0.1:$port/ready" >/dev/null && break; sleep 0.1; done
  local cookie
  cookie=$(curl -s -D - -o /dev/null \
    "http://127.0.0.1:$port/massagist/customer_login.action?phoneNum=13800000001&password=bench-pass" |
    sed -n 's/^set-cookie: \([^;]*\).*/\1/Ip')
  local idle peak=0 ends=() rates=()
  idle=$(rss_mib "$pid")
  (
    t=0
    while kill -0 "$pid" 2>/dev/null; do
      echo "$t $(rss_mib "$pid")"
      sleep 1
      t=$((t + 1))
    done
  ) >"$samples" 2>/dev/null &
  local sampler=$!
  for r in $(seq "$rounds"); do
    local out
    out=$(wrk -t4 -c64 -d"${secs}s" -H "Cookie: $cookie" -s "$work/mix.lua" "http://127.0.0.1:$port")
    grep -q 'Non-2xx' <<<"$out" && echo "  (non-2xx answers in round $r)" >&2
    rates+=("$(awk '/Requests\/sec/ {printf "%.0f", $2}' <<<"$out")")
    ends+=("$(rss_mib "$pid")")
    sleep "$pause"
  done
  # Quiet long enough for the keeper to pass once more after the quiet period.
  local wait=$((q > 0 ? q + q / 3 + 5 : 45))
  sleep "$wait"
  local final
  final=$(rss_mib "$pid")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
  wait "$sampler" 2>/dev/null || true
  peak=$(awk 'BEGIN {m = 0} $2 > m {m = $2} END {print m}' "$samples")
  printf '  %-34s idle %6.1f MiB  after rounds: %s MiB  peak %6.1f MiB  %ds quiet: %6.1f MiB  req/s per round: %s\n' \
    "$name (--db-quiet-seconds $q)" "$idle" "$(IFS=' '; echo "${ends[*]}")" "$peak" "$wait" "$final" \
    "$(IFS=' '; echo "${rates[*]}")"
  # The curve, every fifth second.
  awk 'NR % 5 == 1 {printf "%s:%s ", $1, $2} END {print ""}' "$samples" | fold -w 120 | sed 's/^/      /'
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); $rounds rounds of ${secs}s, ${pause}s apart, 64 connections" >&2
soak kept 0
soak quiet "$quiet"
