#!/usr/bin/env bash
# Load test of orvessa-server on loopback with wrk: 64 connections against a fixed small JSON
# answer (the ceiling of the HTTP layer) and two real operations over the demo data.
# Usage: load.sh PATH/TO/orvessa-server [seconds per run] [connections]
set -euo pipefail
bin=${1:?usage: load.sh PATH/TO/orvessa-server [seconds] [connections]}
secs=${2:-10}
conns=${3:-64}
command -v wrk >/dev/null || { echo "wrk is missing: tools/install-deps --test" >&2; exit 1; }

dir=$(mktemp -d)
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
base="http://127.0.0.1:$port"
"$bin" --listen "127.0.0.1:$port" --db "$dir/bench.db" --media "$dir/media" --password-cost minimum \
  --demo-customer-password bench-pass --threads $((conns + 32)) ${SERVER_FLAGS:-} >"$dir/server.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null; rm -rf "$dir"' EXIT
for _ in $(seq 100); do curl -sf "$base/healthz" >/dev/null && break; sleep 0.1; done

cookie=$(curl -s -D - -o /dev/null "$base/massagist/customer_login.action?phoneNum=13800000001&password=bench-pass" |
  sed -n 's/^Set-Cookie: \([^;]*\).*/\1/p')
order=$(curl -s -H "Cookie: $cookie" "$base/massagist/orderform_pageQueryByCustomerAndState?page=1&rows=100&cId=1&state=1" |
  python3 -c 'import json,sys; print(json.load(sys.stdin)["pagination"]["rows"][0]["id"])')
tomorrow=$(date -d tomorrow +%Y-%m-%d)
search="$base/massagist/technician_findTechnicianByProjectkkAndDatetime?pkId=1&page=1&rows=50&duration=60&cityId=sh&datetime=${tomorrow}%2011:00&longitude=121.515894&latitude=31.298978"
detail="$base/massagist/orderform_findById?id=$order"

# Check both answer "1" before measuring them.
for url in "$search" "$detail"; do
  curl -s -H "Cookie: $cookie" "$url" | grep -q '"message":"1"' || { echo "not an answer: $url" >&2; exit 1; }
done

# Rounds alternate the three runs, so a busy machine weighs on all of them alike; the summary
# gives each run's median over the rounds.
rounds=${ROUNDS:-3}
declare -A results
run() {
  local name=$1 url=$2
  local out rps p99
  out=$(wrk -t4 -c"$conns" -d"${secs}s" --latency -H "Cookie: $cookie" "$url")
  grep -q 'Non-2xx' <<<"$out" && { echo "$out" >&2; echo "non-2xx answers during $name" >&2; }
  rps=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
  p99=$(awk '$1 == "99%" {v=$2; if (v ~ /us$/) {sub(/us/,"",v); v/=1000} else if (v ~ /ms$/) {sub(/ms/,"",v)} else if (v ~ /s$/) {sub(/s/,"",v); v*=1000}; print v}' <<<"$out")
  printf '  round %d  %-50s %10.0f req/s  p99 %8.2f ms\n' "$round" "$name" "$rps" "$p99"
  results[$name]+="$rps $p99;"
}
median() { tr ';' '\n' | awk 'NF' | sort -n -k"$1" | awk '{v[NR]=$'"$1"'} END {print v[int((NR+1)/2)]}'; }

names=("fixed small JSON (/healthz)" "technician_findTechnicianByProjectkkAndDatetime" "orderform_findById")
urls=("$base/healthz" "$search" "$detail")
echo "wrk, $conns connections, ${secs}s per run, $rounds rounds, loopback, request log on (to a file)"
for round in $(seq "$rounds"); do
  for i in 0 1 2; do run "${names[$i]}" "${urls[$i]}"; done
done
echo "median over the rounds:"
ceiling=$(median 1 <<<"${results[${names[0]}]}")
for name in "${names[@]}"; do
  rps=$(median 1 <<<"${results[$name]}")
  p99=$(median 2 <<<"${results[$name]}")
  printf '  %-50s %10.0f req/s  p99 %6.2f ms  (%3.0f%% of the fixed answer)\n' "$name" "$rps" "$p99" \
    "$(awk -v a="$rps" -v b="$ceiling" 'BEGIN {print 100 * a / b}')"
done
