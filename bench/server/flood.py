#!/usr/bin/env python3
"""Hostile-client floods against orvessa-server on loopback, with the figures they give.

  flood.py PATH/TO/orvessa-server [seconds] [settle-seconds]

Starts the server on a fresh demo database, then
  1. holds 200 slowloris connections (a header line every 5 s) and 100 idle keep-alive ones,
     and times normal requests on new connections meanwhile (median, p99, max);
  2. sends a 256 MiB chunked body and 3,000,000 header lines, and reads the server's peak
     resident memory (VmHWM) before and after each;
  3. three shapes of greedy clients, each for `seconds`, timing normal requests from another
     address meanwhile (median, max, failed) and sampling the server's resident memory (peak
     during the shape, and settle-seconds after its sockets closed):
     - 4,300 sockets from one address, each a POST head announcing 3 MiB and then a byte every 3 s;
     - 300 sockets of the demo customer's session that send 3 MiB - 1 byte to the head photo
       upload and stall;
     - 200 sockets with 4 KiB receive buffers reading a 2 MB picture 512 bytes every 3 s.
The attackers come from 127.0.0.3 and 127.0.0.4, the normal requests from 127.0.0.2.
"""
import json, os, re, resource, socket, statistics, subprocess, sys, tempfile, threading, time, urllib.parse

binary = sys.argv[1]
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 20
settle = float(sys.argv[3]) if len(sys.argv) > 3 else 60
PASSWORD = "flood-customer-1"
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))

def free_port():
    s = socket.socket(); s.bind(("127.0.0.1", 0)); port = s.getsockname()[1]; s.close(); return port

def peak_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        return int(re.search(r"VmHWM:\s+(\d+)", f.read()).group(1))

def rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        return int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1))

def connect(port, source, timeout=None, rcvbuf=0):
    s = socket.socket()
    if rcvbuf: s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, rcvbuf)
    s.bind((source, 0))
    s.settimeout(timeout)
    s.connect(("127.0.0.1", port))
    return s

def request(port, path="/massagist/city_findAll", source="127.0.0.2", cookie=None):
    s = connect(port, source, timeout=30)
    extra = "Cookie: %s\r\n" % cookie if cookie else ""
    s.sendall(("GET %s HTTP/1.1\r\nHost: x\r\n%sConnection: close\r\n\r\n" % (path, extra)).encode())
    data = b""
    while True:
        chunk = s.recv(65536)
        if not chunk: break
        data += chunk
    s.close()
    return data

work = tempfile.mkdtemp()
port = free_port()
server = subprocess.Popen([binary, "--listen", "127.0.0.1:%d" % port, "--db", work + "/flood.db", "--media",
                           work + "/media", "--password-cost", "minimum", "--log-level", "warn",
                           "--demo-customer-password", PASSWORD],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
    for _ in range(300):
        try:
            if b" 200 " in request(port, "/healthz"): break
        except OSError:
            time.sleep(0.1)

    stop = threading.Event()
    slow = []
    for i in range(200):
        s = connect(port, "127.0.0.3")
        s.sendall(b"GET /massagist/city_findAll HTTP/1.1\r\nHost: x\r\n")
        slow.append(s)
    idle = []
    for i in range(100):
        s = connect(port, "127.0.0.4")
        s.sendall(b"GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n")
        s.recv(4096)
        idle.append(s)
    def drip():
        n = 0
        while not stop.wait(5):
            n += 1
            for s in slow:
                try: s.sendall(b"X-Drip-%d: 1\r\n" % n)
                except OSError: pass
    threading.Thread(target=drip, daemon=True).start()
    times, failures, end = [], 0, time.time() + seconds
    while time.time() < end:
        t = time.perf_counter()
        try:
            ok = b'"message":"1"' in request(port)
        except OSError:
            ok = False
        if ok: times.append((time.perf_counter() - t) * 1000)
        else: failures += 1
        time.sleep(0.1)
    stop.set()
    times.sort()
    print("200 slowloris + 100 idle keep-alive, %d normal requests over %.0f s: median %.2f ms, p99 %.2f ms, "
          "max %.2f ms, %d failed" % (len(times), seconds, statistics.median(times), times[int(len(times) * 0.99) - 1],
                                      times[-1], failures))
    for s in slow + idle: s.close()

    def flood(name, head, piece, total):
        before = peak_kib(server.pid)
        s = connect(port, "127.0.0.3")
        sent = 0
        try:
            s.sendall(head)
            while sent < total:
                s.sendall(piece); sent += len(piece)
        except OSError:
            pass
        s.close()
        time.sleep(0.5)
        print("%s: cut off after %.1f MiB; server peak memory %d -> %d KiB" %
              (name, sent / 2**20, before, peak_kib(server.pid)))
    mib = b"x" * 2**20
    flood("256 MiB chunked body", b"POST /massagist/customer_uploadImg?id=1 HTTP/1.1\r\nHost: x\r\n"
          b"Transfer-Encoding: chunked\r\n\r\n", b"100000\r\n" + mib + b"\r\n", 256 * 2**20)
    lines = b"X-A: b\r\n" * 100000
    flood("3,000,000 header lines", b"GET /massagist/city_findAll HTTP/1.1\r\nHost: x\r\n", lines, 30 * len(lines))
    print("still serving:", b'"message":"1"' in request(port))

    # The greedy shapes.
    demo = open(work + "/flood.db.demo-accounts").read()
    phone = re.search(r"Demo customer:\s+phone (\d+)", demo).group(1)
    login = request(port, "/massagist/customer_login.action?phoneNum=%s&password=%s" % (phone, PASSWORD))
    cookie = re.search(rb"Set-Cookie: ([^;]+)", login).group(1).decode()
    customer = json.loads(login.split(b"\r\n\r\n", 1)[1])["customer"]["id"]
    os.makedirs(work + "/media/images/flood", exist_ok=True)
    with open(work + "/media/images/flood/big.jpg", "wb") as f: f.write(os.urandom(2000000))

    def shape(name, attack, seconds):
        """attack(stop) opens its sockets, keeps them going until stop is set, and returns them."""
        stop = threading.Event()
        peak = [rss_kib(server.pid)]
        start_rss = peak[0]
        def sample():
            while not stop.wait(0.2): peak[0] = max(peak[0], rss_kib(server.pid))
        threading.Thread(target=sample, daemon=True).start()
        held = []
        runner = threading.Thread(target=lambda: held.extend(attack(stop)), daemon=True)
        runner.start()
        time.sleep(min(5, seconds / 4))
        times, failures, end = [], 0, time.time() + seconds
        while time.time() < end:
            t = time.perf_counter()
            try: ok = b'"message":"1"' in request(port)
            except OSError: ok = False
            if ok: times.append((time.perf_counter() - t) * 1000)
            else: failures += 1
            time.sleep(0.25)
        stop.set()
        runner.join()
        for s in held:
            try: s.close()
            except OSError: pass
        time.sleep(settle)
        after = rss_kib(server.pid)
        times.sort()
        print("%s: normal requests median %s ms, max %s ms, %d of %d failed; server RSS %d MB -> peak %d MB, "
              "%d MB %.0f s after" % (name, "%.1f" % statistics.median(times) if times else "-",
                                      "%.0f" % times[-1] if times else "-", failures, len(times) + failures,
                                      start_rss / 1024, peak[0] / 1024, after / 1024, settle), flush=True)

    def trickle(stop):
        socks = []
        for i in range(4300):
            try:
                s = connect(port, "127.0.0.3")
                s.setblocking(False)
                s.send(b"POST /massagist/customer_uploadImg?id=1 HTTP/1.1\r\nHost: x\r\n"
                       b"Content-Length: 3145728\r\n\r\nx")
                socks.append(s)
            except OSError:
                pass
            if stop.is_set(): break
        while not stop.wait(3):
            for s in socks:
                try: s.send(b"x")
                except OSError: pass
        return socks

    def near_full(stop):
        socks = []
        head = ("POST /massagist/customer_uploadImg?id=%s HTTP/1.1\r\nHost: x\r\nCookie: %s\r\n"
                "Content-Length: 3145728\r\n\r\n" % (customer, cookie)).encode()
        body = b"x" * (3145728 - 1)
        for i in range(300):
            try:
                s = connect(port, "127.0.0.3" if i % 2 else "127.0.0.4", timeout=2)
                s.sendall(head + body)
                socks.append(s)
            except OSError:
                pass
            if stop.is_set(): break
        stop.wait()
        return socks

    def slow_readers(stop):
        socks = []
        for i in range(200):
            try:
                s = connect(port, "127.0.0.3", rcvbuf=4096)
                s.sendall(b"GET /massagist/images/flood/big.jpg HTTP/1.1\r\nHost: x\r\n\r\n")
                s.setblocking(False)
                socks.append(s)
            except OSError:
                pass
        while not stop.wait(3):
            for s in socks:
                try: s.recv(512)
                except OSError: pass
        return socks

    shape("4,300 trickling 3 MiB bodies from one address", trickle, seconds)
    shape("300 stalled 3 MiB - 1 bodies under a session", near_full, seconds)
    shape("200 slow readers of a 2 MB picture", slow_readers, seconds)
finally:
    server.terminate()
    server.wait()
    subprocess.run(["rm", "-rf", work])
