#!/usr/bin/env python3
"""A scripted update server on 127.0.0.1 for the update check's tests.

The first part of the path names the answer; every request's path and query
is appended to LOG. Prints the port it listens on, then serves until killed;
with CERT and KEY it speaks HTTPS with that certificate.
    update_server.py LOG [CERT KEY]
"""
import http.server
import socketserver
import ssl
import sys
import time

LOG = sys.argv[1]
NEWER = b"VERSION=9.0\nINFOURL=https://example.org/news\n"


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, code, body, headers=()):
        self.send_response(code)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        with open(LOG, "a") as log:
            log.write(self.path + "\n")
        case = self.path.split("/")[1]
        rest = self.path[len(case) + 1:]
        if case == "newer":
            self.answer(200, NEWER)
        elif case == "equal":
            self.answer(200, b"VERSION=0.1.0\nINFOURL=https://example.org/news\n")
        elif case == "markup":
            self.answer(200, b"VERSION=<b>9</b>\nINFOURL=https://example.org/news\n")
        elif case == "huge":
            self.answer(200, NEWER + b"x" * (10 << 20))
        elif case == "error500":
            self.answer(500, NEWER)
        elif case == "missing":
            self.answer(404, b"not here")
        elif case == "redirect":
            self.answer(302, b"", [("Location", "/newer" + rest)])
        elif case == "loop":
            self.answer(302, b"", [("Location", "/loop" + rest)])
        elif case == "tofile":
            self.answer(302, b"", [("Location", "file:///etc/passwd")])
        elif case == "hang":
            time.sleep(60)
        elif case == "trickle":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            for _ in range(1000):
                self.wfile.write(b"x")
                self.wfile.flush()
                time.sleep(1)
        else:
            self.answer(400, b"unknown case")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


server = Server(("127.0.0.1", 0), Handler)
if len(sys.argv) == 4:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[2], sys.argv[3])
    server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
