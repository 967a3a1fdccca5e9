"""A static server for the browser build on the loopback address: the
WebAssembly type browsers insist on, gzip for whoever accepts it (the
program, the page and the issue come to about half their size), and no
caching, so a rebuilt program is what the next load gets.
Usage: serve_site.py SITE_DIR PORT"""
import functools
import gzip
import http.server
import io
import os
import sys
import threading

# What is worth compressing: text, the program, the issue. Pictures and
# archives are compressed already.
COMPRESSED_TYPES = {".html", ".js", ".css", ".wasm", ".dat", ".script", ".json", ".webmanifest", ".svg", ".txt"}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".script": "text/plain",
                      ".webmanifest": "application/manifest+json"}
    # Each file compressed once for as long as it stays the same.
    compressed = {}
    compressed_lock = threading.Lock()

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def accepts_gzip(self):
        return any(part.split(";")[0].strip() == "gzip"
                   for part in self.headers.get("Accept-Encoding", "").split(","))

    def gzipped(self, path):
        stat = os.stat(path)
        key = (path, stat.st_mtime_ns, stat.st_size)
        with self.compressed_lock:
            body = self.compressed.get(key)
            if body is None:
                with open(path, "rb") as f:
                    body = gzip.compress(f.read(), compresslevel=9, mtime=0)
                self.compressed[key] = body
        return body

    def send_head(self):
        path = self.translate_path(self.path)
        if (os.path.isfile(path) and os.path.splitext(path)[1].lower() in COMPRESSED_TYPES
                and self.accepts_gzip()):
            body = self.gzipped(path)
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Vary", "Accept-Encoding")
            self.end_headers()
            return io.BytesIO(body)
        return super().send_head()

    def log_message(self, format, *args):
        pass


def main():
    site, port = sys.argv[1], int(sys.argv[2])
    handler = functools.partial(Handler, directory=site)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        server.serve_forever()


if __name__ == "__main__":
    main()
