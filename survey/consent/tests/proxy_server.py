#!/usr/bin/env python3
"""Loopback HTTP proxy that demands authentication for every request.

Answers each request (CONNECT or plain) with 407 and appends its request line and its
Proxy-Authorization header (or "-") to DIR/requests; writes its port to DIR/port; ends when
DIR/stop appears or DIR goes away, or after ten minutes.
"""
import argparse
import os
import socket
import sys
import threading
import time


def serve(conn, folder):
    with conn:
        conn.settimeout(5)
        data = b""
        try:
            while b"\r\n\r\n" not in data:
                chunk = conn.recv(4096)
                if not chunk:
                    return
                data += chunk
        except OSError:
            return
        lines = data.split(b"\r\n")
        auth = b"-"
        for line in lines[1:]:
            if line.lower().startswith(b"proxy-authorization:"):
                auth = line.split(b":", 1)[1].strip()
        with open(os.path.join(folder, "requests"), "ab") as log:
            log.write(lines[0] + b" " + auth + b"\n")
        conn.sendall(b"HTTP/1.1 407 Proxy Authentication Required\r\n"
                     b"Proxy-Authenticate: Basic realm=\"test\"\r\n"
                     b"Content-Length: 0\r\nConnection: close\r\n\r\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    folder = parser.parse_args().dir
    devnull = os.open(os.devnull, os.O_RDWR)
    for fd in (0, 1, 2):
        os.dup2(devnull, fd)
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    listener.settimeout(0.2)
    with open(os.path.join(folder, "port.tmp"), "w") as f:
        f.write(str(listener.getsockname()[1]))
    os.replace(os.path.join(folder, "port.tmp"), os.path.join(folder, "port"))
    deadline = time.time() + 600
    while (os.path.isdir(folder) and not os.path.exists(os.path.join(folder, "stop"))
           and time.time() < deadline):
        try:
            conn, _ = listener.accept()
        except socket.timeout:
            continue
        threading.Thread(target=serve, args=(conn, folder), daemon=True).start()
    return 0


if __name__ == "__main__":
    sys.exit(main())
