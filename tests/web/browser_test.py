"""The reader in a real browser: headless chromium through chromedriver loads
the page from a local server.

- The tour runs from the address on the virtual clock
  (?ZELTO_HOST=headless&ZELTO_SCRIPT=tour.script, and the sound setup
  with ?args=-S); its shots, downloaded from the page, are the bytes the
  native headless reader writes.
- The page's own host with real WebDriver input: the canvas shows what the
  native reader shows at each step; a quick click on a label opens its
  list, Esc goes back, a quick click on a row opens the article, S offers
  the saved text, which downloads as the bytes the native reader writes;
  the browser plays the music.

- Full screen: Alt+Enter and the page's button show the stage full screen,
  the picture placed in it 4:3 or at whole multiples, scaled nearest; Alt+Enter
  leaves again.
- Issue files of the user's: one chosen with the file picker and one dropped
  on the page each start a new run on that file; a broken one ends its run
  with the reader's error in the console panel, and the page goes on.
- The PC speaker: the bell of a text-mode text sounds the speaker's tone and
  stops it.
- The sound setup through real keys: the settings file it writes is kept in
  the browser's storage, and the next visit plays at the rate chosen.
- Touch, through chromium's touch emulation: the first tap starts the sound
  and leaves the logo, a first tap on a label opens it, a long press and a
  tap of two fingers go back.
- The page's keyboard: the stage has the keys from the start and after a
  click; Tab leaves it for the page's controls (the file picker among
  them), and keys pressed there never reach the program.

Every wait is for something the page shows (a frame, a file, the end of the
run), never a fixed time.

Usage: browser_test.py SITE_DIR NATIVE_ZELTO ISSUE_FILE TOUR_SCRIPT MKISSUE MANIFEST ASSETS_DIR
(the demo issue's manifest and the folder of its generated sources, from
which the test builds its own issue).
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
import urllib.request
import zlib

# The site is served as scripts/serve-web.sh serves it.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import serve_site  # noqa: E402

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

ARG_COUNT = 7
SITE, NATIVE, ISSUE, TOUR, MKISSUE, MANIFEST, ASSETS = (
    (os.path.abspath(a) for a in sys.argv[1:ARG_COUNT + 1]) if len(sys.argv) > ARG_COUNT else (None,) * ARG_COUNT)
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
# Taps and clicks that open an article, turn its page and go back with the
# right button: played by the page's real-time host, the music on, they give
# the shots a headless run gives.
TAPS_SHOTS = ["menu", "article", "page2", "back"]
TAPS_SCRIPT = """\
wait 200
key Space
wait 200
shot menu.png
move 320 150
wait 8
click left
wait 150
move 600 300
wait 10
shot article.png
key Right
wait 120
shot page2.png
click right
wait 150
shot back.png
wait 20
close
"""
TOUR_SHOTS = ["logo", "menu", "list", "article", "music", "picture", "ansi"]
# The setup answered key by key: Sound Blaster Pro, port 220h, IRQ 5, DMA 1,
# 11025 Hz, a rate the reader never takes without its settings file.
SETUP_KEYS = [("card", "1"), ("port", "2"), ("irq", "2"), ("dma", "2"), ("rate", "2")]
SETUP_RATE = 11025
SETUP_KEYS_SCRIPT = "wait 700\n" + "".join("shot %s.png\nkey %s\nwait 300\n" % step for step in SETUP_KEYS) + "close\n"
# The test's own issue, the demo's with two changes: the menu's picture as
# the logo, so that a run on it shows from its first screen; and a bell in
# place of the first byte the members' text-mode screen shows.
VARIANT_LOGO_FROM = "face.gif"
VARIANT_BELL_IN = "grpinfo1.ans"
BELL_HERTZ = 2000
# The reader's run-time error for a data file it cannot read.
BROKEN_EXIT_CODE = 100
# On the variant, with a shot wherever the browser test waits: the logo,
# then through the menu to the members' screen (other stuff, group
# information, members).
VARIANT_STEPS = [("menu", None), ("other", (300, 285)), ("other_open", "click"), ("group", (300, 180)),
                 ("group_open", "click"), ("members", (300, 170)), ("ansi", "click")]


# The text layer's walk on the demo issue: the menu, "other stuff", its
# first row (the letters), back, then group information and its members'
# text-mode screen; a shot wherever the browser waits for a lit label or row.
TEXT_SCRIPT = """\
wait 10
key Space
wait 300
move 300 285
wait 3
shot other.png
click left
wait 160
move 300 160
wait 5
shot letters_row.png
click left
wait 160
key Esc
wait 160
move 300 180
wait 5
shot group_row.png
click left
wait 160
move 300 170
wait 5
shot members_row.png
click left
wait 160
"""
MENU_LABELS = ["editorial", "scene newz", "interviews", "articles", "corners", "other stuff"]
# The window sizes the layout must hold: two desktop windows (the second with
# a browser's toolbars taking its height) and a phone.
LAYOUTS = [(1280, 800, False), (1280, 657, False), (390, 844, True)]


def shown_line(line, most=73):
    """An article's line as its page shows it: at most 73 characters, where
    the colour codes @1..@8 take no room, and without them."""
    shown, count, i = "", 0, 0
    while i < len(line):
        if line[i] == "@" and i + 1 < len(line) and line[i + 1] in "12345678":
            i += 2
            continue
        if count == most:
            break
        shown += line[i]
        count += 1
        i += 1
    return shown.rstrip(" ")


def steps_script(steps):
    """A native script of the steps: a pointer move to (x, y) or a click,
    then a shot of what it leads to."""
    lines = []
    for name, step in steps:
        lines += ["move %d %d" % step, "wait 5"] if isinstance(step, tuple) else ["click left", "wait 160"]
        lines.append("shot %s.png" % name)
    return "\n".join(lines) + "\n"


# The native run of the touch test's gestures: a tap is a move and a click
# at once, a long press or a tap of two fingers the right button.
TOUCH_SCRIPT = """\
wait 130
move 100 60
wait 3
click left
wait 300
shot menu.png
move 300 255
wait 3
click left
wait 60
shot opened.png
click right
wait 60
shot back.png
click left
wait 60
shot opened2.png
click right
wait 60
shot back2.png
click left
wait 60
shot opened3.png
click left
wait 60
shot article.png
"""


VARIANT_SCRIPT = "wait 130\nshot logo.png\nwait 10\nkey Space\nwait 300\nshot menu.png\n" + steps_script(
    VARIANT_STEPS[1:])


def sound_after_gesture(test):
    """Marks a test whose browser starts sound only after a gesture, as
    browsers do by default."""
    test.sound_after_gesture = True
    return test


def read(path):
    with open(path, "rb") as f:
        return f.read()


def png_pixels(path):
    """The RGB bytes of an 8-bit palette, RGB or RGBA PNG as libpng writes
    them, and its size."""
    data = read(path)
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, header, palette = 8, b"", None, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 3, 6) and interlace == 0, path
    step = {2: 3, 3: 1, 6: 4}[colour]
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
        if colour == 3:
            rows.append(b"".join(palette[3 * i:3 * i + 3] for i in row))
        else:
            rows.append(bytes(row) if step == 3 else bytes(b for i, b in enumerate(row) if i % 4 != 3))
        previous = row
    return b"".join(rows), width, height


def run_native(workdir, script_text, *args, issue=None, code=0, place=None):
    """Plays a script against the native headless reader in its own folder
    (from the place given, if one is); it must end with the exit code
    given."""
    os.makedirs(workdir)
    shutil.copy(issue or ISSUE, os.path.join(workdir, "zelto#3.dat"))
    with open(os.path.join(workdir, "input.script"), "w") as f:
        f.write(script_text)
    env = dict(os.environ, ZELTO_HOST="headless", ZELTO_SCRIPT="input.script", ZELTO_MAX_FRAMES="20000",
               ASAN_OPTIONS="detect_leaks=0")
    if place:
        env["ZELTO_PLACE"] = place
    with open(os.path.join(workdir, "console.txt"), "wb") as console:
        ended = subprocess.run([NATIVE, *args], cwd=workdir, env=env, stdout=console).returncode
    assert ended == code, "the native reader in %s ended with %d" % (workdir, ended)


def first_shown_byte(ansi):
    """Where the first character an ANSI text shows stands: past the escape
    sequences (ESC [ parameters, then a letter) and the blanks before it."""
    i = 0
    while i < len(ansi):
        if ansi[i] == 0x1B and i + 1 < len(ansi) and ansi[i + 1] == ord("["):
            i += 2
            while i < len(ansi) and not (0x40 <= ansi[i] <= 0x7E):
                i += 1
        elif ansi[i] > 0x20:
            return i
        i += 1
    raise AssertionError("the ANSI text shows no character")


def build_variant(workdir):
    """The variant issue, built by mkissue from the demo's sources."""
    assets = os.path.join(workdir, "assets")
    shutil.copytree(ASSETS, assets, ignore=shutil.ignore_patterns("CMakeFiles", "Makefile", "*.cmake"))
    shutil.copy(os.path.join(assets, VARIANT_LOGO_FROM), os.path.join(assets, "zltlogo.gif"))
    path = os.path.join(assets, VARIANT_BELL_IN)
    text = bytearray(read(path))
    text[first_shown_byte(text)] = 0x07
    with open(path, "wb") as f:
        f.write(text)
    issue = os.path.join(workdir, "zelto#3.dat")
    subprocess.run([MKISSUE, "build", MANIFEST, "--assets", assets, "-o", issue], check=True, stdout=subprocess.DEVNULL)
    return issue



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
        with open(os.path.join(cls.served, "taps.script"), "w") as f:
            f.write(TAPS_SCRIPT)
        # The page again in variant/, where the demo issue is the variant.
        cls.variant = build_variant(os.path.join(cls.scratch, "variant"))
        shutil.copytree(SITE, os.path.join(cls.served, "variant"))
        shutil.copy(cls.variant, os.path.join(cls.served, "variant", "zelto3.dat"))
        handler = functools.partial(serve_site.Handler, directory=cls.served)
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.addClassCleanup(cls.server.shutdown)
        cls.base = "http://127.0.0.1:%d/" % cls.server.server_address[1]

        cls.native = os.path.join(cls.scratch, "native")
        with open(TOUR) as f:
            run_native(os.path.join(cls.native, "tour"), f.read())
        run_native(os.path.join(cls.native, "setup"), SETUP_SCRIPT, "-S")
        run_native(os.path.join(cls.native, "taps"), TAPS_SCRIPT)
        run_native(os.path.join(cls.native, "input"), INPUT_SCRIPT)
        run_native(os.path.join(cls.native, "touch"), TOUCH_SCRIPT)
        run_native(os.path.join(cls.native, "variant"), VARIANT_SCRIPT, issue=cls.variant)
        run_native(os.path.join(cls.native, "setup_keys"), SETUP_KEYS_SCRIPT, "-S")
        run_native(os.path.join(cls.native, "text"), TEXT_SCRIPT)
        # Opened at a place: what a link shows, and the list the article's
        # right button leads back to.
        run_native(os.path.join(cls.native, "link2"), "shot page.png\nclose\n", place="corners/c--/2")
        run_native(os.path.join(cls.native, "link3"), "shot page.png\nclick right\nreach corners\nwait 60\n"
                   "shot list.png\nclose\n", place="corners/c--/3")
        # The issue's pieces as mkissue exports them: the text-mode screens'
        # characters among them.
        cls.exported = os.path.join(cls.scratch, "exported")
        subprocess.run([MKISSUE, "export", ISSUE, "-o", cls.exported], check=True, stdout=subprocess.DEVNULL)
        # An issue cut short, to a quarter (its first half holds all that the
        # logo and the menu read): the reader stops with its run-time error.
        cls.broken = os.path.join(cls.scratch, "broken.dat")
        with open(cls.broken, "wb") as f:
            f.write(read(ISSUE)[:os.path.getsize(ISSUE) // 4])
        run_native(os.path.join(cls.native, "broken"), "wait 200\n", issue=cls.broken, code=BROKEN_EXIT_CODE)

    # Each test has a browser of its own: nothing one leaves in the page's
    # storage reaches the other. Its sound plays without a gesture, unless
    # the test is marked as one that starts it with a gesture.
    def setUp(self):
        options = webdriver.ChromeOptions()
        options.binary_location = find_program("ZELTO_CHROMIUM", "chromium", "chromium-browser", "google-chrome")
        if not getattr(getattr(self, self._testMethodName), "sound_after_gesture", False):
            options.add_argument("--autoplay-policy=no-user-gesture-required")
        for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--window-size=1600,1000",
                     # A screen large enough for full screen at twice 640x480.
                     "--screen-info={1600x1200}",
                     "--user-data-dir=" + tempfile.mkdtemp(dir=self.scratch)]:
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        service = Service(find_program("ZELTO_CHROMEDRIVER", "chromedriver"))
        self.driver = webdriver.Chrome(service=service, options=options)
        self.addCleanup(self.driver.quit)

    def open_page(self, query, downloads, page="index.html"):
        os.makedirs(downloads, exist_ok=True)
        self.driver.execute_cdp_cmd("Page.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
        self.driver.get(self.base + page + query)

    def body_data(self, name):
        return self.driver.execute_script("return document.body.dataset[arguments[0]]", name)

    def wait_for_first_frame(self):
        self.wait_for(lambda: int(self.body_data("presents") or 0) > 0, FRAME_TIMEOUT, "the first frame")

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

    def text_layer(self):
        """The text layer's place, heading and lines."""
        return self.driver.execute_script("""
            return [document.body.dataset.place, document.getElementById('text-heading').textContent,
                    document.getElementById('text-lines').textContent.split('\\n')];""")

    def wait_for_text(self, place, lines, what):
        self.wait_for_place(lambda shown: shown == place and self.text_layer()[2] == lines, "the text layer to show " + what)

    def wait_for_place(self, wanted, what):
        """Waits for the text layer's place (a string, or a test of it); the
        text layer as it stands when it never comes."""
        test = wanted if callable(wanted) else lambda place: place == wanted
        try:
            self.wait_for(lambda: test(self.text_layer()[0]), FRAME_TIMEOUT, what)
        except AssertionError:
            raise AssertionError("waited in vain for %s; the text layer shows %r" % (what, self.text_layer()))

    def test_text_layer(self):
        native = os.path.join(self.native, "text")
        self.open_page("?ZELTO_WINDOW_SCALE=1&ZELTO_SOUND=none", os.path.join(self.scratch, "text"))
        self.wait_for_first_frame()
        # The canvas is named, the status is a live region.
        self.assertTrue(self.driver.find_element(By.ID, "screen").get_attribute("aria-label"))
        self.assertEqual(self.driver.find_element(By.ID, "status").get_attribute("role"), "status")
        canvas = self.driver.find_element(By.ID, "screen")

        def at(x, y):
            return ActionChains(self.driver, duration=0).move_to_element_with_offset(canvas, x - 320, y - 240)

        def open_at(x, y, lit):
            at(x, y).perform()
            self.wait_for_screen(os.path.join(native, lit))
            at(x, y).click().perform()

        ActionChains(self.driver).send_keys(Keys.SPACE).perform()
        self.wait_for_text("", MENU_LABELS, "the main menu's labels")
        open_at(300, 285, "other.png")
        self.wait_for_place("other-stuff", "the list of other stuff")
        open_at(300, 160, "letters_row.png")
        # The letters' first page: the lines of its source after the header
        # line, as the screen shows them.
        with open(os.path.join(os.path.dirname(MANIFEST), "texts", "letters.txt"), encoding="utf-8") as f:
            page = [shown_line(line) for line in f.read().split("\n")[1:14]]
        self.assertTrue(any(ord(c) > 127 for c in "".join(page)), "the page has characters beyond ASCII")
        self.wait_for_text("other-stuff/letters/1", page, "the letters' first page")
        # The browser's find reaches it, and copying it gives its lines.
        self.assertTrue(self.driver.execute_script("return window.find('postbag was heavy')"))
        copied = self.driver.execute_script("""
            const range = document.createRange();
            range.selectNodeContents(document.getElementById('text-lines'));
            getSelection().removeAllRanges();
            getSelection().addRange(range);
            return getSelection().toString();""")
        self.assertEqual(copied.split("\n"), page)
        # Nothing of it shows on the picture: the canvas is the native one.
        self.assertEqual(self.driver.execute_script(
            "return getComputedStyle(document.getElementById('text-layer')).color"), "rgba(0, 0, 0, 0)")
        # The button shows it as a panel, and hides it again.
        button = self.driver.find_element(By.ID, "show-text")
        button.click()
        self.assertEqual(button.get_attribute("aria-pressed"), "true")
        self.assertNotEqual(self.driver.execute_script(
            "return getComputedStyle(document.getElementById('text-layer')).color"), "rgba(0, 0, 0, 0)")
        self.assertIn("postbag was heavy", self.driver.find_element(By.ID, "text-layer").text)
        button.click()
        self.assertEqual(button.get_attribute("aria-pressed"), "false")
        # Back in the list, then down to the members' text-mode screen: its
        # characters as the screen shows them, 80 by 25.
        # The right button goes back, as it does in the window.
        self.driver.execute_script("getSelection().removeAllRanges()")
        ActionChains(self.driver).move_to_element(canvas).context_click().perform()
        self.wait_for_place("other-stuff", "the list again")
        open_at(300, 180, "group_row.png")
        self.wait_for_place("other-stuff/group-information", "the group information")
        open_at(300, 170, "members_row.png")
        with open(os.path.join(self.exported, "grpinfo1.txt"), encoding="utf-8") as f:
            screen = [line.rstrip(" ") for line in f.read().split("\n")[:25]]
        self.wait_for(lambda: self.text_layer()[2] == screen, FRAME_TIMEOUT, "the members' screen's characters")
        self.assertTrue(self.text_layer()[0].startswith("other-stuff/group-information/"))

    def address(self):
        return self.driver.execute_script("return location.hash")

    # A link to a place opens there; the address follows the reader, a page
    # turned replaces it, a screen opened adds to the history, and Back and
    # Forward lead the reader there; a place the issue lacks is said.
    def test_links(self):
        link2, link3 = os.path.join(self.native, "link2"), os.path.join(self.native, "link3")
        self.open_page("?ZELTO_WINDOW_SCALE=1#corners/c--/2", os.path.join(self.scratch, "links"))
        self.wait_for_place("corners/c--/2", "the linked page")
        self.wait_for_screen(os.path.join(link2, "page.png"))
        self.assertEqual(self.body_data("wayEnd"), "arrived")
        self.assertEqual(self.address(), "#corners/c--/2")
        # The music starts as it does without a link.
        self.wait_for(lambda: self.driver.execute_script("return Number(document.body.dataset.audioFrames || 0)") > 0,
                      FRAME_TIMEOUT, "the browser to play the music")
        entries = self.driver.execute_script("return history.length")
        canvas = self.driver.find_element(By.ID, "screen")
        # A page turned by hand: the address follows, in the same entry.
        ActionChains(self.driver).send_keys(Keys.ARROW_RIGHT).perform()
        self.wait_for_place("corners/c--/3", "the next page")
        self.wait_for(lambda: self.address() == "#corners/c--/3", FRAME_TIMEOUT, "the address of the next page")
        self.assertEqual(self.driver.execute_script("return history.length"), entries)
        # The right button leaves the article: a screen of its own.
        ActionChains(self.driver).move_to_element(canvas).context_click().perform()
        self.wait_for_place("corners", "the list")
        self.wait_for(lambda: self.address() == "#corners", FRAME_TIMEOUT, "the list's address")
        self.assertEqual(self.driver.execute_script("return history.length"), entries + 1)
        # Back goes back to the page, Forward to the list again.
        self.driver.back()
        self.wait_for_place("corners/c--/3", "the page again, after Back")
        self.wait_for_screen(os.path.join(link3, "page.png"))
        self.driver.forward()
        self.wait_for_place("corners", "the list again, after Forward")
        self.wait_for_screen(os.path.join(link3, "list.png"))
        # A place typed into the address that the issue does not have (the
        # C-- corner is no article): a word, and the main menu.
        self.driver.execute_script("location.hash = '#articles/c--/2'")
        self.wait_for(lambda: self.body_data("wayEnd") == "missing", FRAME_TIMEOUT, "the way to a missing place")
        self.wait_for_place("", "the main menu")
        self.assertIn('no "articles/c--/2"', self.status())
        self.assertEqual(self.address(), "")
        # Typed, a place that exists opens too; the link to it is copied.
        self.driver.execute_script("location.hash = '#other-stuff/letters/2'")
        self.wait_for_place("other-stuff/letters/2", "the letters' second page")
        self.assertEqual(self.address(), "#other-stuff/letters/2")
        self.driver.find_element(By.ID, "link").click()
        self.wait_for(lambda: self.body_data("linkCopied"), FRAME_TIMEOUT, "the link to be copied")
        self.assertTrue(self.body_data("linkCopied").endswith("#other-stuff/letters/2"))
        self.assertIn(self.body_data("linkCopied"), self.status())
        self.assertEqual(self.page_errors(), [])

    def test_tour_shots_are_the_native_ones(self):
        downloads = os.path.join(self.scratch, "tour")
        # On the virtual clock, as natively: a script played against the
        # real clock lands its input where the program happens to be, which
        # a loaded machine moves.
        self.open_page("?ZELTO_HOST=headless&ZELTO_SCRIPT=tour.script&ZELTO_MAX_FRAMES=20000", downloads)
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
        self.open_page("?ZELTO_HOST=headless&args=-S&ZELTO_SCRIPT=setup.script&ZELTO_MAX_FRAMES=20000", downloads)
        self.wait_for_exit()
        path = self.download("setup.png", downloads)
        self.assertEqual(read(path), read(os.path.join(self.native, "setup", "setup.png")))

    # A script in real time, in the page's own host with its music: every
    # command acts, and the shots are the native headless ones.
    def test_a_script_in_real_time_gives_the_native_shots(self):
        downloads = os.path.join(self.scratch, "taps")
        self.open_page("?ZELTO_SCRIPT=taps.script", downloads)
        self.wait_for_exit()
        for shot in TAPS_SHOTS:
            with self.subTest(shot=shot):
                path = self.download(shot + ".png", downloads)
                self.assertEqual(read(path), read(os.path.join(self.native, "taps", shot + ".png")),
                                 shot + ".png differs")

    # The main menu at rest holds the reader: without sound to feed, it
    # makes no more waits (and so runs no timer) until input comes, and
    # presents nothing; a move of the pointer wakes it, and it rests again.
    def test_a_resting_menu_sleeps_until_input(self):
        native = os.path.join(self.native, "input")
        self.open_page("?ZELTO_WINDOW_SCALE=1&ZELTO_SOUND=none", os.path.join(self.scratch, "rest"))
        self.wait_for_first_frame()
        canvas = self.driver.find_element(By.ID, "screen")
        ActionChains(self.driver).send_keys(Keys.SPACE).perform()
        self.wait_for_screen(os.path.join(native, "menu.png"))

        def resting():
            looks = []

            def unchanged():
                looks.append((self.body_data("waits"), self.body_data("presents")))
                return len(looks) >= 10 and len(set(looks[-10:])) == 1

            self.wait_for(unchanged, FRAME_TIMEOUT, "the menu to rest without a wait or a present")

        resting()
        waits = int(self.body_data("waits"))
        ActionChains(self.driver, duration=0).move_to_element_with_offset(canvas, 300 - 320, 255 - 240).perform()
        self.wait_for_screen(os.path.join(native, "corners.png"))
        self.assertGreater(int(self.body_data("waits")), waits)
        resting()

    def test_webdriver_input(self):
        downloads = os.path.join(self.scratch, "input")
        native = os.path.join(self.native, "input")
        self.open_page("?ZELTO_WINDOW_SCALE=1", downloads)
        self.wait_for_first_frame()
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

    # Ctrl+Alt+F5 (as the window takes it) records the stage and the music
    # with the browser's MediaRecorder until the key again, and the page
    # offers the WebM: a picture track and the music's sound track in it.
    def test_recording_key(self):
        downloads = os.path.join(self.scratch, "recording")
        native = os.path.join(self.native, "input")
        self.open_page("?ZELTO_WINDOW_SCALE=1", downloads)
        self.wait_for_first_frame()
        self.wait_for(lambda: self.driver.execute_script("return Number(document.body.dataset.audioFrames || 0)") > 0,
                      FRAME_TIMEOUT, "the browser to play the music")
        title = self.driver.title

        def record_key():
            ActionChains(self.driver).key_down(Keys.CONTROL).key_down(Keys.ALT).send_keys(Keys.F5) \
                .key_up(Keys.ALT).key_up(Keys.CONTROL).perform()

        record_key()
        self.wait_for(lambda: self.body_data("recording") == "zelto0001.webm", FRAME_TIMEOUT, "the recording to start")
        self.assertEqual(self.driver.title, title + " - recording zelto0001.webm")
        # What happens meanwhile is in it: the menu after the logo.
        ActionChains(self.driver).send_keys(Keys.SPACE).perform()
        self.wait_for_screen(os.path.join(native, "menu.png"))
        self.wait_for(lambda: int(self.body_data("recordedBytes") or 0) > 0, FRAME_TIMEOUT, "the recorder's first data")
        record_key()
        path = self.download("zelto0001.webm", downloads)
        self.assertIsNone(self.body_data("recording"))
        self.assertEqual(self.driver.title, title)
        webm = read(path)
        self.assertEqual(webm[:4], b"\x1a\x45\xdf\xa3", "no EBML header")
        self.assertIn(b"webm", webm[:64])
        self.assertTrue(b"V_VP9" in webm or b"V_VP8" in webm, "no VP8 or VP9 picture track")
        self.assertIn(b"A_OPUS", webm, "no sound track")
        self.assertIn(b"\x1f\x43\xb6\x75", webm, "no cluster of frames")
        # The screenshot key is still the screenshot key.
        ActionChains(self.driver).key_down(Keys.CONTROL).send_keys(Keys.F5).key_up(Keys.CONTROL).perform()
        self.wait_for(lambda: self.link("zelto0001.png"), FRAME_TIMEOUT, "the screenshot's link")
        self.assertIsNone(self.body_data("recording"))

    def active_element(self):
        return self.driver.execute_script("return document.activeElement.id")

    # The page's keyboard: the stage has the keys from the start, and Tab
    # leaves it for the page's controls. A key pressed while a control has
    # the focus never reaches the program: Esc there would end the run
    # before the input that comes after it in the browser's order acts.
    def test_keyboard_focus_and_tab(self):
        native = os.path.join(self.native, "input")
        self.open_page("?ZELTO_WINDOW_SCALE=1", os.path.join(self.scratch, "keyboard"))
        self.wait_for_screen(os.path.join(self.native, "tour", "logo.png"))
        self.assertEqual(self.active_element(), "stage")
        # A mouse: no row of keys.
        self.assertFalse(self.driver.find_element(By.ID, "keys").is_displayed())
        canvas = self.driver.find_element(By.ID, "screen")

        def at(x, y):
            return ActionChains(self.driver, duration=0).move_to_element_with_offset(canvas, x - 320, y - 240)

        def keys(*sequence):
            ActionChains(self.driver).send_keys(*sequence).perform()

        keys(Keys.SPACE)
        self.wait_for_screen(os.path.join(native, "menu.png"))
        # Back from the stage: the page's controls in turn (mute, volume, the
        # text panel, full screen), then the file picker.
        for control in ("mute", "volume", "link", "show-text", "fullscreen", "open"):
            ActionChains(self.driver).key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(Keys.SHIFT).perform()
            self.assertEqual(self.active_element(), control)
        keys(Keys.TAB)
        self.assertEqual(self.active_element(), "fullscreen")
        # Esc and Enter on the button are the page's: Enter presses it.
        keys(Keys.ESCAPE, Keys.RETURN)
        self.wait_for_placement(True, False, "full screen through Enter on the button")
        # Full screen shows the stage, which has the keys again.
        self.assertEqual(self.active_element(), "stage")
        ActionChains(self.driver).key_down(Keys.ALT).send_keys(Keys.RETURN).key_up(Keys.ALT).perform()
        self.wait_for_placement(False, False, "the page again")
        at(300, 255).perform()
        self.wait_for_screen(os.path.join(native, "corners.png"))
        self.assertIsNone(self.body_data("exitCode"), "a key pressed on the button reached the program")
        # Tab leaves the stage; a click on it takes the keys back.
        keys(Keys.TAB)
        self.assertNotEqual(self.active_element(), "stage")
        keys(Keys.ESCAPE)
        at(300, 255).click().perform()
        self.wait_for_screen(os.path.join(native, "opened.png"))
        self.assertEqual(self.active_element(), "stage")
        self.assertIsNone(self.body_data("exitCode"), "a key pressed off the stage reached the program")
        at(300, 180).perform()
        self.wait_for_screen(os.path.join(native, "list.png"))
        keys(Keys.ESCAPE)
        self.wait_for_screen(os.path.join(native, "back.png"))
        self.assertEqual(self.page_errors(), [])

    def touch_page(self, kind, *points):
        """Chromium's touch input, a finger at each point of the page."""
        fingers = [{"x": x, "y": y, "id": i} for i, (x, y) in enumerate(points)]
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": fingers})

    def touch(self, kind, *points):
        """Touch input at points of the program's screen (the stage at
        scale 1)."""
        left, top = self.driver.execute_script(
            "const r = document.getElementById('screen').getBoundingClientRect(); return [r.left, r.top];")
        self.touch_page(kind, *((left + x, top + y) for x, y in points))

    def tap(self, *points):
        self.touch("touchStart", *points)
        self.touch("touchEnd")

    def swipe(self, start, end):
        (x0, y0), (x1, y1) = start, end
        self.touch("touchStart", start)
        for step in range(1, 5):
            self.touch("touchMove", (x0 + (x1 - x0) * step // 4, y0 + (y1 - y0) * step // 4))
        self.touch("touchEnd")

    def tap_element(self, element):
        """A tap in the middle of an element of the page."""
        middle = self.driver.execute_script(
            "const r = arguments[0].getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];",
            element)
        self.touch_page("touchStart", middle)
        self.touch_page("touchEnd")

    @sound_after_gesture
    def test_touch(self):
        native = os.path.join(self.native, "touch")
        shot = lambda name: os.path.join(native, name + ".png")
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        self.open_page("?ZELTO_WINDOW_SCALE=1", os.path.join(self.scratch, "touch"))
        self.wait_for_screen(os.path.join(self.native, "tour", "logo.png"))
        # A finger is a coarse pointer: the row of keys shows.
        keys = self.driver.find_element(By.ID, "keys")
        self.assertTrue(keys.is_displayed())
        # The music is open and waits for a gesture; the first tap (which
        # leaves the logo) starts it: a finger's touch start is no gesture
        # in chromium, its end is.
        self.wait_for(lambda: self.body_data("audioState") == "suspended", FRAME_TIMEOUT, "the music to wait")
        self.tap((100, 60))
        self.wait_for(lambda: self.body_data("audioState") == "running", FRAME_TIMEOUT, "the tap to start the music")
        self.wait_for(lambda: int(self.body_data("audioFrames") or 0) > 0, FRAME_TIMEOUT, "the browser to play it")
        self.wait_for_screen(shot("menu"))
        # The first tap on a label, with the pointer elsewhere, opens it.
        self.tap((300, 255))
        self.wait_for_screen(shot("opened"))
        # A long press goes back while the finger is still down.
        self.touch("touchStart", (500, 400))
        self.wait_for_screen(shot("back"))
        self.touch("touchEnd")
        self.tap((300, 255))
        self.wait_for_screen(shot("opened2"))
        # So does a tap of two fingers.
        self.tap((200, 200), (400, 200))
        self.wait_for_screen(shot("back2"))
        self.tap((300, 255))
        self.wait_for_screen(shot("opened3"))
        self.tap((300, 255))
        self.wait_for_screen(shot("article"))
        self.assertIsNone(self.body_data("exitCode"))
        self.assertEqual(self.page_errors(), [])

    def placement(self):
        """Whether the stage is full screen, and where the stage and the
        canvas are, in CSS pixels of the page."""
        return self.driver.execute_script("""
            const rect = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; };
            const canvas = document.getElementById('screen');
            return { full: document.fullscreenElement ? document.fullscreenElement.id : null,
                     stage: rect(document.getElementById('stage')), canvas: rect(canvas),
                     frame: [canvas.width, canvas.height], screen: [screen.width, screen.height], view: [innerWidth, innerHeight],
                     ratio: devicePixelRatio };""")

    @staticmethod
    def expected_canvas(shown, integer_scale):
        """Where the picture belongs in the stage: the largest 4:3 rectangle,
        or the largest whole multiple of the frame, centred."""
        ratio = shown["ratio"]
        left, top, width, height = (round(v * ratio) for v in shown["stage"])
        frame_width, frame_height = shown["frame"]
        factor = min(width // frame_width, height // frame_height)
        if integer_scale and factor >= 1:
            w, h = frame_width * factor, frame_height * factor
        else:
            w, h = width, width * 3 // 4
            if h > height:
                h = height
                w = h * 4 // 3
        return [(left + (width - w) // 2) / ratio, (top + (height - h) // 2) / ratio, w / ratio, h / ratio]

    def wait_for_placement(self, full, integer_scale, what):
        def placed():
            shown = self.placement()
            if (shown["full"] == "stage") != full:
                return None
            # Full screen, the stage is all the page shows: headless chromium
            # keeps a strip of the screen's height for its notional toolbar.
            if full and (shown["stage"] != [0, 0, *shown["view"]] or shown["view"][0] != shown["screen"][0]):
                return None
            expected = self.expected_canvas(shown, integer_scale)
            return shown if all(abs(a - b) < 1 for a, b in zip(shown["canvas"], expected)) else None
        return self.wait_for(placed, FRAME_TIMEOUT, what)

    def assert_scaled_nearest(self, shown):
        """A piece of the screen in the picture's middle holds only colours
        of the canvas: a smoothing scaler would blend new ones."""
        left, top, width, height = shown["canvas"]
        clip = {"x": left + width / 2, "y": top + height / 2, "width": 40, "height": 40, "scale": 1}
        shot = self.driver.execute_cdp_cmd("Page.captureScreenshot", {"format": "png", "clip": clip})
        path = os.path.join(self.scratch, "clip.png")
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot["data"]))
        rgb = png_pixels(path)[0]
        shown_colours = {rgb[i:i + 3] for i in range(0, len(rgb), 3)}
        canvas_colours = set(bytes(c) for c in self.driver.execute_script("""
            const canvas = document.getElementById('screen');
            const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
            const colours = new Set();
            for (let i = 0; i < rgba.length; i += 4) colours.add((rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2]);
            return Array.from(colours, (c) => [c >> 16, (c >> 8) & 255, c & 255]);"""))
        self.assertGreater(len(shown_colours), 1, "the piece shows some of the picture")
        self.assertEqual(shown_colours - canvas_colours, set(), "colours the picture does not have")

    def test_full_screen(self):
        def alt_enter():
            # The main Enter key: WebDriver's ENTER is the keypad's.
            ActionChains(self.driver).key_down(Keys.ALT).send_keys(Keys.RETURN).key_up(Keys.ALT).perform()

        def button():
            self.driver.find_element(By.ID, "fullscreen").click()

        for query, integer_scale in [("", False), ("?ZELTO_INTEGER_SCALE=1", True)]:
            with self.subTest(query=query):
                self.open_page(query, os.path.join(self.scratch, "full"))
                # The logo, still: what the screen shows is what the canvas holds.
                self.wait_for_screen(os.path.join(self.native, "tour", "logo.png"))
                windowed = self.wait_for_placement(False, integer_scale, "the picture placed in the stage")
                for way, enter in [("Alt+Enter", alt_enter), ("the button", button)]:
                    enter()
                    shown = self.wait_for_placement(True, integer_scale, "full screen through " + way)
                    self.assert_scaled_nearest(shown)
                    self.assertNotEqual(shown["canvas"], windowed["canvas"])
                    alt_enter()
                    shown = self.wait_for_placement(False, integer_scale, "the page again after " + way)
                    self.assertEqual(shown["canvas"], windowed["canvas"])

    def drop(self, data, name):
        """Drops a file of these bytes on the stage, as a browser does: a
        DataTransfer holding a File made in the page."""
        self.driver.execute_script("""
            const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
            const transfer = new DataTransfer();
            transfer.items.add(new File([bytes], arguments[1]));
            const stage = document.getElementById('stage');
            for (const type of ['dragenter', 'dragover', 'drop'])
              stage.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: transfer }));""",
            base64.b64encode(data).decode("ascii"), name)

    def page_errors(self):
        """What the page's JavaScript reported as errors so far."""
        return [entry["message"] for entry in self.driver.get_log("browser")
                if entry["level"] == "SEVERE" and entry["source"] == "javascript"]

    def status(self):
        return self.driver.find_element(By.ID, "status").text

    def console_text(self):
        return self.driver.find_element(By.ID, "console").text

    def wait_for_run_on(self, name, logo):
        """A new run on the file: its name in the status line, its logo on
        the canvas, nothing of the run before in the console panel."""
        self.wait_for(lambda: self.status() == name, FRAME_TIMEOUT, "the status line to name " + name)
        self.wait_for_screen(logo)
        self.assertEqual(self.console_text(), "")
        self.assertIsNone(self.body_data("exitCode"))

    def test_issue_files_of_the_users(self):
        logo = os.path.join(self.native, "variant", "logo.png")
        self.open_page("", os.path.join(self.scratch, "files"))
        self.wait_for_first_frame()
        # The file picker: WebDriver types the file's path into the input.
        self.driver.find_element(By.ID, "open").send_keys(self.variant)
        self.wait_for_run_on("zelto#3.dat", logo)
        # A file the run writes is offered until the next run starts.
        ActionChains(self.driver).key_down(Keys.CONTROL).send_keys(Keys.F5).key_up(Keys.CONTROL).perform()
        self.wait_for(lambda: self.link("zelto0001.png"), FRAME_TIMEOUT, "the screenshot's link")
        # A broken file dropped: the reader stops with its error in the
        # console panel, as natively, and the status line says so.
        self.drop(read(self.broken), "broken.dat")
        self.wait_for(lambda: self.body_data("exitCode") == str(BROKEN_EXIT_CODE), FRAME_TIMEOUT,
                      "the run on the broken file to end")
        with open(os.path.join(self.native, "broken", "console.txt"), encoding="utf-8") as f:
            error = f.read().replace("\r", "").strip()
        self.assertIn("Runtime error", error)
        self.wait_for(lambda: self.console_text().startswith(error), FRAME_TIMEOUT, "the error in the console panel")
        self.assertIn("exit code %d" % BROKEN_EXIT_CODE, self.status())
        self.assertIsNone(self.link("zelto0001.png"), "the run before's link")
        # Said in plain words too, with the way on.
        for shown in [self.status(), self.console_text()]:
            self.assertIn("not a Zelto issue", shown)
        self.assertIn("Open an issue file", self.status())
        self.assertNotIn("Reload", self.status())
        # The page goes on: a good file dropped starts a run on it.
        self.drop(read(self.variant), "dropped.dat")
        self.wait_for_run_on("dropped.dat", logo)
        # The file picked before, picked again, starts again.
        self.driver.find_element(By.ID, "open").send_keys(self.variant)
        self.wait_for_run_on("zelto#3.dat", logo)
        self.assertEqual(self.page_errors(), [])

    def test_layout_leaves_nothing_cut_off(self):
        self.open_page("", os.path.join(self.scratch, "layout"))
        self.wait_for_first_frame()
        for width, height, phone in LAYOUTS:
            with self.subTest(size="%dx%d" % (width, height)):
                self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                    "width": width, "height": height, "deviceScaleFactor": 1, "mobile": phone})
                self.wait_for(lambda: self.driver.execute_script("return innerWidth") == width, FRAME_TIMEOUT,
                              "the window's new size")
                shown = self.driver.execute_script("""
                    const rect = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
                    const controls = [...document.querySelectorAll('header .button, header button, header input[type=range]')].map(rect);
                    return { stage: rect(document.getElementById('stage')), console: rect(document.getElementById('console')),
                             footer: rect(document.querySelector('footer')), controls,
                             width: document.documentElement.scrollWidth, view: [innerWidth, innerHeight] };""")
                stage, console, footer = shown["stage"], shown["console"], shown["footer"]
                self.assertLessEqual(shown["width"], width, "nothing runs off to the right")
                self.assertAlmostEqual((stage[2] - stage[0]) / (stage[3] - stage[1]), 4 / 3, delta=0.01)
                for control in shown["controls"]:
                    self.assertTrue(0 <= control[0] and control[2] <= width, "a control cut off")
                    if not phone:
                        self.assertLess(control[3], shown["controls"][0][1] + 44, "the controls in one row")
                if phone:
                    # The stage across the width, the controls and the console under it.
                    self.assertEqual([stage[0], stage[2]], [0, width])
                    self.assertGreaterEqual(min(c[1] for c in shown["controls"]), stage[3])
                    self.assertGreaterEqual(console[1], stage[3])
                else:
                    # The stage, the console beside it and the footer all in the window.
                    self.assertGreaterEqual(console[0], stage[2])
                    self.assertLessEqual(console[2], width)
                    self.assertLessEqual(footer[3], height)
                    self.assertLessEqual(stage[3], height)
                    self.assertGreater(stage[2] - stage[0], width / 2, "the stage takes most of the window")

    def test_issue_by_address(self):
        self.open_page("?issue=variant/zelto3.dat", os.path.join(self.scratch, "address"))
        self.wait_for_run_on("zelto3.dat", os.path.join(self.native, "variant", "logo.png"))
        self.open_page("?issue=variant/missing.dat", os.path.join(self.scratch, "address"))
        self.wait_for(lambda: "could not start" in self.status(), FRAME_TIMEOUT, "the status to tell the failure")
        self.assertIn("404", self.status())

    def test_a_reload_offers_the_last_file_opened(self):
        logo = os.path.join(self.native, "variant", "logo.png")
        self.open_page("", os.path.join(self.scratch, "kept"))
        self.wait_for_first_frame()
        self.driver.find_element(By.ID, "open").send_keys(self.variant)
        self.wait_for_run_on("zelto#3.dat", logo)
        self.wait_for(lambda: self.body_data("kept") == "zelto#3.dat", FRAME_TIMEOUT, "the file kept")
        for forget in [False, True]:
            self.driver.refresh()
            self.wait_for(lambda: self.driver.find_element(By.ID, "kept").is_displayed(), FRAME_TIMEOUT,
                          "the kept file offered")
            self.assertEqual(self.driver.find_element(By.ID, "kept-name").text, "zelto#3.dat")
            if forget:
                self.driver.find_element(By.ID, "kept-forget").click()
            else:
                self.driver.find_element(By.ID, "kept-open").click()
                self.wait_for_run_on("zelto#3.dat", logo)
            self.assertFalse(self.driver.find_element(By.ID, "kept").is_displayed())
        self.driver.refresh()
        self.wait_for(lambda: self.body_data("keptLooked"), FRAME_TIMEOUT, "the page to look for a kept file")
        self.assertFalse(self.driver.find_element(By.ID, "kept").is_displayed())

    def test_the_server_sends_gzip(self):
        for name in ["zelto.wasm", "zelto.js", "zelto3.dat", "index.html"]:
            with self.subTest(name=name):
                request = urllib.request.Request(self.base + name, headers={"Accept-Encoding": "gzip, deflate"})
                with urllib.request.urlopen(request) as response:
                    self.assertEqual(response.headers["Content-Encoding"], "gzip")
                    body = response.read()
                self.assertEqual(zlib.decompress(body, 31), read(os.path.join(self.served, name)))
                self.assertLess(len(body), os.path.getsize(os.path.join(self.served, name)) * 0.8)
        with urllib.request.urlopen(self.base + "zelto.wasm") as response:
            self.assertIsNone(response.headers["Content-Encoding"], "plain for who does not ask")

    def test_offline_after_one_visit(self):
        # A server of its own, stopped after the first visit.
        handler = functools.partial(serve_site.Handler, directory=self.served)
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        page = "http://127.0.0.1:%d/index.html" % server.server_address[1]
        logo = os.path.join(self.native, "tour", "logo.png")
        try:
            self.driver.get(page)
            self.wait_for_screen(logo)
            self.wait_for(lambda: self.body_data("offline") == "ready", FRAME_TIMEOUT, "the site kept for offline")
        finally:
            server.shutdown()
            server.server_close()
        self.driver.get(page + "?ZELTO_SOUND=none")
        self.wait_for_screen(logo)
        self.assertEqual(self.status(), "the demo issue")
        # The page installs: a manifest with its icons, and a favicon.
        self.assertTrue(self.driver.execute_script(
            "return document.querySelector('link[rel=manifest]') && document.querySelector('link[rel=icon]') && true"))

    def test_volume_and_mute_are_kept(self):
        self.open_page("", os.path.join(self.scratch, "volume"))
        self.wait_for_first_frame()
        self.assertEqual(self.body_data("volume"), "1")
        self.driver.execute_script("""
            const slider = document.getElementById('volume');
            slider.value = '40';
            slider.dispatchEvent(new Event('input'));""")
        self.assertEqual(self.body_data("volume"), "0.4")
        mute = self.driver.find_element(By.ID, "mute")
        mute.click()
        self.assertEqual(self.body_data("volume"), "0")
        self.driver.refresh()
        self.wait_for_first_frame()
        self.assertEqual(self.body_data("volume"), "0")
        mute = self.driver.find_element(By.ID, "mute")
        self.assertEqual(mute.get_attribute("aria-pressed"), "true")
        mute.click()
        self.assertEqual(self.body_data("volume"), "0.4")
        self.assertEqual(self.driver.find_element(By.ID, "volume").get_attribute("value"), "40")

    def test_run_that_ends_before_its_first_wait(self):
        # The program runs from its start to its end before the page's
        # start of it returns: the status line still tells the end.
        version = subprocess.run([NATIVE, "--version"], check=True, capture_output=True, text=True).stdout.strip()
        self.open_page("?args=--version", os.path.join(self.scratch, "version"))
        self.wait_for_exit()
        self.assertEqual(self.body_data("exitCode"), "0")
        self.assertIn(version, self.console_text())
        self.assertIn("The reader has ended (exit code 0)", self.status())

    def test_speaker_sounds_the_bell(self):
        native = os.path.join(self.native, "variant")
        self.open_page("?ZELTO_WINDOW_SCALE=1", os.path.join(self.scratch, "bell"), page="variant/index.html")
        self.wait_for_first_frame()
        canvas = self.driver.find_element(By.ID, "screen")
        ActionChains(self.driver).send_keys(Keys.SPACE).perform()
        self.wait_for_screen(os.path.join(native, "menu.png"))
        for name, step in VARIANT_STEPS[1:]:
            if isinstance(step, tuple):
                # Offsets from the canvas's centre, at scale 1.
                action = ActionChains(self.driver, duration=0).move_to_element_with_offset(
                    canvas, step[0] - 320, step[1] - 240)
            else:
                self.assertIsNone(self.body_data("speaker"), "a tone before the bell")
                action = ActionChains(self.driver, duration=0).click()
            action.perform()
            self.wait_for_screen(os.path.join(native, name + ".png"))
        # The oscillator started at the bell's pitch and stopped again.
        self.wait_for(lambda: self.body_data("speaker") == "%d 0" % BELL_HERTZ, FRAME_TIMEOUT,
                      "the bell's tone to start and stop")

    def test_sound_settings_are_kept(self):
        native = os.path.join(self.native, "setup_keys")
        downloads = os.path.join(self.scratch, "settings")
        self.open_page("?args=-S", downloads)
        for name, key in SETUP_KEYS:
            self.wait_for_screen(os.path.join(native, name + ".png"))
            ActionChains(self.driver).send_keys(key).perform()
        settings = read(os.path.join(native, "ZELTO#3.CFG"))
        path = self.download("ZELTO#3.CFG", downloads)
        self.assertEqual(read(path), settings)
        kept = base64.b64encode(settings).decode("ascii")
        self.wait_for(lambda: self.driver.execute_script("return localStorage.getItem('zelto.settings')") == kept,
                      FRAME_TIMEOUT, "the settings in the browser's storage")
        self.wait_for(lambda: self.body_data("audioRate") == str(SETUP_RATE), FRAME_TIMEOUT,
                      "the music at the rate chosen")
        # The next visit starts with them.
        self.open_page("", downloads)
        self.wait_for(lambda: self.body_data("audioRate") == str(SETUP_RATE), FRAME_TIMEOUT,
                      "the next visit's music at the rate chosen")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[ARG_COUNT + 1:], verbosity=2)
