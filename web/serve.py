#!/usr/bin/env python3
"""Serves the browser build on localhost: web/serve.py SITE [PORT] [--packs DIR].

A small static server of our own: only files inside SITE (and the voice packs under /packs/ from DIR) are
served, nothing is listed, and it listens on the loopback address only. The service worker needs the page from
a secure origin, which localhost is.
"""
import http.server
import os
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".wasm": "application/wasm",
    ".json": "application/json", ".webmanifest": "application/manifest+json", ".png": "image/png",
    ".data": "application/octet-stream", ".ogg": "audio/ogg", ".ttf": "font/ttf", ".otf": "font/otf",
}


def make_handler(site, packs):
    class Handler(http.server.BaseHTTPRequestHandler):
        server_version = "crayonzoo-serve"

        def resolve(self):
            path = urllib.parse.urlsplit(self.path).path
            parts = [p for p in urllib.parse.unquote(path).split("/") if p]
            if any(p in (".", "..") or "\\" in p or "\0" in p for p in parts):
                return None
            root = site
            if parts[:1] == ["packs"] and packs:
                root, parts = packs, parts[1:]
            if not parts:
                parts = ["index.html"]
            full = os.path.realpath(os.path.join(root, *parts))
            if not full.startswith(os.path.realpath(root) + os.sep) or not os.path.isfile(full):
                return None
            return full

        def send_file(self, head_only):
            full = self.resolve()
            if not full:
                self.send_error(404)
                return
            with open(full, "rb") as f:
                body = f.read()
            self.send_response(200)
            self.send_header("Content-Type", TYPES.get(os.path.splitext(full)[1], "application/octet-stream"))
            self.send_header("Content-Length", str(len(body)))
            # The service worker keeps the app; the page itself and the worker are always asked for afresh.
            self.send_header("Cache-Control", "no-cache")
            self.end_headers()
            if not head_only:
                self.wfile.write(body)

        def do_GET(self):
            self.send_file(False)

        def do_HEAD(self):
            self.send_file(True)

        def log_message(self, fmt, *args):
            sys.stderr.write("serve: " + (fmt % args) + "\n")

    return Handler


def main():
    args = sys.argv[1:]
    packs = None
    if "--packs" in args:
        i = args.index("--packs")
        packs = os.path.realpath(args[i + 1])
        del args[i:i + 2]
    site = os.path.realpath(args[0])
    port = int(args[1]) if len(args) > 1 else 8080
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), make_handler(site, packs))
    print(f"serve: Crayon Zoo on http://localhost:{port}/ (Ctrl+C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
