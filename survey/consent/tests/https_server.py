#!/usr/bin/env python3
"""Loopback HTTPS server for the privacy-policy document tests.

Makes a throwaway certificate authority and a server certificate for "localhost" with
openssl, writes the CA (DER) to DIR/ca.der and the listening port to DIR/port, then serves
every GET from control files that the test rewrites between requests:
  DIR/status  HTTP status (default 200)
  DIR/body    response body (bytes, default empty)
  DIR/stall   when present: accept the request and never answer
Each request path is appended to DIR/requests. The server ends when DIR/stop appears or DIR
goes away, or after ten minutes at the latest.
"""
import argparse
import http.server
import os
import ssl
import subprocess
import sys
import threading
import time


def quiet_stdio():
    # The test program's pipes must not stay open through this process.
    devnull = os.open(os.devnull, os.O_RDWR)
    for fd in (0, 1, 2):
        os.dup2(devnull, fd)


def make_certificates(folder):
    def run(*args):
        subprocess.run(["openssl", *args], check=True, cwd=folder,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    run("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-keyout", "ca.key",
        "-out", "ca.pem", "-subj", "/CN=Brivane Test Root", "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
        "-subj", "/CN=localhost")
    with open(os.path.join(folder, "server.ext"), "w") as ext:
        ext.write("subjectAltName=DNS:localhost\nextendedKeyUsage=serverAuth\n")
    run("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
        "-out", "server.pem", "-days", "2", "-extfile", "server.ext")
    run("x509", "-in", "ca.pem", "-outform", "DER", "-out", "ca.der")


def read_control(folder, name, default):
    try:
        with open(os.path.join(folder, name), "rb") as f:
            return f.read()
    except OSError:
        return default


class Handler(http.server.BaseHTTPRequestHandler):
    folder = "."
    stop = threading.Event()

    def log_message(self, *args):
        pass

    def do_GET(self):
        with open(os.path.join(self.folder, "requests"), "a") as log:
            log.write(self.path + "\n")
        if os.path.exists(os.path.join(self.folder, "stall")):
            self.stop.wait(60)
            return
        status = int(read_control(self.folder, "status", b"200").strip() or b"200")
        body = read_control(self.folder, "body", b"")
        self.send_response(status)
        self.send_header("Content-Type", "text/xml")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        # In pieces, so the client reads the document in more than one call.
        for start in range(0, len(body), 3000):
            self.wfile.write(body[start:start + 3000])
            self.wfile.flush()
            time.sleep(0.02)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    args = parser.parse_args()
    quiet_stdio()
    folder = args.dir
    make_certificates(folder)
    Handler.folder = folder
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(folder, "server.pem"), os.path.join(folder, "server.key"))
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    with open(os.path.join(folder, "port.tmp"), "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(os.path.join(folder, "port.tmp"), os.path.join(folder, "port"))
    deadline = time.time() + 600
    while (os.path.isdir(folder) and not os.path.exists(os.path.join(folder, "stop"))
           and time.time() < deadline):
        time.sleep(0.2)
    Handler.stop.set()
    server.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main())
