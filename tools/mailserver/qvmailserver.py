#!/usr/bin/python3
"""The test mail server on loopback: Debian's aiosmtpd on five ports from BASE up.

  BASE+0  plain: no TLS at all, and AUTH offered in the clear (a careless server, so a test can
          prove that the client never sends a password over it)
  BASE+1  STARTTLS offered, AUTH only after it
  BASE+2  implicit TLS (SMTPS), AUTH
  BASE+3  implicit TLS with a self-signed certificate no authority vouches for
  BASE+4  implicit TLS with a certificate of the test authority for another host name

Every accepted message is filed in DIR as N.eml with N.json beside it (envelope, the login that
authenticated, whether the connection was encrypted); every AUTH attempt is one line of
DIR/auth.log (port, login, whether encrypted: never the password). The one account is USER with
the password in the environment variable QV_SMTP_PSWD.

  qvmailserver.py --base PORT --dir DIR --cert DIR_OF_CERTIFICATES --user NAME
"""
import argparse
import json
import os
import signal
import ssl
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--base", type=int, required=True)
    ap.add_argument("--dir", required=True)
    ap.add_argument("--cert", required=True)
    ap.add_argument("--user", required=True)
    a = ap.parse_args()
    password = os.environ.get("QV_SMTP_PSWD", "").encode()
    os.makedirs(a.dir, exist_ok=True)
    lock = threading.Lock()

    def tls(name):
        ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        ctx.load_cert_chain(os.path.join(a.cert, name + ".pem"), os.path.join(a.cert, name + ".key"))
        return ctx

    def encrypted(server):
        # STARTTLS and implicit TLS alike: the transport carries an SSL object.
        return server.transport is not None and server.transport.get_extra_info("ssl_object") is not None

    def next_number():
        n = 0
        for f in os.listdir(a.dir):
            if f.endswith(".eml") and f[:-4].isdigit():
                n = max(n, int(f[:-4]))
        return n + 1

    class Handler:
        def __init__(self, port):
            self.port = port

        async def handle_DATA(self, server, session, envelope):
            with lock:
                n = next_number()
                base = os.path.join(a.dir, str(n))
                with open(base + ".eml.tmp", "wb") as f:
                    f.write(envelope.original_content or envelope.content)
                meta = {"port": self.port, "mail_from": envelope.mail_from, "rcpt_tos": envelope.rcpt_tos,
                        "login": (session.auth_data.login.decode() if isinstance(session.auth_data, LoginPassword)
                                  else None),
                        "tls": encrypted(server)}
                with open(base + ".json", "w") as f:
                    json.dump(meta, f)
                os.replace(base + ".eml.tmp", base + ".eml")
            return "250 OK"

    def authenticator(port):
        def check(server, session, envelope, mechanism, auth_data):
            ok = isinstance(auth_data, LoginPassword) and auth_data.login == a.user.encode() and \
                auth_data.password == password
            login = auth_data.login.decode(errors="replace") if isinstance(auth_data, LoginPassword) else "?"
            with lock:
                with open(os.path.join(a.dir, "auth.log"), "a") as f:
                    f.write(f"{port} {login} {'tls' if encrypted(server) else 'clear'} "
                            f"{'ok' if ok else 'refused'}\n")
            return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)
        return check

    # aiosmtpd knows only STARTTLS as encryption: on the implicit-TLS ports it would hide AUTH.
    common = dict(hostname="127.0.0.1", data_size_limit=64 * 1024 * 1024)
    servers = [
        Controller(Handler(a.base), port=a.base, auth_require_tls=False,
                   authenticator=authenticator(a.base), **common),
        Controller(Handler(a.base + 1), port=a.base + 1, tls_context=tls("server"),
                   authenticator=authenticator(a.base + 1), **common),
        Controller(Handler(a.base + 2), port=a.base + 2, auth_require_tls=False, ssl_context=tls("server"),
                   authenticator=authenticator(a.base + 2), **common),
        Controller(Handler(a.base + 3), port=a.base + 3, auth_require_tls=False, ssl_context=tls("selfsigned"),
                   authenticator=authenticator(a.base + 3), **common),
        Controller(Handler(a.base + 4), port=a.base + 4, auth_require_tls=False, ssl_context=tls("wrongname"),
                   authenticator=authenticator(a.base + 4), **common),
    ]
    for s in servers:
        s.start()
    with open(os.path.join(a.dir, "ready"), "w") as f:
        f.write(str(os.getpid()))
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    stop.wait()
    for s in servers:
        s.stop()


if __name__ == "__main__":
    main()
