"""What the idle main menu costs the browser, beside a blank page of the same
size: headless chromium's own count of main-thread task time
(Performance.getMetrics), over the same stretch of seconds for each, and the
frames the page presented meanwhile (none: nothing changed).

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
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

BLANK = """<!DOCTYPE html><html><head><meta charset="utf-8"><link rel="stylesheet" href="page.css"></head>
<body><header></header><main><div id="stage"><canvas id="screen" width="640" height="480"></canvas></div></main>
</body></html>"""


class Quiet(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm"}

    def log_message(self, format, *args):
        pass


def program(setting, name):
    return os.environ.get(setting) or shutil.which(name)


def task_seconds(driver):
    metrics = driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
    return next(m["value"] for m in metrics if m["name"] == "TaskDuration")


def measure(driver, seconds):
    presents = driver.execute_script("return Number(document.body.dataset.presents || 0)")
    start = task_seconds(driver)
    time.sleep(seconds)
    return task_seconds(driver) - start, driver.execute_script(
        "return Number(document.body.dataset.presents || 0)") - presents


def main():
    site = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../build-web/site")
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    scratch = tempfile.mkdtemp(prefix="zelto-idle-")
    served = os.path.join(scratch, "site")
    shutil.copytree(site, served)
    with open(os.path.join(served, "blank.html"), "w") as f:
        f.write(BLANK)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=served))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = "http://127.0.0.1:%d/" % server.server_address[1]

    options = webdriver.ChromeOptions()
    options.binary_location = program("ZELTO_CHROMIUM", "chromium")
    for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--window-size=1600,1000",
                 "--user-data-dir=" + os.path.join(scratch, "profile")]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    driver = webdriver.Chrome(service=Service(program("ZELTO_CHROMEDRIVER", "chromedriver")), options=options)
    try:
        driver.execute_cdp_cmd("Performance.enable", {})
        driver.get(base + "blank.html")
        blank, _ = measure(driver, seconds)

        driver.get(base + "index.html?ZELTO_WINDOW_SCALE=1&ZELTO_SOUND=none")
        WebDriverWait(driver, 60).until(lambda d: d.execute_script("return document.body.dataset.presents"))
        ActionChains(driver).send_keys(Keys.SPACE).perform()
        # The menu is up once the frames stop coming.
        last = -1
        while True:
            time.sleep(1)
            now = driver.execute_script("return Number(document.body.dataset.presents)")
            if now == last:
                break
            last = now
        menu, presents = measure(driver, seconds)
    finally:
        driver.quit()
        server.shutdown()
        shutil.rmtree(scratch, ignore_errors=True)

    print("main-thread task time over %.0f s:" % seconds)
    print("  blank page     %7.1f ms" % (blank * 1000))
    print("  idle main menu %7.1f ms  (%.2f x the blank page), %d presents to the canvas" %
          (menu * 1000, menu / blank if blank > 0 else float("inf"), presents))


if __name__ == "__main__":
    main()
