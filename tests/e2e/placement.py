#!/usr/bin/env python3
"""The simulator's first screen, on the screens and at the scales people have.

For each screen size one Xvfb, under openbox (a window manager from Debian, which frames the
windows and reports their frames only after mapping them) or with no window manager; for each
scale (QT_SCALE_FACTOR) one simulator in it, checked and ended by Alt+S:

- every frame, title bar included, lies inside the screen's available area;
- the window "Conector DB-25", where shown, does not cover the tester window;
- the tester window has the keyboard focus (the active one), so that Alt+S, sent to whatever
  has the focus, ends the program at once;
- both windows carry the programs' icon (_NET_WM_ICON).

    placement.py SIMULATOR openbox|none WxH[,WxH...] [SCALE,...]
    placement.py SIMULATOR keys

"keys" drives the window by keyboard alone under openbox: Tab to the byte box, a byte typed
and sent by Return, the effect started and stopped by F4, "Envia" by F3, Escape (which must
not close the window) and Ctrl+Q (which must), each seen in the port's trace.

The state is waited for with a bound, and a failure says what was last seen. Only Python's
standard library, Xvfb, openbox, xdotool, xprop and xwininfo are used.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

from session_checks import (PIN_VIEW_TITLE, TESTER_TITLE, Failure, check, display_of,
                            program_ending, wait_until)

SCALES = ["1", "1.25", "1.5", "1.75", "2"]
TOOLS = {"Xvfb": "xvfb", "xdotool": "xdotool", "xprop": "x11-utils", "xwininfo": "x11-utils",
         "openbox": "openbox"}


class Display:
    """An Xvfb of @size, with openbox on it when @wm says so."""

    def __init__(self, workdir, size, wm):
        self.workdir, self.size, self.wm = workdir, size, wm

    def __enter__(self):
        read_end, write_end = os.pipe()
        self.log = open(os.path.join(self.workdir, "x.log"), "wb")
        self.xvfb = subprocess.Popen(
            # -noreset: with no window manager the simulator is the server's only client, and
            # a server that resets after it refuses the next one for a while.
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.size + "x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)
        os.close(write_end)
        display = display_of(read_end)
        if not display:
            self.__exit__()
            raise Failure("Xvfb did not start")
        self.env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb",
                        QT_FONT_DPI="96", LC_ALL="C.UTF-8",
                        XDG_RUNTIME_DIR=tempfile.mkdtemp(dir=self.workdir))
        for variable in ("QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "WAYLAND_DISPLAY",
                         "QT_STYLE_OVERRIDE"):
            self.env.pop(variable, None)
        self.openbox = None
        if self.wm == "openbox":
            config = os.path.join(self.workdir, "openbox")
            os.makedirs(config)
            self.openbox = subprocess.Popen(
                ["openbox", "--sm-disable"], env=dict(self.env, XDG_CONFIG_HOME=config),
                stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)
            # openbox runs once it names itself on the root window.
            wait_until(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.xprop("-root"), 15,
                       "openbox to manage the screen")
        return self

    def __exit__(self, *exc):
        for process in (self.openbox, self.xvfb):
            if process and process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.log.close()

    def run(self, *command):
        return subprocess.run(command, env=self.env, capture_output=True, text=True,
                              timeout=10).stdout

    def xprop(self, *args):
        return self.run("xprop", *args)

    def available(self):
        """The work area, as the window manager reports it; the whole screen without one."""
        found = re.search(r"_NET_WORKAREA\(CARDINAL\) = (\d+), (\d+), (\d+), (\d+)",
                          self.xprop("-root", "_NET_WORKAREA"))
        if found:
            return tuple(int(v) for v in found.groups())
        width, height = (int(v) for v in self.size.split("x"))
        return (0, 0, width, height)


def windows(display, title):
    found = display.run("xdotool", "search", "--name", "^%s$" % re.escape(title))
    return found.split()


def frame(display, window):
    """The window's frame (left, top, width, height), when mapped; None otherwise. Without a
    window manager the frame is the window itself."""
    info = display.run("xwininfo", "-id", window)
    if "IsViewable" not in info:
        return None
    value = lambda key: int(re.search(key + r":\s+(-?\d+)", info).group(1))
    x, y = value("Absolute upper-left X"), value("Absolute upper-left Y")
    width, height = value("Width"), value("Height")
    left = right = top = bottom = 0
    extents = re.search(r"= (\d+), (\d+), (\d+), (\d+)",
                        display.xprop("-id", window, "_NET_FRAME_EXTENTS"))
    if extents:
        left, right, top, bottom = (int(v) for v in extents.groups())
    elif display.wm != "none":
        return None  # not framed yet
    return (x - left, y - top, width + left + right, height + top + bottom)


def inside(rect, area):
    return (rect[0] >= area[0] and rect[1] >= area[1] and rect[0] + rect[2] <= area[0] + area[2]
            and rect[1] + rect[3] <= area[1] + area[3])


def overlap(a, b):
    return (a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3]
            and b[1] < a[1] + a[3])


def faults_of(display, tester, views, scale):
    """What is wrong now, or an empty list."""
    faults = []
    area = display.available()
    tester_frame = frame(display, tester)
    if tester_frame is None:
        return ["the tester window is not shown and framed"]
    # At 100 % on a screen with room for the pair, the tester window is at the form's place,
    # frame included (it is placed again once the window manager has framed it).
    if scale == "1" and area[2] >= 1280 and tester_frame[:2] != (276, 140):
        faults.append("the tester window's frame is at %s, not at the form's (276, 140)"
                      % (tester_frame[:2],))
    if not inside(tester_frame, area):
        faults.append("the tester window's frame %s is not inside %s" % (tester_frame, area))
    for view in views:
        view_frame = frame(display, view)
        if view_frame is None:
            continue
        if not inside(view_frame, area):
            faults.append("%r's frame %s is not inside %s" % (PIN_VIEW_TITLE, view_frame, area))
        if overlap(view_frame, tester_frame):
            faults.append("%r at %s covers the tester window at %s"
                          % (PIN_VIEW_TITLE, view_frame, tester_frame))
    focus = display.run("xdotool", "getwindowfocus").strip()
    if focus != tester:
        faults.append("the keyboard focus is on window %s, not on the tester window %s"
                      % (focus, tester))
    if display.wm != "none":
        active = display.run("xdotool", "getactivewindow").strip()
        if active != tester:
            faults.append("the active window is %s, not the tester window %s" % (active, tester))
    for window in [tester] + [v for v in views if frame(display, v)]:
        if "_NET_WM_ICON(CARDINAL)" not in display.xprop("-id", window, "_NET_WM_ICON"):
            faults.append("window %s has no icon" % window)
    return faults


def row(simulator, display, scale):
    log = open(os.path.join(display.workdir, "simulator-%s.log" % scale), "w+b")
    process = subprocess.Popen([simulator], env=dict(display.env, QT_SCALE_FACTOR=scale,
                                                     QT_LOGGING_RULES="tester.screenfit.debug=true"),
                               stdin=subprocess.DEVNULL, stdout=log, stderr=log)
    what = "%s at %s under %s" % (display.size, scale, display.wm)
    with program_ending(process, log):
        def tester_window():
            check(process.poll() is None, "the simulator ended with status %s before its "
                  "window appeared (%s)" % (process.poll(), what))
            return windows(display, TESTER_TITLE)
        tester = wait_until(tester_window, 30, "the tester window (%s)" % what)[0]
        last = []

        def settled():
            nonlocal last
            last = faults_of(display, tester, windows(display, PIN_VIEW_TITLE), scale)
            return not last
        try:
            wait_until(settled, 20, "the first screen as it should be (%s)" % what, 0.05)
        except Failure as failure:
            raise Failure("%s: %s" % (failure, "; ".join(last)))
        shown = [v for v in windows(display, PIN_VIEW_TITLE) if frame(display, v)]
        placed = "tester %s, view %s" % (frame(display, tester),
                                         frame(display, shown[0]) if shown else "not shown")
        # Alt+S to whatever has the focus: the tester window, so the program ends. Qt takes
        # its shortcuts once it has seen the focus arrive, which on a loaded machine may
        # come after the key: it is pressed again while the program runs.
        for _ in range(5):
            display.run("xdotool", "key", "alt+s")
            try:
                process.wait(2)
                break
            except subprocess.TimeoutExpired:
                pass
        check(process.poll() == 0, "Alt+S did not end the simulator with status 0 (%s): %s"
              % (what, process.poll()))
        print("ok   %s: %s" % (what, placed))


def keys(simulator):
    with tempfile.TemporaryDirectory(prefix="e2e-keys-") as workdir:
        with Display(workdir, "1024x768", "openbox") as display:
            trace_path = os.path.join(workdir, "trace.txt")
            log = open(os.path.join(workdir, "simulator.log"), "w+b")
            process = subprocess.Popen([simulator, "--trace", trace_path], env=display.env,
                                       stdin=subprocess.DEVNULL, stdout=log, stderr=log)
            with program_ending(process, log):
                keys_session(display, process, trace_path)
    print("1 passed, 0 failed")
    return 0


def keys_session(display, process, trace_path):
    def trace():
        try:
            with open(trace_path) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def key(*names):
        display.run("xdotool", "key", "--delay", "30", *names)

    def data_writes(byte):
        pattern = re.compile(r"out 0x0378 0x[0-9a-f]{2}%02x$" % byte)
        return sum(1 for line in trace() if pattern.match(line))

    tester = wait_until(lambda: windows(display, TESTER_TITLE), 30, "the tester window")[0]
    wait_until(lambda: display.run("xdotool", "getwindowfocus").strip() == tester, 20,
               "the keyboard focus on the tester window")
    wait_until(lambda: len(trace()) >= 2, 20, "the start-up's idle in the trace")
    # The focus starts in the address box; the byte box is the next stop. Qt may see the
    # focus arrive after the first keys, so the byte is typed and sent until it arrives.
    def sent():
        if data_writes(0x5A):
            return True
        key("Tab", "ctrl+a")
        display.run("xdotool", "type", "--delay", "30", "$5A")
        key("Return")
        try:
            wait_until(lambda: data_writes(0x5A), 3, "")
        except Failure:
            key("shift+Tab")
        return data_writes(0x5A) > 0
    wait_until(sent, 30, "Return in the byte box to send $5A to the data register")
    before = len(trace())
    key("F4")
    try:
        wait_until(lambda: len(trace()) >= before + 10, 20, "F4 to start the effect (ten writes)")
    except Failure:
        raise Failure("no effect after F4; the trace ends %s" % trace()[-6:])
    key("F4")
    # Stopped, the effect writes nothing more: F3 ("Envia") then writes $5A again, last.
    sent_before = data_writes(0x5A)
    key("F3")
    wait_until(lambda: data_writes(0x5A) > sent_before, 20, "F3 to send the byte again")
    key("Escape")
    # Escape is no way out: the window still answers F3 after it.
    sent_before = data_writes(0x5A)
    key("F3")
    wait_until(lambda: data_writes(0x5A) > sent_before, 20,
               "F3 answered after Escape (Escape must not close the window)")
    check(process.poll() is None, "Escape ended the simulator")
    key("ctrl+q")
    try:
        status = process.wait(20)
    except subprocess.TimeoutExpired:
        raise Failure("Ctrl+Q did not end the simulator within 20 s")
    check(status == 0, "Ctrl+Q ended the simulator with status %s, not 0" % status)
    print("ok   keys: Tab, Return, F4, F3, Escape, Ctrl+Q")


def main(argv):
    if len(argv) == 3 and argv[2] == "keys":
        try:
            return keys(argv[1])
        except Failure as failure:
            print("FAIL keys: %s" % failure)
            print("0 passed, 1 failed")
            return 1
    if len(argv) < 4:
        sys.exit(__doc__)
    simulator, wm, sizes = argv[1], argv[2], argv[3].split(",")
    scales = argv[4].split(",") if len(argv) > 4 else SCALES
    missing = [tool for tool in TOOLS if shutil.which(tool) is None
               and (tool != "openbox" or wm == "openbox")]
    if missing:
        sys.exit("missing: %s (apt install %s)"
                 % (", ".join(missing), " ".join(sorted({TOOLS[t] for t in missing}))))
    failures = []
    for size in sizes:
        with tempfile.TemporaryDirectory(prefix="e2e-placement-") as workdir:
            with Display(workdir, size, wm) as display:
                for scale in scales:
                    try:
                        row(simulator, display, scale)
                    except Failure as failure:
                        print("FAIL %s at %s under %s: %s" % (size, scale, wm, failure))
                        failures.append(failure)
    passed = len(sizes) * len(scales) - len(failures)
    print("%d passed, %d failed" % (passed, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
