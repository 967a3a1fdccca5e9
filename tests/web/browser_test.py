"""The reader in a real browser: headless chromium through chromedriver loads
the page from a local server.

- The tour runs from the address on the virtual clock
  (?ZELTO_BACKEND=headless&ZELTO_SCRIPT=tour.script, and the sound setup
  with ?args=-S); its shots, downloaded from the page, are the bytes the
  native headless reader writes.
- The page's own host with real WebDriver input: the canvas shows what the
  native reader shows at each step; a quick click on a label opens its
  list, Esc goes back, a quick click on a row opens the article, S offers
  the saved text, which downloads as the bytes the native reader writes;
  the browser plays the music.

Every wait is for something the page shows (a frame, a file, the end of the
run), never a fixed time.

Usage: browser_test.py SITE_DIR NATIVE_ZELTO ISSUE_FILE TOUR_SCRIPT
Chromium and chromedriver come from PATH, or ZELTO_CHROMIUM and
ZELTO_CHROMEDRIVER.
"""
import base64
import functools
import hashlib
import http.server
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

SITE, NATIVE, ISSUE, TOUR = (os.path.abspath(a) for a in sys.argv[1:5]) if len(sys.argv) >= 5 else (None,) * 4
# Generous: a loaded machine runs the tour slower, never differently.
RUN_TIMEOUT = 600
FRAME_TIMEOUT = 120

# The native run of the input test's steps: the same moves, clicks and keys
# the browser gets, a shot where the browser test compares the canvas.
INPUT_SCRIPT = """\
wait 10
key Space
wait 300
shot menu.png
move 300 255
wait 3
shot corners.png
click left
wait 60
shot opened.png
move 300 180
wait 5
shot list.png
key Esc
wait 60
shot back.png
move 300 255
wait 3
shot corners2.png
click left
wait 60
shot opened2.png
move 300 180
wait 5
shot list2.png
click left
wait 60
shot article.png
key s
wait 30
"""
# In the page a played-out script hands the input to the user, as in the
# window: the scripts played there end the run themselves. After the setup
# the reader starts.
SETUP_SCRIPT = "wait 700\nshot setup.png\nkey Esc\nwait 100\nclose\n"
TOUR_SHOTS = ["logo", "menu", "list", "article", "music", "picture", "ansi"]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def png_pixels(path):
    """The RGB bytes of an 8-bit RGB or RGBA PNG as libpng writes them, and
    its size."""
    data = read(path)
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and interlace == 0, path
    step = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = row[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind == 1:
                row[i] = (row[i] + left) & 255
            elif kind == 2:
                row[i] = (row[i] + up) & 255
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(row) if step == 3 else bytes(b for i, b in enumerate(row) if i % 4 != 3))
        previous = row
    return b"".join(rows), width, height


def run_native(workdir, script_text, *args):
    """Plays a script against the native headless reader in its own folder."""
    os.makedirs(workdir)
    shutil.copy(ISSUE, os.path.join(workdir, "zelto#3.dat"))
    with open(os.path.join(workdir, "input.script"), "w") as f:
        f.write(script_text)
    env = dict(os.environ, ZELTO_BACKEND="headless", ZELTO_SCRIPT="input.script", ZELTO_MAX_FRAMES="20000",
               ASAN_OPTIONS="detect_leaks=0")
    with open(os.path.join(workdir, "console.txt"), "wb") as console:
        subprocess.run([NATIVE, *args], cwd=workdir, env=env, check=True, stdout=console)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".js": "text/javascript"}

    def log_message(self, format, *args):
        pass


def find_program(setting, *names):
    if os.environ.get(setting):
        return os.environ[setting]
    for name in names:
        found = shutil.which(name)
        if found:
            return found
    raise unittest.SkipTest("no %s on PATH (or %s)" % (names[0], setting))


class BrowserTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="zelto-web-")
        cls.addClassCleanup(shutil.rmtree, cls.scratch, ignore_errors=True)
        # The site and the test's own scripts, served from one folder.
        cls.served = os.path.join(cls.scratch, "site")
        shutil.copytree(SITE, cls.served)
        with open(os.path.join(cls.served, "setup.script"), "w") as f:
            f.write(SETUP_SCRIPT)
        handler = functools.partial(QuietHandler, directory=cls.served)
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.addClassCleanup(cls.server.shutdown)
        cls.base = "http://127.0.0.1:%d/" % cls.server.server_address[1]

        cls.native = os.path.join(cls.scratch, "native")
        with open(TOUR) as f:
            run_native(os.path.join(cls.native, "tour"), f.read())
        run_native(os.path.join(cls.native, "setup"), SETUP_SCRIPT, "-S")
        run_native(os.path.join(cls.native, "input"), INPUT_SCRIPT)


    # Each test has a browser of its own: nothing one leaves in the page's
    # storage reaches the other.
    def setUp(self):
        options = webdriver.ChromeOptions()
        options.binary_location = find_program("ZELTO_CHROMIUM", "chromium", "chromium-browser", "google-chrome")
        for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--autoplay-policy=no-user-gesture-required", "--window-size=1600,1000",
                     "--user-data-dir=" + tempfile.mkdtemp(dir=self.scratch)]:
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        service = Service(find_program("ZELTO_CHROMEDRIVER", "chromedriver"))
        self.driver = webdriver.Chrome(service=service, options=options)
        self.addCleanup(self.driver.quit)

    def open_page(self, query, downloads):
        os.makedirs(downloads, exist_ok=True)
        self.driver.execute_cdp_cmd("Page.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
        self.driver.get(self.base + "index.html" + query)

    def wait_for(self, condition, timeout, what):
        try:
            return WebDriverWait(self.driver, timeout, poll_frequency=0.1).until(lambda d: condition())
        except Exception:
            self.fail("waited in vain for " + what)

    def wait_for_exit(self):
        self.wait_for(lambda: self.driver.execute_script("return document.body.dataset.exitCode"), RUN_TIMEOUT,
                      "the end of the run")

    def download(self, name, downloads):
        """Clicks the page's link for a file and waits for its download."""
        link = self.wait_for(lambda: self.link(name), FRAME_TIMEOUT, "the page to offer " + name)
        link.click()
        path = os.path.join(downloads, name)
        self.wait_for(lambda: os.path.exists(path) and not any(n.endswith(".crdownload") for n in os.listdir(downloads)),
                      FRAME_TIMEOUT, "the download of " + name)
        return path

    def link(self, name):
        for link in self.driver.find_elements(By.CSS_SELECTOR, "#files a"):
            if link.get_attribute("data-name") == name:
                return link
        return None

    def canvas_digest(self):
        return self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const canvas = document.getElementById('screen');
            const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
            const rgb = new Uint8Array(rgba.length / 4 * 3);
            for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {
              rgb[j] = rgba[i]; rgb[j + 1] = rgba[i + 1]; rgb[j + 2] = rgba[i + 2];
            }
            crypto.subtle.digest('SHA-256', rgb).then((d) => done(canvas.width + 'x' + canvas.height + ' ' +
              Array.from(new Uint8Array(d), (b) => b.toString(16).padStart(2, '0')).join('')));""")

    def wait_for_screen(self, shot):
        rgb, width, height = png_pixels(shot)
        expected = "%dx%d %s" % (width, height, hashlib.sha256(rgb).hexdigest())
        try:
            self.wait_for(lambda: self.canvas_digest() == expected, FRAME_TIMEOUT,
                          "the canvas to show " + os.path.basename(shot))
        except AssertionError:
            self.keep_canvas(os.path.basename(shot))
            raise

    def keep_canvas(self, name):
        """ZELTO_WEB_KEEP=DIR: what the canvas showed instead, as PNG."""
        keep = os.environ.get("ZELTO_WEB_KEEP")
        if not keep:
            return
        os.makedirs(keep, exist_ok=True)
        url = self.driver.execute_script("return document.getElementById('screen').toDataURL('image/png')")
        with open(os.path.join(keep, "shown-instead-of-" + name), "wb") as f:
            f.write(base64.b64decode(url.split(",", 1)[1]))

    def test_tour_shots_are_the_native_ones(self):
        downloads = os.path.join(self.scratch, "tour")
        # On the virtual clock, as natively: a script played against the
        # real clock lands its input where the program happens to be, which
        # a loaded machine moves.
        self.open_page("?ZELTO_BACKEND=headless&ZELTO_SCRIPT=tour.script&ZELTO_MAX_FRAMES=20000", downloads)
        self.wait_for_exit()
        # What the run left in its directory is offered, and nothing else:
        # none of the pictures and modules it extracted for a moment.
        offered = {link.get_attribute("data-name") for link in self.driver.find_elements(By.CSS_SELECTOR, "#files a")}
        self.assertEqual(offered, {shot + ".png" for shot in TOUR_SHOTS})
        for shot in TOUR_SHOTS:
            with self.subTest(shot=shot):
                path = self.download(shot + ".png", downloads)
                self.assertEqual(read(path), read(os.path.join(self.native, "tour", shot + ".png")),
                                 shot + ".png differs")
        # The exit screen in the console panel, in its colours.
        panel = self.driver.find_element(By.ID, "console")
        with open(os.path.join(self.native, "tour", "console.txt"), encoding="utf-8") as f:
            last_line = [line for line in f.read().replace("\r", "").split("\n") if line.strip()][-1]
        self.assertIn(last_line.strip(), panel.text)
        self.assertTrue(panel.find_elements(By.CSS_SELECTOR, "span[style*=color]"))
        downloads = os.path.join(self.scratch, "setup")
        self.open_page("?ZELTO_BACKEND=headless&args=-S&ZELTO_SCRIPT=setup.script&ZELTO_MAX_FRAMES=20000", downloads)
        self.wait_for_exit()
        path = self.download("setup.png", downloads)
        self.assertEqual(read(path), read(os.path.join(self.native, "setup", "setup.png")))

    def test_webdriver_input(self):
        downloads = os.path.join(self.scratch, "input")
        native = os.path.join(self.native, "input")
        self.open_page("?ZELTO_WINDOW_SCALE=1", downloads)
        self.wait_for(lambda: self.driver.execute_script("return Number(document.body.dataset.presents || 0)") > 0,
                      FRAME_TIMEOUT, "the first frame")
        canvas = self.driver.find_element(By.ID, "screen")
        # Offsets from the canvas's centre; at scale 1 a CSS pixel is a
        # screen pixel.
        def at(x, y):
            return ActionChains(self.driver, duration=0).move_to_element_with_offset(canvas, x - 320, y - 240)

        ActionChains(self.driver).send_keys(Keys.SPACE).perform()
        self.wait_for_screen(os.path.join(native, "menu.png"))
        # The menu acts on the label lit under the pointer: the pointer goes
        # there first, then one quick click (press and release in one go)
        # opens the list.
        at(300, 255).perform()
        self.wait_for_screen(os.path.join(native, "corners.png"))
        at(300, 255).click().perform()
        self.wait_for_screen(os.path.join(native, "opened.png"))
        at(300, 180).perform()
        self.wait_for_screen(os.path.join(native, "list.png"))
        ActionChains(self.driver).send_keys(Keys.ESCAPE).perform()
        self.wait_for_screen(os.path.join(native, "back.png"))
        # Again, and a quick click on a row opens the article.
        at(300, 255).perform()
        self.wait_for_screen(os.path.join(native, "corners2.png"))
        at(300, 255).click().perform()
        self.wait_for_screen(os.path.join(native, "opened2.png"))
        at(300, 180).perform()
        self.wait_for_screen(os.path.join(native, "list2.png"))
        at(300, 180).click().perform()
        self.wait_for_screen(os.path.join(native, "article.png"))
        ActionChains(self.driver).send_keys("s").perform()
        path = self.download("c--.txt", downloads)
        self.assertEqual(read(path), read(os.path.join(native, "c--.txt")))
        # Ctrl+F5 belongs to the page's host, which writes what it shows.
        ActionChains(self.driver).key_down(Keys.CONTROL).send_keys(Keys.F5).key_up(Keys.CONTROL).perform()
        path = self.download("zelto0001.png", downloads)
        self.assertEqual(png_pixels(path), png_pixels(os.path.join(native, "article.png")))
        # The music plays from the logo on: the browser takes its samples.
        self.wait_for(lambda: self.driver.execute_script("return Number(document.body.dataset.audioFrames || 0)") > 0,
                      FRAME_TIMEOUT, "the browser to play the music")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[5:], verbosity=2)
