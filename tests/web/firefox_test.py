"""The reader in Firefox: Debian's firefox-esr, headless, driven over
WebDriver BiDi (a WebSocket, through python3-websocket; no driver that
downloads a browser), loads the page from a local server.

- The tour runs from the address on the virtual clock; its shots, taken
  from the page's links, are the bytes the native headless reader writes.
- An issue chosen with the file picker starts a run that shows its logo as
  the native reader shows it.
- A link to a place opens that page as the native reader shows it there;
  the address follows a page turned, Back leads back, and a place the
  issue lacks is said.
- The music plays: after the first key the browser takes its samples. The
  test gives Firefox a sound server of its own (PulseAudio with a sink that
  plays into nothing): without a sound device Firefox never starts an
  AudioContext.

Every wait is for something the page shows, never a fixed time.

Usage: firefox_test.py SITE_DIR NATIVE_ZELTO ISSUE_FILE TOUR_SCRIPT MKISSUE MANIFEST ASSETS_DIR
(as browser_test.py). Firefox comes from PATH, or ZELTO_FIREFOX.
"""
import base64
import functools
import hashlib
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import websocket

import browser_test
from browser_test import FRAME_TIMEOUT, RUN_TIMEOUT, TOUR_SHOTS, png_pixels, read, run_native
import serve_site


class BidiError(Exception):
    pass


class Bidi:
    """A WebDriver BiDi session over the browser's WebSocket."""

    def __init__(self, url):
        # Firefox refuses a connection that names an origin, as a page would.
        self.socket = websocket.create_connection(url, timeout=RUN_TIMEOUT, suppress_origin=True)
        self.next_id = 0

    def command(self, method, **params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") != self.next_id:
                continue  # an event
            if message.get("type") == "error":
                raise BidiError("%s: %s %s" % (method, message.get("error"), message.get("message")))
            return message["result"]

    def close(self):
        try:
            self.command("session.end")
        except Exception:
            pass
        self.socket.close()


def start_sound_server(folder):
    """A PulseAudio server of the test's own with a sink that plays into
    nothing, in real time. Firefox opens no audio stream on a machine
    without a sound device, and its AudioContext then never leaves
    "suspended" (chromium headless plays into a fake device instead): the
    page's music would never be heard there. The server's address, for
    PULSE_SERVER."""
    pulseaudio = shutil.which("pulseaudio")
    if not pulseaudio:
        raise unittest.SkipTest("no pulseaudio on PATH")
    socket_path = os.path.join(folder, "pulse.sock")
    env = dict(os.environ, HOME=folder, XDG_RUNTIME_DIR=folder)
    server = subprocess.Popen([pulseaudio, "--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no",
                               "--disable-shm=yes", "--load=module-null-sink sink_name=zelto",
                               "--load=module-native-protocol-unix socket=%s auth-anonymous=1" % socket_path],
                              env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + FRAME_TIMEOUT
    while not os.path.exists(socket_path):
        if server.poll() is not None or time.monotonic() > deadline:
            server.kill()
            raise AssertionError("the sound server did not start")
        time.sleep(0.05)
    return server, "unix:" + socket_path


def start_firefox(profile, sound_server):
    """Firefox headless with its BiDi server on a free port: the port it
    took comes on its standard error."""
    firefox = os.environ.get("ZELTO_FIREFOX") or shutil.which("firefox-esr") or shutil.which("firefox")
    if not firefox:
        raise unittest.SkipTest("no firefox-esr on PATH (or ZELTO_FIREFOX)")
    with open(os.path.join(profile, "user.js"), "w") as f:
        for name, value in [
                ("browser.shell.checkDefaultBrowser", False), ("browser.startup.homepage_override.mstone", "ignore"),
                ("datareporting.policy.dataSubmissionEnabled", False), ("toolkit.telemetry.reportingpolicy.firstRun", False),
                ("app.update.disabledForTesting", True), ("browser.aboutwelcome.enabled", False)]:
            f.write("user_pref(%s, %s);\n" % (json.dumps(name), json.dumps(value)))
    process = subprocess.Popen([firefox, "--headless", "--no-remote", "--profile", profile,
                                "--remote-debugging-port", "0", "about:blank"],
                               env=dict(os.environ, PULSE_SERVER=sound_server),
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    found = {}

    def watch():
        for line in process.stderr:
            match = re.search(r"WebDriver BiDi listening on (ws://\S+)", line)
            if match and "url" not in found:
                found["url"] = match.group(1)
                ready.set()
        ready.set()

    ready = threading.Event()
    threading.Thread(target=watch, daemon=True).start()
    ready.wait(FRAME_TIMEOUT)
    if "url" not in found:
        process.kill()
        raise AssertionError("firefox did not open its BiDi server")
    return process, found["url"].rstrip("/") + "/session"


class FirefoxTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="zelto-firefox-")
        cls.addClassCleanup(shutil.rmtree, cls.scratch, ignore_errors=True)
        os.makedirs(os.path.join(cls.scratch, "sound"))
        sound, cls.sound_server = start_sound_server(os.path.join(cls.scratch, "sound"))
        cls.addClassCleanup(sound.wait)
        cls.addClassCleanup(sound.kill)
        handler = functools.partial(serve_site.Handler, directory=browser_test.SITE)
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.addClassCleanup(cls.server.shutdown)
        cls.base = "http://127.0.0.1:%d/" % cls.server.server_address[1]
        cls.native = os.path.join(cls.scratch, "native")
        with open(browser_test.TOUR) as f:
            run_native(os.path.join(cls.native, "tour"), f.read())
        cls.variant = browser_test.build_variant(os.path.join(cls.scratch, "variant"))
        run_native(os.path.join(cls.native, "variant"), browser_test.VARIANT_SCRIPT, issue=cls.variant)
        for page in (2, 3):
            run_native(os.path.join(cls.native, "link%d" % page), "shot page.png\nclose\n",
                       place="corners/c--/%d" % page)

    def setUp(self):
        profile = tempfile.mkdtemp(dir=self.scratch)
        self.firefox, url = start_firefox(profile, self.sound_server)
        self.addCleanup(self.firefox.wait)
        self.addCleanup(self.firefox.kill)
        self.bidi = Bidi(url)
        self.addCleanup(self.bidi.close)
        self.bidi.command("session.new", capabilities={"alwaysMatch": {"acceptInsecureCerts": True}})
        self.context = self.bidi.command("browsingContext.getTree")["contexts"][0]["context"]

    def open_page(self, query):
        self.bidi.command("browsingContext.navigate", context=self.context, url=self.base + "index.html" + query,
                          wait="complete")

    def evaluate(self, expression, **extra):
        """The value of a JavaScript expression (awaited), as JSON."""
        result = self.bidi.command("script.evaluate", expression="(async () => JSON.stringify(await (%s)))()" %
                                   expression, target={"context": self.context}, awaitPromise=True, **extra)
        if result["type"] != "success":
            raise BidiError(json.dumps(result.get("exceptionDetails")))
        value = result["result"].get("value")
        return None if value is None or value == "undefined" else json.loads(value)

    def body_data(self, name):
        return self.evaluate("document.body.dataset[%s]" % json.dumps(name))

    def wait_for(self, condition, timeout, what):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = condition()
            if value:
                return value
            time.sleep(0.1)
        self.fail("waited in vain for " + what)

    def canvas_digest(self):
        return self.evaluate("""(async () => {
            const canvas = document.getElementById('screen');
            const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
            const rgb = new Uint8Array(rgba.length / 4 * 3);
            for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {
              rgb[j] = rgba[i]; rgb[j + 1] = rgba[i + 1]; rgb[j + 2] = rgba[i + 2];
            }
            const digest = await crypto.subtle.digest('SHA-256', rgb);
            return canvas.width + 'x' + canvas.height + ' ' +
              Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
          })()""")

    def wait_for_screen(self, shot):
        rgb, width, height = png_pixels(shot)
        expected = "%dx%d %s" % (width, height, hashlib.sha256(rgb).hexdigest())
        self.wait_for(lambda: self.canvas_digest() == expected, FRAME_TIMEOUT,
                      "the canvas to show " + os.path.basename(shot))

    def offered(self, name):
        """The bytes of a file the page offers, read from its link."""
        data = self.evaluate("""(async () => {
            const link = [...document.querySelectorAll('#files a')].find((a) => a.dataset.name === %s);
            if (!link) return null;
            const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
            let text = '';
            for (const b of bytes) text += String.fromCharCode(b);
            return btoa(text);
          })()""" % json.dumps(name))
        return None if data is None else base64.b64decode(data)

    def keys(self, *values):
        actions = []
        for value in values:
            actions += [{"type": "keyDown", "value": value}, {"type": "keyUp", "value": value}]
        self.bidi.command("input.performActions", context=self.context,
                          actions=[{"type": "key", "id": "keyboard", "actions": actions}])

    def test_tour_shots_are_the_native_ones(self):
        self.open_page("?ZELTO_HOST=headless&ZELTO_SCRIPT=tour.script&ZELTO_MAX_FRAMES=20000")
        self.wait_for(lambda: self.body_data("exitCode") is not None, RUN_TIMEOUT, "the end of the run")
        for shot in TOUR_SHOTS:
            with self.subTest(shot=shot):
                self.assertEqual(self.offered(shot + ".png"), read(os.path.join(self.native, "tour", shot + ".png")),
                                 shot + ".png differs")

    def test_file_picker(self):
        self.open_page("?ZELTO_SOUND=none")
        self.wait_for(lambda: int(self.body_data("presents") or 0) > 0, FRAME_TIMEOUT, "the first frame")
        picker = self.bidi.command("script.evaluate", expression="document.getElementById('open')",
                                   target={"context": self.context}, awaitPromise=False)["result"]
        self.bidi.command("input.setFiles", context=self.context, element={"sharedId": picker["sharedId"]},
                          files=[self.variant])
        self.wait_for(lambda: self.evaluate("document.getElementById('status').textContent") == "zelto#3.dat",
                      FRAME_TIMEOUT, "the run on the file picked")
        self.wait_for_screen(os.path.join(self.native, "variant", "logo.png"))

    def wait_for_place(self, place, what):
        self.wait_for(lambda: self.body_data("place") == place, FRAME_TIMEOUT, what)

    def test_links(self):
        self.open_page("?ZELTO_WINDOW_SCALE=1#corners/c--/2")
        self.wait_for_place("corners/c--/2", "the linked page")
        self.wait_for_screen(os.path.join(self.native, "link2", "page.png"))
        # The Right key turns the page; the address follows.
        self.keys("\ue014")
        self.wait_for_place("corners/c--/3", "the next page")
        self.wait_for(lambda: self.evaluate("location.hash") == "#corners/c--/3", FRAME_TIMEOUT,
                      "the address of the next page")
        # A place typed into the address opens; Back goes back to the page.
        self.evaluate("location.hash = '#corners'")
        self.wait_for_place("corners", "the list")
        self.evaluate("history.back()")
        self.wait_for_place("corners/c--/3", "the page again, after Back")
        self.wait_for_screen(os.path.join(self.native, "link3", "page.png"))
        self.evaluate("location.hash = '#articles/c--/2'")
        self.wait_for(lambda: self.body_data("wayEnd") == "missing", FRAME_TIMEOUT, "the way to a missing place")
        self.wait_for_place("", "the main menu")
        self.assertIn('no "articles/c--/2"', self.evaluate("document.getElementById('status').textContent"))

    def test_the_music_plays(self):
        self.open_page("")
        self.wait_for(lambda: int(self.body_data("presents") or 0) > 0, FRAME_TIMEOUT, "the first frame")
        self.wait_for(lambda: self.body_data("audioRate"), FRAME_TIMEOUT, "the music to start")
        # The first key is the gesture browsers start sound with.
        self.keys(" ")
        self.wait_for(lambda: int(self.body_data("audioFrames") or 0) > 0, FRAME_TIMEOUT,
                      "the browser to play the music")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[browser_test.ARG_COUNT + 1:], verbosity=2)
