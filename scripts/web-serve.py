#!/usr/bin/env python3
"""Serves the browser build's folder on 127.0.0.1 for a developer's browser or the page's test.

    python3 scripts/web-serve.py DIR [--port N]     (scripts/web --serve runs it on build-web/)

Port 0 takes a free one. The first line on standard output is the address, once the server listens:
    web: serving DIR at http://127.0.0.1:PORT/
Every answer carries "Cache-Control: no-cache", so that a page rebuilt in place is fetched anew.
"""
import argparse
import functools
import http.server
import os
import sys

TYPES = {
    ".wasm": "application/wasm",  # what WebAssembly.instantiateStreaming insists on
    ".js": "text/javascript",
    ".mjs": "text/javascript",
    ".data": "application/octet-stream",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        sys.stderr.write("web: %s %s\n" % (self.address_string(), format % args))


def main():
    parser = argparse.ArgumentParser(description="serve the browser build on 127.0.0.1")
    parser.add_argument("dir")
    parser.add_argument("--port", type=int, default=8080, help="port to listen on (0: a free one)")
    args = parser.parse_args()
    if not 0 <= args.port <= 65535:
        parser.error("--port takes 0 to 65535")
    if not os.path.isfile(os.path.join(args.dir, "index.html")):
        print("web: %s has no index.html: build the page first (bash scripts/web)" % args.dir, file=sys.stderr)
        return 2
    handler = functools.partial(Handler, directory=args.dir)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    except OSError as error:
        print("web: cannot listen on 127.0.0.1:%d: %s" % (args.port, error.strerror), file=sys.stderr)
        return 1
    print("web: serving %s at http://127.0.0.1:%d/" % (args.dir, server.server_address[1]), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
