#!/usr/bin/env bash
# Plays one scenario against the real booking server: starts orvessa-server on a free loopback
# port with a fresh demo database, runs the app headless against it, and stops the server.
#
#   run-scenario.sh --app BIN --server-bin BIN --scenario FILE [--out DIR] [--later-run] [--size WxH]
#                   [--clock DATE-TIME] [--server-arg ARG]... [-- APP-ARGS...]
#
# A scenario may carry its own options on a line "# e2e: OPTIONS" (the same options as here,
# "--" before the app's own flags). Screenshots written with relative names ("shot home.png")
# land in the output folder (default: a temporary one, kept and printed).
# --later-run starts with data/open.xml already marked, as every run after the first one does.
# --size is the headless screen in pixels (default 640x1136, one pixel a design unit).
# --clock 2027-01-01T23:20 starts the server's clock and the app's local time there (each runs on
# from it: the server in real time, the headless app as the scenario waits; an app started again
# by restart-app starts there again).
# --server-arg passes one more flag to the server (repeat it for more).
# "{{sms-code PHONE}}" in a line stands for the code in the next SMS code text to PHONE that the
# server's outbox (/admin/sms) holds; the script then goes to the app line by line, and such a
# line waits (up to 10 s) until that text has been sent.
# "{{demo-password}}" stands for the demo customer's password, made afresh for each run;
# "{{technician-password}}" for the demo technician's.
# Lines the script handles itself, instead of the app:
#   outbox-count N TEXT   waits (up to 20 s) until N texts in the outbox contain TEXT;
#   balance-note          notes the demo customer's balance as the server keeps it;
#   balance-below-note    waits (up to 20 s) until the balance is below the noted one;
#   balance-is-note       waits (up to 20 s) until the balance is the noted one again;
#   pay-online            waits for the demo customer's next new unpaid order and pays it on the
#                         server's payment page in headless chromium (the page, then its confirm
#                         link), as a person in the browser would.
#   recharge-online MONEY recharges the demo customer's balance by MONEY on the server's recharge
#                         page in headless chromium, the same way.
#   restart-app           ends this run of the app and starts it again on the same storage and
#                         server (what a person who closes and reopens the app sees).
# "{{balance}}" stands for the demo customer's balance as the server keeps it when the line is
# read (after the lines before it were played), written as the app writes amounts.
# "{{scenario-dir}}" stands for the folder of the scenario file.
set -euo pipefail

app="" server_bin="" scenario="" out="" later_run=0 size=640x1136 clock=""
app_args=() server_args=()
parse() {
  while [ $# -gt 0 ]; do
    case "$1" in
      --app) app="$2"; shift 2 ;;
      --server-bin) server_bin="$2"; shift 2 ;;
      --scenario) scenario="$2"; shift 2 ;;
      --out) out="$2"; shift 2 ;;
      --later-run) later_run=1; shift ;;
      --size) size="$2"; shift 2 ;;
      --clock) clock="$2"; shift 2 ;;
      --server-arg) server_args+=("$2"); shift 2 ;;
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
if [ -n "$clock" ]; then
  server_args+=(--clock "$clock")
  app_args+=(--clock "$clock")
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

demo_password=$(python3 -c 'import secrets; print("e2e" + secrets.token_hex(6))')
technician_password=$(python3 -c 'import secrets; print("e2e" + secrets.token_hex(6))')
# The server picks a free port itself (port 0) and names it in its log, so no other test's
# server can take the port between choosing and binding it (hence info, not warn).
ORVESSA_DEMO_CUSTOMER_PASSWORD="$demo_password" ORVESSA_DEMO_TECHNICIAN_PASSWORD="$technician_password" "$server_bin" --listen "127.0.0.1:0" --db "$work/db.sqlite" --media "$work/media" \
  --password-cost minimum --simulated-payments --log-level info "${server_args[@]}" >"$work/server.log" 2>&1 &
server_pid=$!
# A fresh server draws its demo pictures first, which takes long on a busy machine.
up=0 port=""
for _ in $(seq 1 600); do
  [ -n "$port" ] || port=$(sed -n 's|.*serving on http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$work/server.log" | head -1)
  [ -n "$port" ] && curl -sf -o /dev/null "http://127.0.0.1:$port/massagist/city_findAll" && { up=1; break; }
  kill -0 "$server_pid" 2>/dev/null || { echo "run-scenario: the server did not start:" >&2; cat "$work/server.log" >&2; exit 1; }
  sleep 0.1
done
[ "$up" = 1 ] || { echo "run-scenario: the server did not answer within 60 s:" >&2; cat "$work/server.log" >&2; exit 1; }

[ "$later_run" = 1 ] && printf '<open><mark>0</mark></open>' >"$work/storage/data/open.xml"

# Writes the scenario line by line, putting in each "{{sms-code PHONE}}" the code of the next
# code text to PHONE once the outbox has it.
feed_script() {
  python3 - "$1" "http://127.0.0.1:$port/admin/sms" "http://127.0.0.1:$port/massagist/" "$demo_password" "$out" "$technician_password" <<'EOF'
import html as htmllib, http.cookiejar, json, os, re, subprocess, sys, time, urllib.parse, urllib.request
script, outbox, api, password, outdir, technician_password = sys.argv[1:7]
last_shot = None
used = {}
jar = urllib.request.HTTPCookieProcessor(http.cookiejar.CookieJar())
session = urllib.request.build_opener(urllib.request.ProxyHandler({}), jar)
def call(op, **vars):
    url = api + op + ("?" + urllib.parse.urlencode(vars) if vars else "")
    return session.open(url, timeout=5).read().decode("utf-8")
def fail(why):
    # A line the app cannot pass ends the scenario with the reason in its log.
    sys.stderr.write("run-scenario: %s\n" % why)
    sys.stdout.write("expect-visible run-scenario-failed\n")
    sys.stdout.flush()
    sys.exit(1)
def caught_up():
    # This script runs ahead of the app; a server-side step waits until the app has played
    # the last "shot" line before it.
    if last_shot is None:
        fail("a server-side step needs a 'shot' line before it")
    for _ in range(900):
        if os.path.exists(os.path.join(outdir, last_shot)):
            return
        time.sleep(0.1)
    fail("the app did not reach the screenshot %s" % last_shot)
def idle():
    # The app reads its next line only when it has played the last one: while this script
    # waits, the app waits too, with its requests and timers running.
    sys.stdout.write("wait 100\n")
    sys.stdout.flush()
    time.sleep(0.1)
customer = None
def unpaid():
    global customer
    if customer is None:
        answer = json.loads(call("customer_login.action", phoneNum="13800000001", password=password))
        customer = str(answer["customer"]["id"])
    answer = json.loads(call("orderform_pageQueryByCustomerAndState", page=1, rows=100, cId=customer, state="-3"))
    rows = answer.get("pagination", {}).get("rows", answer.get("rows", []))
    return {int(r["id"]) for r in rows}
known = None
def browser(url):
    # Debian's chromium, headless, loading the page and printing its DOM; plain HTTP where no
    # chromium is installed.
    binary = next((b for b in ("/usr/bin/chromium", "/usr/bin/chromium-browser") if os.access(b, os.X_OK)), None)
    if binary is None:
        return urllib.request.build_opener(urllib.request.ProxyHandler({})).open(url, timeout=5).read().decode("utf-8")
    args = [binary, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-sync",
            "--disable-background-networking", "--disable-component-update", "--disable-dev-shm-usage",
            "--user-data-dir=" + os.path.join(outdir, "chromium-profile"), "--dump-dom", url]
    if os.geteuid() == 0:
        args.insert(1, "--no-sandbox")
    return subprocess.run(args, capture_output=True, timeout=90).stdout.decode("utf-8", "replace")
def confirm_on_page(url, what):
    page = browser(api + url)
    link = re.search(r'id="confirm" href="([^"]+)"', page)
    if not link:
        fail("the payment page of %s has no confirm link" % what)
    return browser(api + htmllib.unescape(link.group(1)))
def recharge_online(money):
    caught_up()
    unpaid()  # logs the customer in
    asked = json.loads(call("orderform_alipayLink", cId=customer, money=money))
    if not asked.get("url"):
        fail("no recharge link for %s: %s" % (money, asked.get("cause")))
    if "充值成功" not in confirm_on_page(asked["url"], "a recharge of " + money):
        fail("recharging %s did not succeed" % money)
def amount_text(value):
    text = "%.2f" % value
    return text.rstrip("0").rstrip(".")
def pay_online():
    global known
    caught_up()
    for _ in range(200):
        fresh = unpaid() - known
        if fresh:
            order = max(fresh)
            known |= fresh
            # As the app pays: the link asked for under its session, then the page in a
            # browser, without it.
            asked = json.loads(call("orderform_alipayLink", id=order))
            if not asked.get("url"):
                fail("no payment link for order %d: %s" % (order, asked.get("cause")))
            if "支付成功" not in confirm_on_page(asked["url"], "order %d" % order):
                fail("paying order %d did not succeed" % order)
            return
        idle()
    fail("no new unpaid order to pay")
technician = None
def technician_login():
    global technician
    if technician is None:
        jar = urllib.request.HTTPCookieProcessor(http.cookiejar.CookieJar())
        technician = urllib.request.build_opener(urllib.request.ProxyHandler({}), jar)
        url = api + "customer_login.action?" + urllib.parse.urlencode({"phoneNum": "13800000002", "password": technician_password})
        answer = json.loads(technician.open(url, timeout=5).read().decode("utf-8"))
        if answer.get("message") != "1":
            fail("the demo technician cannot log in: %s" % answer.get("cause"))
        technician.tId = str(answer["technician"]["id"])
def as_technician(op, **vars):
    technician_login()
    url = api + op + "?" + urllib.parse.urlencode(dict(vars, tId=technician.tId))
    return json.loads(technician.open(url, timeout=5).read().decode("utf-8"))
def technician_step(step, add_money):
    # The demo technician starts or finishes the customer's latest order that is theirs in the
    # state the step needs, as the technician's own app would.
    caught_up()
    unpaid()  # logs the customer in
    technician_login()
    wanted = {"start": "-1", "finish": "0"}[step]
    answer = json.loads(call("orderform_pageQueryByCustomerAndState", page=1, rows=100, cId=customer, state=wanted))
    rows = [r for r in answer.get("pagination", {}).get("rows", [])
            if r.get("technicians") and str(r["technicians"][0].get("id")) == technician.tId]
    if not rows:
        fail("no order of the demo technician in state %s" % wanted)
    order = str(max(rows, key=lambda r: (r.get("time") or "", int(r["id"])))["id"])
    if step == "start":
        done = as_technician("orderform_underWay", id=order)
    else:
        done = as_technician("orderform_finishOrderform", id=order, addMoney=add_money)
    if done.get("message") != "1":
        fail("the technician could not %s order %s: %s" % (step, order, done.get("cause")))
def outbox_count(n, text):
    caught_up()
    for _ in range(200):
        page = urllib.request.build_opener(urllib.request.ProxyHandler({})).open(outbox, timeout=5).read().decode("utf-8")
        if htmllib.unescape(page).count(text) >= n:
            return
        idle()
    fail("fewer than %d texts with '%s' in the outbox" % (n, text))
noted_balance = None
def balance():
    # A login answers the customer's record as the server keeps it now.
    answer = json.loads(call("customer_login.action", phoneNum="13800000001", password=password))
    record = answer.get("customer", {})
    if "balance" not in record:
        fail("no balance in the customer record: %s" % answer)
    return float(record["balance"])
def balance_step(step):
    global noted_balance
    caught_up()
    if step == "balance-note":
        noted_balance = balance()
        return
    if noted_balance is None:
        fail("%s needs a 'balance-note' line first" % step)
    wanted = (lambda b: b < noted_balance) if step == "balance-below-note" else (lambda b: abs(b - noted_balance) < 0.005)
    for _ in range(200):
        if wanted(balance()):
            return
        idle()
    fail("%s: the balance is %s, noted %s" % (step, balance(), noted_balance))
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
    words = line.split(None, 2)
    if words and words[0] == "pay-online":
        if known is None:
            fail("pay-online needs a '# unpaid-baseline' line first")
        pay_online()
        continue
    if words and words[0] == "recharge-online":
        recharge_online(words[1].strip())
        continue
    if words and words[0] == "technician":
        technician_step(words[1], words[2].strip() if len(words) > 2 else "")
        continue
    if words and words[0] in ("balance-note", "balance-below-note", "balance-is-note"):
        balance_step(words[0])
        continue
    if words and words[0] == "outbox-count":
        outbox_count(int(words[1]), words[2].strip())
        continue
    if line.startswith("# unpaid-baseline"):
        known = unpaid()
    if words and words[0] == "shot" and len(words) > 1:
        # A shot left from an earlier run must not pass for this one.
        last_shot = words[1].strip()
        if os.path.exists(os.path.join(outdir, last_shot)):
            os.remove(os.path.join(outdir, last_shot))
    line = line.replace("{{demo-password}}", password)
    line = line.replace("{{technician-password}}", technician_password)
    line = line.replace("{{scenario-dir}}", os.environ.get("SCENARIO_DIR", "."))
    if "{{balance}}" in line:
        line = line.replace("{{balance}}", amount_text(balance()))
    if "{{unpaid-order}}" in line:
        if not known:
            fail("{{unpaid-order}} needs a '# unpaid-baseline' line first and an unpaid order then")
        line = line.replace("{{unpaid-order}}", str(max(known)))
    sys.stdout.write(re.sub(r"\{\{sms-code ([0-9]+)\}\}", code_for, line))
    sys.stdout.flush()
EOF
}
# A line "restart-app" ends one run of the app; the next part runs on the same storage.
parts=("$scenario")
if grep -q '^restart-app' "$scenario"; then
  python3 - "$scenario" "$work" <<'EOF'
import sys
source, work = sys.argv[1:3]
n = 1
part = open("%s/part%d.scenario" % (work, n), "w", encoding="utf-8")
for line in open(source, encoding="utf-8"):
    if line.strip() == "restart-app":
        part.close()
        n += 1
        part = open("%s/part%d.scenario" % (work, n), "w", encoding="utf-8")
        continue
    part.write(line)
part.close()
EOF
  parts=()
  for n in $(seq 1 "$(find "$work" -maxdepth 1 -name 'part*.scenario' | wc -l)"); do parts+=("$work/part$n.scenario"); done
fi
SCENARIO_DIR=$(dirname "$scenario")
export SCENARIO_DIR

status=0
for part in "${parts[@]}"; do
  script="$part"
  if grep -qE '\{\{(sms-code |demo-password|technician-password|unpaid-order|balance\}\}|scenario-dir)|^(pay-online|recharge-online|outbox-count|technician|balance-)' "$part"; then
    script="$work/script.fifo"
    rm -f "$script"
    mkfifo "$script"
    feed_script "$part" >"$script" &
    feeder_pid=$!
  fi
  (cd "$out" && "$app" --headless --size "$size" --server "http://127.0.0.1:$port" --storage "$work/storage" \
    --script "$script" ${app_args[@]+"${app_args[@]}"}) || status=$?
  if [ -n "$feeder_pid" ]; then
    # A script the app stopped reading early would hold its feeder forever.
    [ "$status" = 0 ] || kill "$feeder_pid" 2>/dev/null || true
    wait "$feeder_pid" 2>/dev/null || true
    feeder_pid=""
  fi
  [ "$status" = 0 ] || break
done
for shot in "$out"/*.png; do [ -e "$shot" ] && echo "screenshot: $shot"; done
exit "$status"
