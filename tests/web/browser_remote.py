#!/usr/bin/env python3
"""The browser remote in a real browser (headless Chromium) against an emulated rack.

    browser_remote.py TARN_CTL RACK_EMULATOR [--screenshots DIR]

Runs on loopback in a network namespace of its own (in_own_network.sh): tarn-ctl serve --web bridges
one emulated rack to the page, as the application's --web does.
  - pairing: 401 and no data without the cookie; the pairing link sets an HttpOnly SameSite=Strict
    cookie and leads to the page without the secret; a wrong secret is refused, and after five a
    minute even the right one from that address; a foreign Host or Origin is refused;
  - a tap on pad sends the exact command; phantom on needs the hold, a tap alone sends nothing;
  - changes over OSC and by the rack's own report (another program) appear in the page;
  - two browsers stay in step;
  - the view-only link changes nothing, even with a hand-made WebSocket message;
  - bad WebSocket messages get an error or a close, and the other page stays served.
With --screenshots, only takes the pictures of the page at phone and tablet size into DIR.

Exit status: 0 passed, 1 failed, 77 skipped (no browser).
"""

import os
import subprocess
import sys
import time

import browser as b
from browser import h

RACK = "127.0.97.11"
SWEEP = "127.0.97.1"


def osc_int(port, address, number):
    """One OSC message with an int argument, from loopback."""
    import socket
    import struct
    message = h._osc_string(address) + h._osc_string(",i") + struct.pack(">i", number)
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.sendto(message, ("127.0.0.1", port))


def script_socket(driver, name):
    """A WebSocket opened by hand in the page, which records what it receives and how it closed."""
    driver.execute_script("""
        const s = new WebSocket('ws://' + location.host + '/ws');
        window[arguments[0]] = { socket: s, received: [], closed: null };
        s.onmessage = (e) => window[arguments[0]].received.push(JSON.parse(e.data));
        s.onclose = (e) => { window[arguments[0]].closed = e.code; };""", name)
    h.wait_until("the hand-made socket to open",
                 lambda: driver.execute_script("return window[arguments[0]].socket.readyState === 1", name))


def script_state(driver, name):
    return driver.execute_script("return {received: window[arguments[0]].received, closed: window[arguments[0]].closed}", name)


def errors_of(driver, name):
    return [m["error"] for m in script_state(driver, name)["received"] if m.get("type") == "error"]


def tap(driver, selector):
    driver.find_element("css selector", selector).click()


def commands_for(emulator, channel):
    return h.channel_commands(emulator.frames_in(RACK), channel)


def check_pairing(serve):
    print("without the cookie: 401 and no data")
    for path in ["/", "/app.js", "/ws", "/style.css"]:
        status, _, body = b.request(serve.port, path)
        if status != 401 or b"tarnState" in body or b"<html" in body:
            raise h.Failure(f"{path} without the cookie: {status} {body[:80]!r}")

    print("a wrong secret is refused, and slowed")
    wrong = "0" * 32 if serve.secret != "0" * 32 else "1" * 32
    statuses = [b.request(serve.port, f"/pair?key={wrong}", source="127.0.0.2")[0] for _ in range(6)]
    if statuses != [401] * 5 + [429]:
        raise h.Failure(f"wrong secrets answered {statuses}")
    if b.request(serve.port, f"/pair?key={serve.secret}", source="127.0.0.2")[0] != 429:
        raise h.Failure("the right secret from a slowed address was let through within the minute")

    print("the pairing link sets the cookie")
    status, headers, _ = b.request(serve.port, f"/pair?key={serve.secret}")
    cookie = headers.get("Set-Cookie", "")
    if status != 303 or headers.get("Location") != "/" or "HttpOnly" not in cookie or "SameSite=Strict" not in cookie:
        raise h.Failure(f"pairing answered {status} {headers}")
    pair = cookie.split(";", 1)[0]
    if b.request(serve.port, "/", {"Cookie": pair})[0] != 200:
        raise h.Failure("the paired cookie does not open the page")

    print("a foreign Host or Origin is refused")
    if b.request(serve.port, "/", {"Cookie": pair, "Host": f"rebound.example:{serve.port}"})[0] != 403:
        raise h.Failure("a foreign Host was served")
    own_origin = f"http://127.0.0.1:{serve.port}"
    if "403" not in b.upgrade(serve.port, pair, "http://rebound.example"):
        raise h.Failure("a foreign Origin was upgraded")
    if "401" not in b.upgrade(serve.port, "tarn_pairing=" + "f" * 32, own_origin):
        raise h.Failure("an upgrade without a valid cookie was not refused")
    if "101" not in b.upgrade(serve.port, pair, own_origin):
        raise h.Failure("the own page's upgrade was refused")


def check_page(serve, emulator, tarn_ctl):
    first = b.browser()
    second = b.browser(1024, 768, mobile=False)
    viewer = b.browser()
    try:
        print("the pairing link leads to the page without the secret")
        first.get(serve.control_link)
        if serve.secret in first.current_url:
            raise h.Failure(f"the secret stayed in the address: {first.current_url}")
        cookies = first.get_cookies()
        if not any(c["name"] == "tarn_pairing" and c.get("httpOnly") and c.get("sameSite") == "Strict" for c in cookies):
            raise h.Failure(f"cookie not as expected: {cookies}")
        b.wait_for_page(first)
        if first.execute_script("return document.cookie") != "":
            raise h.Failure("the page's script can read the pairing cookie")

        print("a tap on pad sends the exact command")
        # Channel 3 (index 2) starts with pad on.
        tap(first, "#ch3 [data-key=pad]")
        h.wait_until("the pad command", lambda: h.settings_command(2, pad=0) in emulator.frames_in(RACK))

        print("phantom on: a tap sends nothing, the hold does")
        # Channel 1 (index 0): mic input, phantom off.
        tap(first, "#ch1 [data-key=phantom]")
        tap(first, "#ch1 [data-key=filter]")
        h.wait_until("the filter command", lambda: h.settings_command(0, filter_=1) in emulator.frames_in(RACK))
        if any(c[9] == 1 for c in commands_for(emulator, 0)):
            raise h.Failure("a tap on phantom switched it on")
        from selenium.webdriver.common.action_chains import ActionChains
        ActionChains(first).click_and_hold(first.find_element("css selector", "#ch1 [data-key=phantom]")) \
            .pause(1.2).release().perform()
        h.wait_until("the phantom command", lambda: h.settings_command(0, filter_=1, phantom=1) in emulator.frames_in(RACK))
        b.wait_for_value(first, "phantom shown on", "1/ch1.phantom", 1)
        tap(first, "#ch1 [data-key=phantom]")
        h.wait_until("phantom off with one tap", lambda: emulator.frames_in(RACK)[-1:] == [h.settings_command(0, filter_=1)])

        print("a change over OSC appears in the page")
        osc_int(serve.osc_port, "/tarn/rack/1/ch/1/gain", 50)
        b.wait_for_value(first, "the OSC gain in the page", "1/ch1.gain", 50)
        h.wait_until("the gain shown", lambda: first.find_element("css selector", "#ch1 .drag .value").text == "50")

        print("a change by the rack's own report appears in the page")
        subprocess.run([tarn_ctl, "set", "--sweep", SWEEP, RACK, "mono=1"], check=True, timeout=120)
        b.wait_for_value(first, "mono from the report", "1/mono", 1)

        print("two browsers stay in step")
        second.get(serve.control_link)
        b.wait_for_page(second)
        tap(second, "#rack [data-key=lock]")
        b.wait_for_value(first, "the lock set in the other browser", "1/lock", 1)
        name = first.find_element("css selector", "#ch2 input.name")
        name.clear()
        name.send_keys("Snare\n")
        b.wait_for_value(second, "the name typed in the other browser", "1/ch2.name", "Snare")

        print("the view-only link changes nothing")
        viewer.get(serve.view_link)
        b.wait_for_page(viewer)
        before = len(emulator.frames_in(RACK))
        for selector in ["#ch4 [data-key=pad]", "#rack [data-key=mono]"]:
            try:
                tap(viewer, selector)
            except Exception:
                pass   # the control does not take the click, as meant
        script_socket(viewer, "byHand")
        viewer.execute_script("window.byHand.socket.send(JSON.stringify({rack: 1, key: 'ch4.pad', value: 1 - arguments[0]}))",
                              b.value(viewer, "1/ch4.pad"))
        h.wait_until("the view-only refusal", lambda: any("view-only" in e for e in errors_of(viewer, "byHand")))
        # A change that does get through marks the end of the log to look at.
        tap(first, "#ch8 [data-key=front]")
        h.wait_until("the marker command", lambda: h.settings_command(7, front=1) in emulator.frames_in(RACK))
        after = emulator.frames_in(RACK)[before:]
        # Settings commands (code 99) only: the once-a-second polls go on meanwhile.
        if [f for f in after if f.startswith("63") and f != h.settings_command(7, front=1)]:
            raise h.Failure(f"the view-only page changed something: {after}")

        print("bad WebSocket messages get an error or a close; others stay served")
        script_socket(second, "bad")
        for text in ["{", '{"rack":1,"key":"ch1.pad","value":1,"extra":2}', '{"rack":1,"key":"ch1.nothing","value":1}']:
            second.execute_script("window.bad.socket.send(arguments[0])", text)
        h.wait_until("three errors", lambda: len(errors_of(second, "bad")) >= 3)
        second.execute_script("window.bad.socket.send('x'.repeat(100000))")
        h.wait_until("the close after a huge frame", lambda: script_state(second, "bad")["closed"] is not None)
        print("  closed with", script_state(second, "bad")["closed"])
        script_socket(second, "flood")
        second.execute_script("for (let i = 0; i < 2000; ++i) window.flood.socket.send('{}')")
        h.wait_until("the close after a flood", lambda: script_state(second, "flood")["closed"] is not None)
        print("  closed with", script_state(second, "flood")["closed"])
        tap(first, "#ch6 [data-key=filter]")
        b.wait_for_value(second, "the first page still served", "1/ch6.filter", 1)
        h.wait_until("the second page still linked", lambda: second.execute_script("return document.body.dataset.link") == "up")
    finally:
        for driver in (first, second, viewer):
            b.quit_browser(driver)


def screenshots(serve, folder):
    for name, width, height, mobile in [("web-remote-phone.png", 390, 844, True), ("web-remote-tablet.png", 1024, 768, False)]:
        driver = b.browser(width, height, mobile)
        try:
            driver.get(serve.control_link)
            b.wait_for_page(driver)
            time.sleep(0.3)   # a settled picture: the last values painted
            driver.save_screenshot(os.path.join(folder, name))
            print("wrote", os.path.join(folder, name))
        finally:
            b.quit_browser(driver)


def main():
    tarn_ctl, emulator_program = sys.argv[1], sys.argv[2]
    folder = sys.argv[4] if len(sys.argv) > 4 and sys.argv[3] == "--screenshots" else None
    b.selenium_or_skip()
    emulator = h.Emulator(emulator_program, [(RACK, "Stage Left 01")])
    serve = None
    try:
        serve = b.Serve(tarn_ctl, RACK, SWEEP)
        if folder:
            screenshots(serve, folder)
        else:
            check_pairing(serve)
            check_page(serve, emulator, tarn_ctl)
        print("passed")
        return 0
    except h.Failure as failure:
        print("FAILED:", failure)
        if serve:
            print("\n".join(serve.program.lines[-20:]))
        return 1
    finally:
        if serve:
            serve.stop()
        emulator.stop()


if __name__ == "__main__":
    sys.exit(main())
