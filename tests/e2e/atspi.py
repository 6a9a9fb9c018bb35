#!/usr/bin/env python3
"""The simulator's windows as a screen reader reads them: through AT-SPI, as Orca does.

Run under a session bus of its own (dbus-run-session), which starts the accessibility bus and
its registry (at-spi2-core) when asked. The simulator runs in an Xvfb of its own with
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, as under a desktop where a screen reader is on; the tree
is read through pyatspi (python3-pyatspi), and a real click (xdotool) on "LED1" must reach the
reader as the LED's and the pin's new checked state, with the event that announces it.

    dbus-run-session -- atspi.py SIMULATOR
"""

import os
import re
import subprocess
import sys
import tempfile

from session_checks import (PIN_VIEW_TITLE, TESTER_TITLE, Failure, check, display_of,
                            program_ending, wait_until)

try:
    import pyatspi
    from gi.repository import GLib
except ImportError as error:
    sys.exit("missing: %s (apt install python3-pyatspi)" % error)

BTN_LED1 = (60, 228)  # client pixels of the tester window


def pump():
    """Lets pyatspi take in what the bus has delivered: events and the cache's updates."""
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def poll(predicate, timeout, what):
    def pumped():
        pump()
        return predicate()
    return wait_until(pumped, timeout, what, 0.05)


def descendants(node, depth=0):
    if depth > 8 or node is None:
        return
    yield node
    for child in node:
        yield from descendants(child, depth + 1)


def find(root, role, name):
    for node in descendants(root):
        if node.getRoleName() == role and node.name == name:
            return node
    raise Failure("no %s named %r under %r; there are: %s"
                  % (role, name, root.name,
                     ", ".join("%s %r" % (n.getRoleName(), n.name) for n in descendants(root))))


def has(node, state):
    return node.getState().contains(state)


def start_xvfb(workdir):
    read_end, write_end = os.pipe()
    log = open(os.path.join(workdir, "xvfb.log"), "wb")
    process = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                "1600x1000x24", "-nolisten", "tcp"],
                               pass_fds=(write_end,), stdout=log, stderr=log)
    os.close(write_end)
    display = display_of(read_end)
    if not display:
        raise Failure("Xvfb did not start")
    return process, display

def session(simulator, workdir):
    check("DBUS_SESSION_BUS_ADDRESS" in os.environ, "no session bus: run under dbus-run-session")
    xvfb, display = start_xvfb(workdir)
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", QT_FONT_DPI="96",
               LC_ALL="C.UTF-8", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               XDG_RUNTIME_DIR=tempfile.mkdtemp(dir=workdir))
    for variable in ("QT_SCALE_FACTOR", "WAYLAND_DISPLAY", "QT_STYLE_OVERRIDE"):
        env.pop(variable, None)
    log = open(os.path.join(workdir, "simulator.log"), "w+b")
    events = []
    pyatspi.Registry.registerEventListener(
        lambda event: events.append((event.source.name, event.type, event.detail1)),
        "object:state-changed:checked")
    process = subprocess.Popen([simulator], env=env, stdin=subprocess.DEVNULL, stdout=log,
                               stderr=log)
    try:
        with program_ending(process, log):
            def application():
                for app in pyatspi.Registry.getDesktop(0):
                    if app is not None and app.name == "tester-paralela-sim":
                        return app
                return None
            app = poll(application, 30, "the simulator on the accessibility bus")
            tester = poll(lambda: next((w for w in app if w and w.name == TESTER_TITLE), None), 20,
                          "the tester window in the tree")
            view = poll(lambda: next((w for w in app if w and w.name == PIN_VIEW_TITLE), None), 20,
                        "the connector view in the tree")

            # The twelve LEDs: named, read-only check boxes, off at start.
            for name in ["LED%d" % k for k in range(1, 9)] + ["Strobe", "Auto Feed", "Init",
                                                              "SLCT in"]:
                led = find(tester, "check box", name)
                check(has(led, pyatspi.STATE_READ_ONLY), "%s is not read-only" % name)
                check(not has(led, pyatspi.STATE_CHECKED), "%s is on at start" % name)
                check(led.description, "%s has no description" % name)
            # The edit boxes named by their labels, and labelled by them.
            for name in ("Endereço porta paralela:", "Byte a enviar"):
                box = find(tester, "text", name)
                labels = [target.name for relation in box.getRelationSet()
                          if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
                          for target in (relation.getTarget(i)
                                         for i in range(relation.getNTargets()))]
                check(name in labels,
                      "the box %r is not labelled by its label: %s" % (name, labels))
            # The banner, named, with its text.
            banner = find(tester, "label", "Letreiro")
            check(banner.description.startswith("Tester para porta paralela e programador ATMEL"),
                  "the banner's text is %r" % banner.description)
            # The connector: one item per pin, with its level.
            connector = find(view, "image", "DB-25 connector")
            check(connector.childCount == 25, "the connector has %d items" % connector.childCount)
            d0 = find(connector, "check box", "Pin 2, D0")
            ack = find(connector, "check box", "Pin 10, nAck")
            find(connector, "label", "Pin 25, ground")
            check(not has(d0, pyatspi.STATE_CHECKED), "pin 2 is high at start")
            check(has(ack, pyatspi.STATE_CHECKED), "pin 10 is low at start (nothing attached)")

            # A real click on "LED1": the LED and pin 2 follow, and the reader is told.
            window = subprocess.run(
                ["xdotool", "search", "--sync", "--onlyvisible", "--name",
                 "^%s$" % re.escape(TESTER_TITLE)],
                env=env, capture_output=True, text=True, timeout=20).stdout.split()[0]
            subprocess.run(["xdotool", "mousemove", "--window", window, str(BTN_LED1[0]),
                            str(BTN_LED1[1]), "click", "1"], env=env, check=True, timeout=10)
            led1 = find(tester, "check box", "LED1")
            poll(lambda: has(led1, pyatspi.STATE_CHECKED), 20, "LED1 checked after its click")
            poll(lambda: has(d0, pyatspi.STATE_CHECKED), 20, "pin 2 checked after LED1's click")
            poll(lambda: ("LED1", "object:state-changed:checked", 1) in events, 20,
                 "the reader told that LED1 is now checked (events: %s)" % events)
            poll(lambda: ("Pin 2, D0", "object:state-changed:checked", 1) in events, 20,
                 "the reader told that pin 2 is now high")
            print("ok   AT-SPI: LEDs, edit boxes, banner, connector pins; a click's new states")
    finally:
        xvfb.terminate()
        xvfb.wait()


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    with tempfile.TemporaryDirectory(prefix="e2e-atspi-") as workdir:
        try:
            session(argv[1], workdir)
        except Failure as failure:
            print("FAIL AT-SPI: %s" % failure)
            print("0 passed, 1 failed")
            return 1
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
