"""Serves the browser build on 127.0.0.1 with the headers the page needs.

    python3 serve.py SITE_FOLDER [PORT]

Threads in the page need SharedArrayBuffer, which browsers give only to a cross-origin isolated
page (Cross-Origin-Opener-Policy and Cross-Origin-Embedder-Policy). Files are served gzip
compressed when the browser takes it, as a web host would, so the transfer sizes are real.
"""
import functools
import gzip
import http.server
import os
import sys

COMPRESSIBLE = {".js", ".wasm", ".data", ".html", ".webmanifest", ".svg", ".json"}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".webmanifest": "application/manifest+json",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
    }
    compressed = {}

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cross-Origin-Resource-Policy", "same-origin")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        extension = os.path.splitext(path)[1]
        wants_gzip = "gzip" in self.headers.get("Accept-Encoding", "")
        if not (wants_gzip and extension in COMPRESSIBLE and os.path.isfile(path)):
            return super().send_head()
        stamp = os.path.getmtime(path)
        cached = self.compressed.get(path)
        if cached is None or cached[0] != stamp:
            with open(path, "rb") as source:
                cached = (stamp, gzip.compress(source.read(), 6))
            self.compressed[path] = cached
        body = cached[1]
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        return _Body(body)

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        if os.environ.get("STARHOP_SERVE_QUIET") != "1":
            super().log_message(format, *args)


class _Body:
    """A response body send_head hands to copyfile, like an open file."""

    def __init__(self, data):
        self.data = data

    def read(self, size=-1):
        chunk, self.data = (self.data, b"") if size < 0 else (self.data[:size], self.data[size:])
        return chunk

    def close(self):
        self.data = b""


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: serve.py SITE_FOLDER [PORT]")
    site = sys.argv[1]
    if not os.path.isfile(os.path.join(site, "index.html")):
        sys.exit(f"serve.py: {site} holds no index.html: build it first with scripts/web.sh")
    try:
        port = int(sys.argv[2]) if len(sys.argv) > 2 else 8080
        if not 0 <= port <= 65535:
            raise ValueError
    except ValueError:
        sys.exit(f"serve.py: port \"{sys.argv[2]}\" is not a number from 0 to 65535")
    handler = functools.partial(Handler, directory=site)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        print(f"Starhop on http://127.0.0.1:{server.server_address[1]}/ (Ctrl+C stops)", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
