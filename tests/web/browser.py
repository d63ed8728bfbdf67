"""What the browser tests share: tarn-ctl serve with the browser remote, raw HTTP requests, and
headless Chromium driven by Selenium (Debian's chromium, chromium-driver and python3-selenium)."""

import http.client
import os
import re
import shutil
import socket
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "automation"))
import harness as h  # noqa: E402


def selenium_or_skip():
    """Selenium and the driver, or exit 77 (skipped) when the browser is missing."""
    try:
        from selenium import webdriver  # noqa: F401
    except ImportError:
        print("skipped: python3-selenium is missing")
        sys.exit(77)
    if not shutil.which("chromedriver") or not shutil.which("chromium"):
        print("skipped: chromium or chromium-driver is missing")
        sys.exit(77)


def free_tcp_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Serve:
    """tarn-ctl serve --web (and --osc) on one emulated rack; its pairing links once it listens."""

    def __init__(self, tarn_ctl, rack, sweep, extra=()):
        self.port = free_tcp_port()
        self.osc_port = h.free_udp_port()
        self.program = h.Program([tarn_ctl, "serve", "--web", str(self.port), "--osc", str(self.osc_port),
                                  "--sweep", sweep, *extra, rack])
        self.program.wait_for_line("the browser remote to listen", "View only: ")
        self.control_link = self._link("Browser remote: ")
        self.view_link = self._link("View only: ")
        self.host = f"127.0.0.1:{self.port}"
        self.secret = self.control_link.rsplit("=", 1)[1]

    def _link(self, prefix):
        for line in self.program.lines:
            if line.startswith(prefix):
                return line[len(prefix):].strip()
        raise h.Failure(f"no line {prefix!r}")

    def stop(self):
        self.program.stop()


def request(port, path, headers=None, source="127.0.0.1", method="GET"):
    """One HTTP request from a source address of loopback: (status, headers, body)."""
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30, source_address=(source, 0))
    try:
        all_headers = {"Host": f"127.0.0.1:{port}"}
        all_headers.update(headers or {})
        connection.putrequest(method, path, skip_host=True, skip_accept_encoding=True)
        for name, value in all_headers.items():
            connection.putheader(name, value)
        connection.endheaders()
        response = connection.getresponse()
        return response.status, dict(response.getheaders()), response.read()
    finally:
        connection.close()


def upgrade(port, cookie, origin, host=None):
    """A WebSocket upgrade by hand: the status line of the answer."""
    with socket.create_connection(("127.0.0.1", port), timeout=30) as s:
        s.sendall((f"GET /ws HTTP/1.1\r\nHost: {host or f'127.0.0.1:{port}'}\r\nUpgrade: websocket\r\n"
                   "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                   f"Sec-WebSocket-Version: 13\r\nOrigin: {origin}\r\nCookie: {cookie}\r\n\r\n").encode())
        answer = b""
        while b"\r\n" not in answer:
            chunk = s.recv(1024)
            if not chunk:
                break
            answer += chunk
        return answer.split(b"\r\n", 1)[0].decode()


def browser(width=390, height=844, mobile=True):
    """Headless Chromium with a fresh profile; at phone size with touch by default."""
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    profile = tempfile.mkdtemp(prefix="tarn-chromium-")
    for argument in ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--no-first-run", "--no-default-browser-check", f"--user-data-dir={profile}",
                     f"--window-size={width},{height}"]:
        options.add_argument(argument)
    if mobile:
        options.add_experimental_option("mobileEmulation", {
            "deviceMetrics": {"width": width, "height": height, "pixelRatio": 2.0, "touch": True}})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.tarn_profile = profile
    return driver


def quit_browser(driver):
    try:
        driver.quit()
    finally:
        shutil.rmtree(driver.tarn_profile, ignore_errors=True)


def value(driver, key):
    return driver.execute_script("return window.tarnState && window.tarnState.get(arguments[0]);", key)


def wait_for_value(driver, what, key, wanted, timeout=h.GENEROUS):
    return h.wait_until(what, lambda: value(driver, key) == wanted, timeout)


def wait_for_page(driver):
    h.wait_until("the page to link up", lambda: driver.execute_script("return document.body.dataset.link") == "up")
    wait_for_value(driver, "the rack's values", "1/present", 1)
    wait_for_value(driver, "the rack's link", "1/connected", 1)
