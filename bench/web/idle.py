"""How soon the logo's first frame is on the page's canvas after loading from
a local server, and what the page's resting screens cost the browser, each
over the same stretch of seconds:

  - peers: a blank page of the same size, and a page that only plays a
    sound buffer through Web Audio (a looped second of noise at 44.1 kHz);
  - the main menu and the music menu (its meter moving), with the music on
    (the default, as a person runs the page) and with ZELTO_SOUND=none.

For each: the browser's own count of main-thread task time
(Performance.getMetrics), the share of one core that the whole browser
tree takes (every process of it, from /proc), and the frames the page
presented meanwhile. At the end, the goals: the two screens with music as
ratios to the page that only plays sound, by the browser tree's share.

Usage: idle.py [SITE_DIR [SECONDS]]   (default build-web/site, 10 s)
Chromium and chromedriver from PATH, or ZELTO_CHROMIUM and ZELTO_CHROMEDRIVER.
"""
import functools
import http.server
import os
import shutil
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

BLANK = """<!DOCTYPE html><html><head><meta charset="utf-8"><link rel="stylesheet" href="page.css"></head>
<body><header></header><main><div id="stage"><canvas id="screen" width="640" height="480"></canvas></div></main>
</body></html>"""

# A second of noise, looped, as the page's own player would sound it.
SOUND_ONLY = """<!DOCTYPE html><html><head><meta charset="utf-8"><link rel="stylesheet" href="page.css"></head>
<body><header></header><main><div id="stage"><canvas id="screen" width="640" height="480"></canvas></div></main>
<script>
const context = new AudioContext({ sampleRate: 44100 });
const buffer = context.createBuffer(2, 44100, 44100);
for (let c = 0; c < 2; ++c) {
  const data = buffer.getChannelData(c);
  for (let i = 0; i < data.length; ++i) data[i] = (Math.random() * 2 - 1) * 0.1;
}
const source = context.createBufferSource();
source.buffer = buffer;
source.loop = true;
source.connect(context.destination);
source.start();
document.addEventListener('keydown', () => context.resume());
</script></body></html>"""


class Quiet(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm"}

    def log_message(self, format, *args):
        pass


def program(setting, name):
    return os.environ.get(setting) or shutil.which(name)


def task_seconds(driver):
    metrics = driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
    return next(m["value"] for m in metrics if m["name"] == "TaskDuration")


def descendants(root):
    """The process ids of root and everything it started."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(entry))
        except OSError:
            pass
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(children.get(pid, []))
    return found


def tree_cpu_seconds(root):
    total = 0
    for pid in descendants(root):
        try:
            with open("/proc/%d/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])  # utime, stime
        except OSError:
            pass
    return total / os.sysconf("SC_CLK_TCK")


def measure(driver, root, seconds):
    """Main-thread task seconds, the tree's share of a core, presents."""
    presents = driver.execute_script("return Number(document.body.dataset.presents || 0)")
    start, cpu, wall = task_seconds(driver), tree_cpu_seconds(root), time.monotonic()
    time.sleep(seconds)
    tasks = task_seconds(driver) - start
    share = (tree_cpu_seconds(root) - cpu) / (time.monotonic() - wall)
    return tasks, share, driver.execute_script("return Number(document.body.dataset.presents || 0)") - presents


def wait_until_still(driver):
    """Until the frames stop coming."""
    last = -1
    while True:
        time.sleep(1)
        now = driver.execute_script("return Number(document.body.dataset.presents)")
        if now == last:
            return
        last = now


def open_menu(driver, base, sound):
    query = "index.html?ZELTO_WINDOW_SCALE=1" + ("" if sound else "&ZELTO_SOUND=none")
    driver.get(base + query)
    WebDriverWait(driver, 60).until(lambda d: d.execute_script("return document.body.dataset.presents"))
    first_frame = driver.execute_script("return Number(document.body.dataset.firstPresentMs)")
    ActionChains(driver).send_keys(Keys.SPACE).perform()
    wait_until_still(driver)
    return first_frame


def open_music_menu(driver):
    canvas = driver.find_element(By.ID, "screen")

    # Offsets from the canvas's centre; at scale 1 a CSS pixel is a screen pixel.
    def at(x, y):
        return ActionChains(driver, duration=0).move_to_element_with_offset(canvas, x - 320, y - 240)

    at(350, 410).perform()
    time.sleep(1)
    at(350, 410).click().perform()
    time.sleep(2)
    at(100, 300).perform()
    time.sleep(2)


def main():
    site = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../build-web/site")
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    scratch = tempfile.mkdtemp(prefix="zelto-idle-")
    served = os.path.join(scratch, "site")
    shutil.copytree(site, served)
    for name, text in [("blank.html", BLANK), ("sound.html", SOUND_ONLY)]:
        with open(os.path.join(served, name), "w") as f:
            f.write(text)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=served))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = "http://127.0.0.1:%d/" % server.server_address[1]

    options = webdriver.ChromeOptions()
    options.binary_location = program("ZELTO_CHROMIUM", "chromium")
    for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--window-size=1600,1000",
                 "--autoplay-policy=no-user-gesture-required",
                 "--user-data-dir=" + os.path.join(scratch, "profile")]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    service = Service(program("ZELTO_CHROMEDRIVER", "chromedriver"))
    driver = webdriver.Chrome(service=service, options=options)
    root = service.process.pid
    figures = {}
    try:
        driver.execute_cdp_cmd("Performance.enable", {})
        # Each peer after a few seconds of settling: the browser's own
        # start-up is no part of a page's cost.
        driver.get(base + "blank.html")
        time.sleep(3)
        figures["blank page"] = measure(driver, root, seconds)
        driver.get(base + "sound.html")
        ActionChains(driver).send_keys(Keys.SPACE).perform()
        time.sleep(3)
        figures["page that only plays sound"] = measure(driver, root, seconds)
        for sound, label in [(True, "music"), (False, "quiet")]:
            first_frame = open_menu(driver, base, sound)
            figures["main menu (%s)" % label] = measure(driver, root, seconds)
            open_music_menu(driver)
            figures["music menu (%s)" % label] = measure(driver, root, seconds)
    finally:
        driver.quit()
        server.shutdown()
        shutil.rmtree(scratch, ignore_errors=True)

    print("the logo's first frame %d ms after the page's navigation began" % first_frame)
    print("over %.0f s each: main-thread task time, the browser tree's share of one core, presents" % seconds)
    blank = figures["blank page"][0]
    for name, (tasks, share, presents) in figures.items():
        print("  %-28s %8.1f ms (%6.2f x the blank page) | tree %6.2f %% of a core | %5d presents" %
              (name, tasks * 1000, tasks / blank if blank > 0 else float("inf"), share * 100, presents))
    peer = figures["page that only plays sound"][1]
    for name, most in [("main menu (music)", 1.5), ("music menu (music)", 2.0)]:
        ratio = figures[name][1] / peer if peer > 0 else float("inf")
        print("goal: %-20s %5.2fx the page that only plays sound (at most %.1fx: %s)" %
              (name, ratio, most, "met" if ratio <= most else "NOT met"))


if __name__ == "__main__":
    main()
