#!/usr/bin/env python3
"""A small HTTP server for the pack service's tests: serves a folder on 127.0.0.1 at a free port.

Prints "PORT <n>" on its first line, then serves until killed. Misbehaviours on request:
  --cut NAME    answer NAME with its full Content-Length, send half the body, then close the connection
  --slow NAME   send NAME in 1 KiB pieces with a pause after each, so a test can cancel mid-way
  --drip NAME   send NAME at 2 bytes a second, for ever if need be: a source that never quite stalls
"""
import argparse
import os
import sys
import time
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer

parser = argparse.ArgumentParser()
parser.add_argument("--root", required=True)
parser.add_argument("--cut", action="append", default=[])
parser.add_argument("--slow", action="append", default=[])
parser.add_argument("--drip", action="append", default=[])
args = parser.parse_args()
root = os.path.abspath(args.root)


class Handler(SimpleHTTPRequestHandler):
    def __init__(self, *a, **kw):
        super().__init__(*a, directory=root, **kw)

    def log_message(self, *a):
        pass

    def do_GET(self):
        rel = self.path.lstrip("/")
        if rel in args.drip:
            path = os.path.join(root, rel)
            with open(path, "rb") as f:
                body = f.read()
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            for i in range(0, len(body), 2):
                try:
                    self.wfile.write(body[i : i + 2])
                    self.wfile.flush()
                except (BrokenPipeError, ConnectionResetError):
                    return
                time.sleep(1)
            return
        if rel in args.cut or rel in args.slow:
            path = os.path.join(root, rel)
            with open(path, "rb") as f:
                body = f.read()
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if rel in args.cut:
                self.wfile.write(body[: len(body) // 2])
                self.wfile.flush()
                self.close_connection = True
                return
            for i in range(0, len(body), 1024):
                try:
                    self.wfile.write(body[i : i + 1024])
                    self.wfile.flush()
                except (BrokenPipeError, ConnectionResetError):
                    return
                time.sleep(0.02)
            return
        super().do_GET()


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print("PORT", server.server_address[1], flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
sys.exit(0)
