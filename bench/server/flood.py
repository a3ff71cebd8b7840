#!/usr/bin/env python3
"""Hostile-client floods against orvessa-server on loopback, with the figures they give.

  flood.py PATH/TO/orvessa-server [seconds]

Starts the server on a fresh demo database, then
  1. holds 200 slowloris connections (a header line every 5 s) and 100 idle keep-alive ones,
     and times normal requests on new connections meanwhile (median, p99, max);
  2. sends a 256 MiB chunked body and 3,000,000 header lines, and reads the server's peak
     resident memory (VmHWM) before and after each.
"""
import os, re, socket, statistics, subprocess, sys, tempfile, threading, time

binary = sys.argv[1]
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 20

def free_port():
    s = socket.socket(); s.bind(("127.0.0.1", 0)); port = s.getsockname()[1]; s.close(); return port

def peak_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        return int(re.search(r"VmHWM:\s+(\d+)", f.read()).group(1))

def request(port, path="/massagist/city_findAll"):
    s = socket.create_connection(("127.0.0.1", port), timeout=30)
    s.sendall(("GET %s HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n" % path).encode())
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
                           work + "/media", "--password-cost", "minimum", "--log-level", "warn"],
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
        s = socket.create_connection(("127.0.0.1", port))
        s.sendall(b"GET /massagist/city_findAll HTTP/1.1\r\nHost: x\r\n")
        slow.append(s)
    idle = []
    for i in range(100):
        s = socket.create_connection(("127.0.0.1", port))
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
        s = socket.create_connection(("127.0.0.1", port))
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
finally:
    server.terminate()
    server.wait()
    subprocess.run(["rm", "-rf", work])
