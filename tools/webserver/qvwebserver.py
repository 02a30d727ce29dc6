#!/usr/bin/python3
"""The test web server on loopback: Python's own HTTPS server on two ports from BASE up.

  BASE+0  HTTPS with the test authority's certificate for 127.0.0.1 and localhost
  BASE+1  HTTPS with a self-signed certificate no authority vouches for

Every POST is filed in DIR as N.body (its body, exactly as received) with N.post beside it (a
JSON file: its path, Content-Type and port; written last) and answered "Thank you: report N
received."; a POST to a path ending in "/empty" is answered with an empty body.

A GET of "/files/NAME" answers the file DIR/files/NAME as it stands (the tests write what it
serves: version files, setups); "?cut=N" sends the whole file's Content-Length but only its
first N bytes and then closes the connection (a download broken off). Any other request gets 404.

  qvwebserver.py --base PORT --dir DIR --cert DIR_OF_CERTIFICATES
"""
import argparse
import json
import os
import signal
import ssl
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--base", type=int, required=True)
    ap.add_argument("--dir", required=True)
    ap.add_argument("--cert", required=True)
    a = ap.parse_args()
    os.makedirs(a.dir, exist_ok=True)
    lock = threading.Lock()

    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, fmt, *args):
            pass

        def answer(self, code, text):
            body = text.encode()
            self.send_response(code)
            self.send_header("Content-Type", "text/plain; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            path, _, query = self.path.partition("?")
            name = path[len("/files/"):] if path.startswith("/files/") else ""
            if not name or "/" in name or "\\" in name or name.startswith("."):
                self.answer(404, "not here")
                return
            try:
                with open(os.path.join(a.dir, "files", name), "rb") as f:
                    data = f.read()
            except OSError:
                self.answer(404, "not here")
                return
            cut = None
            for part in query.split("&"):
                if part.startswith("cut="):
                    cut = int(part[4:])
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(len(data)))
            if cut is not None:
                self.send_header("Connection", "close")
                self.close_connection = True
            self.end_headers()
            self.wfile.write(data if cut is None else data[:cut])
            self.wfile.flush()

        def do_POST(self):
            n = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(n) if n > 0 else b""
            with lock:
                k = len([f for f in os.listdir(a.dir) if f.endswith(".post")]) + 1
                rec = {"path": self.path, "contentType": self.headers.get("Content-Type", ""),
                       "port": self.server.server_address[1]}
                with open(os.path.join(a.dir, "%d.body" % k), "wb") as f:
                    f.write(body)
                tmp = os.path.join(a.dir, "%d.tmp" % k)
                with open(tmp, "w") as f:
                    json.dump(rec, f)
                os.replace(tmp, os.path.join(a.dir, "%d.post" % k))
            self.answer(200, "" if self.path.endswith("/empty") else "Thank you: report %d received." % k)

    servers = []
    for i, name in enumerate(["server", "selfsigned"]):
        ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        ctx.load_cert_chain(os.path.join(a.cert, name + ".pem"), os.path.join(a.cert, name + ".key"))
        httpd = ThreadingHTTPServer(("127.0.0.1", a.base + i), Handler)
        httpd.socket = ctx.wrap_socket(httpd.socket, server_side=True)
        httpd.daemon_threads = True
        threading.Thread(target=httpd.serve_forever, daemon=True).start()
        servers.append(httpd)
    with open(os.path.join(a.dir, "ready"), "w") as f:
        f.write("ready\n")
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    stop.wait()
    for s in servers:
        s.shutdown()


if __name__ == "__main__":
    main()
