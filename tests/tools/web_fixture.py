#!/usr/bin/env python3
"""Loopback web fixture for the download tests and the demo: an HTTP server, an HTTPS server and a
forward proxy that asks for a login (407), all on free ports of 127.0.0.1.

  web_fixture.py start --root DIR --state FILE [--tls-dir DIR] [--proxy-user U --proxy-password P]
                       [--line-rate BYTES]
  web_fixture.py stop --state FILE
  web_fixture.py serve ...   (the same as start, in the foreground)

With --tls-dir the HTTPS server uses DIR/server.pem and DIR/server.key for "localhost", made
there with openssl (together with the test authority DIR/ca.pem and DIR/ca.der that signs them)
when they are missing. `start` returns once the servers listen and the state file (key=value lines: http_port, https_port,
proxy_port, proxy_user, proxy_password, root, pid) is written; the servers end on `stop`, when the
state file disappears, or after --lifetime seconds.

With --line-rate the bodies of all answers of both servers share one line of that many bytes a
second, as a user's downloads share the user's line (125000000 is a 1 Gbit/s line).

Files below the root are served at their relative path. Query words change the answer:
  status=N      answer with status N and a short body
  slow=B        send at most B bytes per second
  stall=N       send N bytes of the body, then nothing more (the connection stays open)
  truncate=N    announce the full length, send N bytes and close
  auth=U:P      answer 401 unless the request carries that basic login
Ranges ("bytes=N-" and "bytes=N-M") are answered with 206. In .xml and .txt files "{HTTP}" and
"{HTTPS}" become the addresses of the two servers. GET /_requests lists the requests seen so far, one
per line: method, path with query, Range header, whether it came through the proxy, status.
"""
import argparse
import base64
import subprocess
import http.server
import os
import select
import signal
import socket
import ssl
import sys
import threading
import time
import urllib.parse

STALL_LIMIT_SECONDS = 900
CHUNK = 256 * 1024
LINE_SLACK = 0.02
KEPT_FILE_SIZE = 4 << 20


class Line:
    """The line that every answer's body goes out on, in pieces of about 2 ms of the line: a piece
    is handed to the client once the line has carried it. As behind a server's send buffer, the
    line does not stand still while a sender is a little late with its next piece (up to
    LINE_SLACK seconds); a line left idle longer saves nothing up. A rate of 0 is no limit."""

    def __init__(self, rate):
        self.rate = rate
        self.lock = threading.Lock()
        self.free_at = time.monotonic()

    def send(self, write, data):
        if self.rate <= 0:
            write(data)
            return
        step = max(1, min(CHUNK, self.rate // 500))
        for start in range(0, len(data), step):
            piece = data[start:start + step]
            with self.lock:
                now = time.monotonic()
                begin = self.free_at if now < self.free_at + LINE_SLACK else now
                self.free_at = begin + len(piece) / self.rate
                carried = self.free_at
            pause = carried - time.monotonic()
            if pause > 0:
                time.sleep(pause)
            write(piece)


class Fixture:
    def __init__(self, args):
        self.root = os.path.abspath(args.root)
        self.state = os.path.abspath(args.state)
        self.proxy_user = args.proxy_user
        self.proxy_password = args.proxy_password
        self.lifetime = args.lifetime
        self.line = Line(args.line_rate)
        self.http_port = 0
        self.https_port = 0
        self.proxy_port = 0
        self.requests = []
        self.files = {}
        self.lock = threading.Lock()
        self.stopping = threading.Event()

    def read(self, path):
        """The file's bytes. A large file is kept while its time and size stay as they were, so
        that it is not read again for every answer (the time to its first byte would count
        against the client); file times move in steps of a few milliseconds, shorter than
        writing a large file takes, so a small file is always read afresh."""
        status = os.stat(path)
        stamp = (status.st_mtime_ns, status.st_size)
        with self.lock:
            kept = self.files.get(path)
        if kept and kept[0] == stamp:
            return kept[1]
        with open(path, "rb") as f:
            data = f.read()
        if len(data) >= KEPT_FILE_SIZE:
            with self.lock:
                self.files[path] = (stamp, data)
        return data

    def record(self, line):
        with self.lock:
            self.requests.append(line)
            if len(self.requests) > 20000:
                del self.requests[:10000]

    def addresses(self):
        return {b"{HTTP}": ("http://127.0.0.1:%d" % self.http_port).encode(),
                b"{HTTPS}": ("https://localhost:%d" % self.https_port).encode()}


class Quiet(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = False

    def handle_error(self, request, client_address):
        pass  # clients that hang up early are part of the tests


def make_origin_handler(fixture):
    class Origin(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"
        server_version = "KelvorWebFixture/1"
        # Headers and body go out in separate writes; with Nagle's rule the body would wait for
        # the client's delayed acknowledgement, some 40 ms a response.
        disable_nagle_algorithm = True

        def log_message(self, *args):
            pass

        def do_HEAD(self):
            self.answer(head=True)

        def do_GET(self):
            self.answer(head=False)

        def note(self, status):
            parsed = self.path
            via = "proxy" if self.headers.get("Via", "").find("web-fixture-proxy") >= 0 else "direct"
            fixture.record("%s\t%s\t%s\t%s\t%d" % (self.command, parsed, self.headers.get("Range", ""), via, status))

        def simple(self, status, text, extra=None, head=False):
            body = text.encode()
            self.note(status)
            self.send_response(status)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(body)))
            for key, value in (extra or {}).items():
                self.send_header(key, value)
            self.end_headers()
            if not head:
                self.wfile.write(body)

        def answer(self, head):
            url = urllib.parse.urlsplit(self.path)
            query = dict(urllib.parse.parse_qsl(url.query))
            if url.path == "/_requests":
                with fixture.lock:
                    text = "\n".join(fixture.requests) + "\n"
                return self.simple(200, text, head=head)
            if "auth" in query and not self.has_login("Authorization", query["auth"]):
                return self.simple(401, "login required", {"WWW-Authenticate": 'Basic realm="fixture"'}, head)
            if "status" in query:
                return self.simple(int(query["status"]), "status %s" % query["status"], head=head)
            data = self.load(urllib.parse.unquote(url.path))
            if data is None:
                return self.simple(404, "not found", head=head)
            self.send_body(data, query, head)

        def has_login(self, header, login):
            expected = "Basic " + base64.b64encode(login.encode()).decode()
            return self.headers.get(header, "") == expected

        def load(self, path):
            relative = os.path.normpath(path.lstrip("/"))
            if relative.startswith("..") or os.path.isabs(relative):
                return None
            full = os.path.join(fixture.root, relative)
            if not os.path.isfile(full):
                return None
            data = fixture.read(full)
            if full.endswith((".xml", ".txt")):
                for key, value in fixture.addresses().items():
                    data = data.replace(key, value)
            return data

        def byte_range(self, size):
            ranges = self.headers.get("Range", "")
            if not ranges.startswith("bytes="):
                return None
            first, _, last = ranges[6:].partition("-")
            try:
                start = int(first)
                end = int(last) if last else size - 1
            except ValueError:
                return None
            if start >= size or end < start:
                return None
            return start, min(end, size - 1)

        def send_body(self, data, query, head):
            size = len(data)
            part = self.byte_range(size)
            start, end = part if part else (0, size - 1)
            status = 206 if part else 200
            self.note(status)
            self.send_response(status)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(end - start + 1))
            self.send_header("Accept-Ranges", "bytes")
            if part:
                self.send_header("Content-Range", "bytes %d-%d/%d" % (start, end, size))
            self.end_headers()
            if head:
                return
            body = memoryview(data)[start:end + 1]
            limit = len(body)
            if "truncate" in query:
                limit = min(limit, int(query["truncate"]))
            if "stall" in query:
                limit = min(limit, int(query["stall"]))
            rate = int(query.get("slow", "0"))
            self.write_paced(body[:limit], rate)
            # A complete answer is not held: its connection may be pooled and reused for another
            # request, which would then wait for nothing.
            if "stall" in query and limit < len(body):
                self.hold()
            elif "truncate" in query:
                self.close_connection = True

        def write_paced(self, body, rate):
            sent = 0
            began = time.monotonic()
            while sent < len(body):
                step = CHUNK if rate <= 0 else max(1, min(CHUNK, rate // 10))
                fixture.line.send(self.wfile.write, body[sent:sent + step])
                sent += step
                if rate > 0:
                    due = began + sent / rate
                    pause = due - time.monotonic()
                    if pause > 0:
                        time.sleep(pause)
            self.wfile.flush()

        def hold(self):
            # Keeps the connection open without sending until the client hangs up or sends
            # anything more (a client that pooled the connection and reuses it for another
            # request must not wait for an answer that never comes).
            self.close_connection = True
            deadline = time.monotonic() + STALL_LIMIT_SECONDS
            while time.monotonic() < deadline and not fixture.stopping.is_set():
                readable, _, _ = select.select([self.connection], [], [], 0.5)
                if readable:
                    try:
                        self.connection.recv(4096)
                    except OSError:
                        pass
                    return

    return Origin


def make_proxy_handler(fixture):
    class Proxy(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"
        server_version = "KelvorFixtureProxy/1"
        disable_nagle_algorithm = True

        def log_message(self, *args):
            pass

        def authorised(self):
            expected = "Basic " + base64.b64encode(
                ("%s:%s" % (fixture.proxy_user, fixture.proxy_password)).encode()).decode()
            if self.headers.get("Proxy-Authorization", "") == expected:
                return True
            fixture.record("%s\t%s\t\tproxy-refused\t407" % (self.command, self.path))
            body = b"proxy login required"
            self.send_response(407)
            self.send_header("Proxy-Authenticate", 'Basic realm="fixture proxy"')
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return False

        @staticmethod
        def loopback(host):
            return host in ("127.0.0.1", "localhost")

        def do_CONNECT(self):
            if not self.authorised():
                return
            host, _, port = self.path.rpartition(":")
            if not self.loopback(host):
                self.send_error(403)
                return
            try:
                upstream = socket.create_connection(("127.0.0.1", int(port)), timeout=10)
            except OSError:
                self.send_error(502)
                return
            self.send_response(200, "Connection established")
            self.end_headers()
            self.relay(self.connection, upstream)
            self.close_connection = True

        def relay(self, a, b):
            sockets = [a, b]
            try:
                while not fixture.stopping.is_set():
                    readable, _, _ = select.select(sockets, [], [], 1.0)
                    for s in readable:
                        data = s.recv(CHUNK)
                        if not data:
                            return
                        (b if s is a else a).sendall(data)
            except OSError:
                return
            finally:
                b.close()

        def forward(self):
            if not self.authorised():
                return
            url = urllib.parse.urlsplit(self.path)
            if url.scheme != "http" or not self.loopback(url.hostname or ""):
                self.send_error(403)
                return
            try:
                upstream = socket.create_connection(("127.0.0.1", url.port or 80), timeout=30)
            except OSError:
                self.send_error(502)
                return
            target = url.path + ("?" + url.query if url.query else "")
            lines = ["%s %s HTTP/1.1" % (self.command, target)]
            for key, value in self.headers.items():
                if key.lower() not in ("proxy-authorization", "proxy-connection", "connection"):
                    lines.append("%s: %s" % (key, value))
            lines += ["Via: 1.1 web-fixture-proxy", "Connection: close", "", ""]
            upstream.sendall("\r\n".join(lines).encode())
            upstream.settimeout(None)
            self.relay(self.connection, upstream)
            self.close_connection = True

        do_GET = forward
        do_HEAD = forward

    return Proxy


def make_tls_files(folder):
    """A test authority and a server certificate for localhost signed by it, made once per folder."""
    os.makedirs(folder, exist_ok=True)
    names = {n: os.path.join(folder, n) for n in
             ("ca.key", "ca.pem", "ca.der", "server.key", "server.csr", "server.pem", "ext.cnf")}
    if all(os.path.exists(names[n]) for n in ("ca.der", "server.pem", "server.key")):
        return names["server.pem"], names["server.key"]
    with open(names["ext.cnf"], "w") as f:
        f.write("[req]\ndistinguished_name=dn\n[dn]\n"
                "[ca]\nbasicConstraints=critical,CA:true\nkeyUsage=critical,keyCertSign,cRLSign\n"
                "subjectKeyIdentifier=hash\n"
                "[server]\nbasicConstraints=critical,CA:false\nkeyUsage=critical,digitalSignature,keyEncipherment\n"
                "extendedKeyUsage=serverAuth\nsubjectAltName=DNS:localhost\n")
    quiet = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL, "check": True}
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "30",
                    "-keyout", names["ca.key"], "-out", names["ca.pem"], "-subj", "/CN=Kelvor Web Fixture Authority",
                    "-config", names["ext.cnf"], "-extensions", "ca"], **quiet)
    subprocess.run(["openssl", "x509", "-in", names["ca.pem"], "-outform", "DER", "-out", names["ca.der"]], **quiet)
    subprocess.run(["openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", names["server.key"],
                    "-out", names["server.csr"], "-subj", "/CN=localhost", "-config", names["ext.cnf"]], **quiet)
    subprocess.run(["openssl", "x509", "-req", "-in", names["server.csr"], "-CA", names["ca.pem"],
                    "-CAkey", names["ca.key"], "-CAcreateserial", "-days", "30", "-out", names["server.pem"],
                    "-extfile", names["ext.cnf"], "-extensions", "server"], **quiet)
    return names["server.pem"], names["server.key"]


def serve(server):
    thread = threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.2}, daemon=True)
    thread.start()
    return thread


def write_state(fixture):
    lines = ["http_port=%d" % fixture.http_port,
             "https_port=%d" % fixture.https_port,
             "proxy_port=%d" % fixture.proxy_port,
             "proxy_user=%s" % fixture.proxy_user,
             "proxy_password=%s" % fixture.proxy_password,
             "root=%s" % fixture.root,
             "pid=%d" % os.getpid()]
    temp = fixture.state + ".tmp"
    with open(temp, "w") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(temp, fixture.state)


def run(args):
    fixture = Fixture(args)
    os.makedirs(fixture.root, exist_ok=True)
    servers = []
    origin = Quiet(("127.0.0.1", 0), make_origin_handler(fixture))
    fixture.http_port = origin.server_address[1]
    servers.append(origin)
    if args.tls_dir:
        cert, key = make_tls_files(args.tls_dir)
        secure = Quiet(("127.0.0.1", 0), make_origin_handler(fixture))
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        # The handshake runs in the request's thread, so a silent client cannot hold up the others.
        secure.socket = context.wrap_socket(secure.socket, server_side=True, do_handshake_on_connect=False)
        fixture.https_port = secure.server_address[1]
        servers.append(secure)
    proxy = Quiet(("127.0.0.1", 0), make_proxy_handler(fixture))
    fixture.proxy_port = proxy.server_address[1]
    servers.append(proxy)
    for server in servers:
        serve(server)
    write_state(fixture)
    signal.signal(signal.SIGTERM, lambda *_: fixture.stopping.set())
    deadline = time.monotonic() + fixture.lifetime
    while not fixture.stopping.is_set() and time.monotonic() < deadline and os.path.exists(fixture.state):
        fixture.stopping.wait(1.0)
    fixture.stopping.set()
    for server in servers:
        server.shutdown()
    if os.path.exists(fixture.state):
        os.remove(fixture.state)


def read_state(path):
    values = {}
    with open(path) as f:
        for line in f:
            key, _, value = line.strip().partition("=")
            values[key] = value
    return values


def start(args):
    if os.path.exists(args.state):
        os.remove(args.state)
    pid = os.fork()
    if pid == 0:
        os.setsid()
        null = os.open(os.devnull, os.O_RDWR)
        for fd in (0, 1, 2):
            os.dup2(null, fd)
        try:
            run(args)
        finally:
            os._exit(0)
    for _ in range(200):
        if os.path.exists(args.state):
            print("web fixture: http %(http_port)s https %(https_port)s proxy %(proxy_port)s" % read_state(args.state))
            return 0
        time.sleep(0.05)
    print("web fixture: did not start", file=sys.stderr)
    return 1


def stop(args):
    if not os.path.exists(args.state):
        return 0
    pid = int(read_state(args.state).get("pid", "0"))
    os.remove(args.state)
    for _ in range(100):
        try:
            os.kill(pid, 0)
        except OSError:
            return 0
        time.sleep(0.05)
    try:
        os.kill(pid, signal.SIGTERM)
    except OSError:
        pass
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("command", choices=["start", "stop", "serve"])
    parser.add_argument("--root", default=".")
    parser.add_argument("--state", required=True)
    parser.add_argument("--tls-dir")
    parser.add_argument("--proxy-user", default="kvproxy")
    parser.add_argument("--proxy-password", default="loopback-only")
    parser.add_argument("--lifetime", type=int, default=4 * 3600)
    parser.add_argument("--line-rate", type=int, default=0)
    args = parser.parse_args()
    if args.command == "stop":
        return stop(args)
    if args.command == "start":
        return start(args)
    run(args)
    return 0


if __name__ == "__main__":
    sys.exit(main())
