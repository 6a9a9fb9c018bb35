#!/usr/bin/env python3
"""End-to-end sessions of tester-paralela-sim in a real X server.

Each session starts its own Xvfb (no window manager), runs the simulator with --trace and
--vcd, drives it with real X input events (xdotool), looks at it through screenshots
(ImageMagick's import) and reads the waveform back through sigrok-cli. Positions are the
window's client pixels, as its layout places the controls.

    sim_session.py SIMULATOR SESSION...
        SESSION: command_line, startup, buttons, effect, faults, programmer, reopen, or all

Set E2E_SHOTS=DIR to keep screenshots (PNG) of the windows in DIR. Only Python's standard
library is used.
"""

import fcntl
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

from session_checks import PIN_VIEW_TITLE, TESTER_TITLE, Failure, check, display_of, wait_until

SCREEN = "1600x1000x24"

# Where the tools come from, for the message when one is missing.
TOOLS = {
    "Xvfb": "xvfb",
    "xdotool": "xdotool",
    "import": "imagemagick",
    "sigrok-cli": "sigrok-cli",
}

# Centres of the tester's controls, client pixels (left + width / 2, top + height / 2).
BTN_LED = {k: (61, 228 + 32 * (k - 1)) for k in range(2, 9)}
BTN_LED[1] = (60, 228)
ED_CONT = (112, 106)
SP_BTN_ESCREVER = (168, 107)
SP_BTN_LEDS = (112, 144)
# The "Tipo" group (24, 168) 105 x 33 lays out its items "1" and "2" in two columns; in a
# screenshot the round mark of item "2" is centred at (85, 190).
RG_MODO_ITEM_2 = (85, 190)
BTN_INIT = (285, 196)
BTN_ALL_ON = (328, 260)
BTN_ATMEL = (328, 412)
BANNER = (168, 8, 257, 41)  # left, top, width, height


def led_centre(k):
    """LED1 ... LED8, 22 x 22 at (112, 216 + 32 (k - 1))."""
    return (123, 227 + 32 * (k - 1))


CONTROL_LED_CENTRES = {"Strobe": (347, 131), "AFeed": (347, 163), "Init": (347, 195),
                       "SLCT": (347, 227)}

# The pin view draws the connector at its top left on a fixed grid: the female connector seen
# from the front, pins 1-13 right to left in the top row, 14-25 right to left below.
PIN_PITCH, PIN_MARGIN, TOP_ROW_Y, BOTTOM_ROW_Y = 34, 44, 114, 150
PIN_HIGH, PIN_LOW = (0xFF, 0x3C, 0x28), (0x4A, 0x14, 0x10)
INPUT_HIGH, INPUT_LOW = (0xA8, 0xC8, 0xFF), (0x34, 0x46, 0x6A)


def pin_centre(pin):
    if pin <= 13:
        return (PIN_MARGIN + (13 - pin) * PIN_PITCH, TOP_ROW_Y)
    return (PIN_MARGIN + PIN_PITCH // 2 + (25 - pin) * PIN_PITCH, BOTTOM_ROW_Y)


# The twelve outputs: pin, signal, and how the port's registers drive it.
DATA_PINS = [(bit + 2, "D%d" % bit) for bit in range(8)]
CONTROL_PINS = [(1, "nStrobe", 0, True), (14, "nAutoFd", 1, True), (16, "nInit", 2, False),
                (17, "nSelectIn", 3, True)]
INPUT_PINS = [(10, "nAck"), (11, "Busy"), (12, "PaperOut"), (13, "Select"), (15, "nError")]
WIRES = (["pin%02d_%s" % (pin, name) for pin, name in DATA_PINS]
         + ["pin%02d_%s" % (pin, name) for pin, name, _, _ in CONTROL_PINS]
         + ["pin%02d_%s" % (pin, name) for pin, name in INPUT_PINS])

# The effect's data bytes, one a tick, from the effect button (mode 1) and from "Tipo".
MODE1_CYCLE = ([(1 << (n + 1)) - 1 for n in range(8)] + [0xFF]
               + [(0xFF << (n + 1)) & 0xFF for n in range(8)] + [0x00])
MODE2_CYCLE = [0x81, 0x42, 0x24, 0x18, 0x24, 0x42, 0x42]
IDLE = ["out 0x037a 0x0b0b", "out 0x0378 0x0000"]


# --- The port, replayed from the trace ---------------------------------------------------

class PortReplay:
    """The parallel port's registers as the trace's operations leave them."""

    def __init__(self):
        self.data = 0
        self.control = 0
        self.inputs = {pin: True for pin, _ in INPUT_PINS}  # nothing attached: all high

    def apply(self, line):
        kind, address, word = line.split()
        if kind == "switch":  # "switch pin10_nAck 0"
            self.inputs[int(address[3:5])] = word == "1"
            return
        if kind != "out":
            return
        address, word = int(address, 16), int(word, 16)
        self._write(address, word & 0xFF)
        self._write(address + 1, word >> 8)

    def _write(self, address, byte):
        if address == 0x378:
            self.data = byte
        elif address == 0x37A:
            self.control = byte & 0x3F

    def levels(self):
        data = 0xFF if self.control & 0x20 else self.data
        levels = [bool(data >> bit & 1) for bit in range(8)]
        levels += [bool(self.control >> bit & 1) != inverted for _, _, bit, inverted in CONTROL_PINS]
        levels += [self.inputs[pin] for pin, _ in INPUT_PINS]
        return tuple(levels)


def replayed_states(lines):
    """The distinct successive pin levels from power-on through the trace."""
    port = PortReplay()
    states = [port.levels()]
    for line in lines:
        port.apply(line)
        if port.levels() != states[-1]:
            states.append(port.levels())
    return states


def data_bytes(lines):
    """The bytes written to the data register, in order."""
    return [int(line.split()[2], 16) & 0xFF for line in lines
            if line.startswith("out 0x0378 ")]


# --- Images -----------------------------------------------------------------------------

class Image:
    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    @staticmethod
    def from_ppm(data):
        match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
        if not match or match.group(3) != b"255":
            raise Failure("import did not give an 8-bit PPM")
        width, height = int(match.group(1)), int(match.group(2))
        return Image(width, height, data[match.end():match.end() + width * height * 3])

    def pixel(self, x, y):
        at = (y * self.width + x) * 3
        return tuple(self.rgb[at:at + 3])

    def crop(self, left, top, width, height):
        rows = [self.rgb[((top + y) * self.width + left) * 3:
                         ((top + y) * self.width + left + width) * 3] for y in range(height)]
        return Image(width, height, b"".join(rows))

    def save_png(self, path):
        raw = b"".join(b"\0" + self.rgb[y * self.width * 3:(y + 1) * self.width * 3]
                       for y in range(self.height))

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body
                    + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n")
            out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            out.write(chunk(b"IDAT", zlib.compress(raw, 6)))
            out.write(chunk(b"IEND", b""))


def close_to(colour, expected, tolerance=12):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def red_led_lit(colour):
    """An LED in clRed/clMaroon: lit is bright red, unlit a dark maroon."""
    r, g, b = colour
    return r >= 200 and g < 110 and b < 110


def red_led_dark(colour):
    r, g, b = colour
    return r < 180 and g < 40 and b < 40


# --- The X server and the simulator ------------------------------------------------------

class XServer:
    """An Xvfb of our own on a display number it picks itself, with no window manager."""

    def __init__(self, workdir):
        self.workdir = workdir

    def __enter__(self):
        read_end, write_end = os.pipe()
        self.log = open(os.path.join(self.workdir, "xvfb.log"), "wb")
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", SCREEN, "-nolisten", "tcp"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)
        os.close(write_end)
        self.display = display_of(read_end)
        if not self.display:
            self._stop()
            raise Failure("Xvfb did not start: %s" % self._log_text())
        return self

    def __exit__(self, *exc):
        self._stop()

    def _stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()

    def _log_text(self):
        with open(os.path.join(self.workdir, "xvfb.log"), errors="replace") as log:
            return log.read().strip()


class Session:
    """tester-paralela-sim --trace --vcd on an X server, found and driven by its windows.

    @outputs, when given, replaces the command line's options: a function of the session's
    folder that returns the arguments; "{trace}" and "{vcd}" in them stand for the session's
    trace.txt and pins.vcd. @stdout is the program's standard output (the log when None);
    @env adds to the simulator's environment."""

    def __init__(self, simulator, name, outputs=None, stdout=None, env=None):
        self.simulator = simulator
        self.name = name
        self.outputs = outputs
        self.stdout = stdout
        self.extra_env = env or {}

    def __enter__(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="e2e-sim-")
        self.dir = self.tmp.name
        self.trace_path = os.path.join(self.dir, "trace.txt")
        self.vcd_path = os.path.join(self.dir, "pins.vcd")
        arguments = ["--trace", "{trace}", "--vcd", "{vcd}"]
        if self.outputs:
            arguments = self.outputs(self.dir)
        traced = "{trace}" in arguments
        arguments = [a.format(trace=self.trace_path, vcd=self.vcd_path) for a in arguments]
        self.xserver = XServer(self.dir).__enter__()
        runtime = os.path.join(self.dir, "runtime")
        os.mkdir(runtime, 0o700)
        self.env = dict(os.environ, DISPLAY=self.xserver.display, QT_QPA_PLATFORM="xcb",
                        QT_FONT_DPI="96", LC_ALL="C.UTF-8", XDG_RUNTIME_DIR=runtime)
        for variable in ("QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "WAYLAND_DISPLAY"):
            self.env.pop(variable, None)
        simulator_env = dict(self.env, **self.extra_env)
        self.log = open(os.path.join(self.dir, "simulator.log"), "wb")
        self.process = subprocess.Popen(
            [self.simulator, *arguments], env=simulator_env, stdin=subprocess.DEVNULL,
            stdout=self.log if self.stdout is None else self.stdout, stderr=self.log)
        try:
            self.tester = self.find_window(TESTER_TITLE)
            self.pin_view = self.find_window(PIN_VIEW_TITLE)
            # The start-up's idle has reached the port once the window runs.
            if traced:
                self.wait_lines(2)
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *exc):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.log.close()
        self.xserver.__exit__()
        if exc and exc[0] is not None:
            print("--- simulator output ---\n" + self.output(), file=sys.stderr)
        self.tmp.cleanup()

    def output(self):
        with open(os.path.join(self.dir, "simulator.log"), errors="replace") as log:
            return log.read()

    def xdotool(self, *args, timeout=10):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True,
                                text=True, timeout=timeout)
        if result.returncode != 0:
            raise Failure("xdotool %s failed: %s" % (" ".join(args), result.stderr.strip()))
        return result.stdout

    def find_window(self, title):
        try:
            found = self.xdotool("search", "--sync", "--onlyvisible", "--name",
                                 "^%s$" % re.escape(title), timeout=20)
        except subprocess.TimeoutExpired:
            raise Failure("no window titled %r appeared within 20 s\n%s"
                          % (title, self.output()))
        return found.split()[0]

    def geometry(self, window):
        values = dict(line.split("=", 1) for line in
                      self.xdotool("getwindowgeometry", "--shell", window).split())
        return tuple(int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))

    # Input

    def click(self, position, window=None):
        x, y = position
        self.xdotool("mousemove", "--window", window or self.tester, str(x), str(y),
                     "sleep", "0.05", "click", "1")

    def type_into(self, position, text):
        self.click(position)
        self.xdotool("key", "ctrl+a")
        self.xdotool("type", "--delay", "20", text)

    def alt_s(self):
        """A real Alt+S to the tester window, given the keyboard focus first (there is no
        window manager to do it). The window takes its shortcuts once Qt has seen the focus
        arrive; on a busy machine that can come after the key, so the key is pressed again
        while the program still runs."""
        for _ in range(3):
            self.xdotool("windowfocus", self.tester)
            time.sleep(0.2)
            self.xdotool("key", "alt+s")
            try:
                self.process.wait(3)
                return
            except subprocess.TimeoutExpired:
                pass

    def wait_exit(self, timeout=10):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the simulator was still running %d s after Alt+S" % timeout)

    # The trace

    def lines(self):
        with open(self.trace_path) as trace:
            text = trace.read()
        return text.split("\n")[:-1]  # only complete lines

    def wait_lines(self, count, timeout=5):
        return wait_until(lambda: len(self.lines()) >= count and self.lines(), timeout,
                          "%d trace lines (have %d)" % (count, len(self.lines())))

    def expect(self, action, expected, what):
        """Runs @action and checks that exactly @expected reached the port."""
        before = len(self.lines())
        action()
        self.wait_lines(before + len(expected))
        time.sleep(0.15)  # anything more would come now
        got = self.lines()[before:]
        check(got == expected, "%s: expected port operations %s, got %s"
              % (what, expected, got))

    # Screens

    def shot(self, window):
        """What @window shows now, in its client pixels."""
        result = subprocess.run(["import", "-window", window, "-depth", "8", "ppm:-"],
                                env=self.env, capture_output=True, timeout=20)
        if result.returncode != 0:
            raise Failure("import failed: %s" % result.stderr.decode(errors="replace"))
        return Image.from_ppm(result.stdout)

    def keep(self, image, name):
        folder = os.environ.get("E2E_SHOTS")
        if folder:
            os.makedirs(folder, exist_ok=True)
            image.save_png(os.path.join(folder, "%s-%s.png" % (self.name, name)))

    # The waveform

    def vcd_states(self, path=None):
        """The distinct successive levels of the recording, as sigrok-cli reads it."""
        result = subprocess.run(
            ["sigrok-cli", "-I", "vcd:compress=10", "-i", path or self.vcd_path,
             "-O", "csv:header=false:label=channel"],
            capture_output=True, text=True, timeout=60)
        check(result.returncode == 0, "sigrok-cli could not read the recording: "
              + result.stderr.strip())
        rows = [line for line in result.stdout.splitlines()
                if line and not line.startswith((";", "META"))]
        check(rows and rows[0].split(",") == WIRES,
              "sigrok-cli channels: expected %s, got %s" % (WIRES, rows[:1]))
        states = []
        for row in rows[1:]:
            state = tuple(value == "1" for value in row.split(","))
            if not states or states[-1] != state:
                states.append(state)
        return states

    def check_vcd_matches_trace(self, path=None):
        expected = replayed_states(self.lines())
        got = self.vcd_states(path)
        check(got == expected, "the recording read back through sigrok-cli has %d states, "
              "the trace %d; first difference at %s"
              % (len(got), len(expected),
                 next((i for i, (a, b) in enumerate(zip(got, expected)) if a != b),
                      min(len(got), len(expected)))))
        with open(path or self.vcd_path) as vcd:
            last = vcd.read().rstrip("\n").split("\n")[-1]
        check(re.fullmatch(r"#\d+", last), "the recording does not end with its end time: %r"
              % last)
        return got


def check_pins(view, high, low, what):
    for pin in high + low:
        colour = view.pixel(*pin_centre(pin))
        expected = PIN_HIGH if pin in high else PIN_LOW
        check(close_to(colour, expected), "%s: pin %d in the pin view is %s, expected %s (%s)"
              % (what, pin, colour, expected, "high" if pin in high else "low"))


def check_leds(tester, lit, dark, what):
    for k in lit + dark:
        colour = tester.pixel(*led_centre(k))
        ok = red_led_lit(colour) if k in lit else red_led_dark(colour)
        check(ok, "%s: LED%d is %s, expected %s" % (what, k, colour,
                                                    "lit" if k in lit else "dark"))


# --- Sessions ----------------------------------------------------------------------------

def session_startup(simulator):
    """Start-up, the banner moving, the pin view beside the tester, Alt+S."""
    with Session(simulator, "startup") as session:
        check(session.lines()[:2] == IDLE,
              "first trace lines: expected %s, got %s" % (IDLE, session.lines()[:2]))

        def banner():
            return session.shot(session.tester).crop(*BANNER).rgb

        first = banner()
        check(len(set(first)) > 2, "the banner shows nothing")
        wait_until(lambda: banner() != first, 3, "the banner to move", interval=0.1)

        tester = session.geometry(session.tester)
        view = session.geometry(session.pin_view)
        check(view[0] >= tester[0] + tester[2] and view[1] == tester[1],
              "the pin view %s is not beside the tester %s" % (view, tester))
        pins = session.shot(session.pin_view)
        session.keep(session.shot(session.tester), "tester")
        session.keep(pins, "pins")
        check_pins(pins, [], [2, 3, 4, 5, 6, 7, 8, 9, 1, 14, 16, 17], "after start-up")

        session.alt_s()
        check(session.wait_exit() == 0, "Alt+S: exit status %s" % session.process.returncode)
        check(session.lines() == IDLE, "the banner or the exit wrote to the port: %s"
              % session.lines()[2:])
        session.check_vcd_matches_trace()


def session_buttons(simulator):
    """Pin buttons, a control line, "Liga todos", "Envia" with a typed byte."""
    with Session(simulator, "buttons") as session:
        session.expect(lambda: session.click(BTN_LED[3]), ["out 0x0378 0x0404"], "LED3")
        session.expect(lambda: session.click(BTN_LED[5]), ["out 0x0378 0x1414"], "LED5")
        check_leds(session.shot(session.tester), [3, 5], [1, 2, 4, 6, 7, 8], "LED3, LED5")
        check_pins(session.shot(session.pin_view), [4, 6], [2, 3, 5, 7, 8, 9, 1, 14, 16, 17],
                   "LED3, LED5")
        session.expect(lambda: session.click(BTN_LED[3]), ["out 0x0378 0x1010"], "LED3 again")

        session.expect(lambda: session.click(BTN_INIT),
                       ["out 0x0378 0x0000", "out 0x037a 0x0f0f", "out 0x0378 0x0000"], "Init")
        tester = session.shot(session.tester)
        init = tester.pixel(*CONTROL_LED_CENTRES["Init"])
        check(close_to(init, (255, 200, 100), 40), "Init lit: its LED is %s" % (init,))
        check_leds(tester, [], [5], "Init clears the data LEDs")
        check_pins(session.shot(session.pin_view), [16], [2, 6, 1, 14, 17], "Init")

        session.expect(lambda: session.click(BTN_ALL_ON),
                       ["out 0x037a 0x0404", "out 0x0378 0x0000"], "Liga todos")
        check_pins(session.shot(session.pin_view), [1, 14, 16, 17], [2, 9], "Liga todos")

        # A click on an input's pin switches it: trace, view and, below, the recording.
        session.expect(lambda: session.click(pin_centre(10), session.pin_view),
                       ["switch pin10_nAck 0"], "pin 10 clicked")
        wait_until(lambda: close_to(session.shot(session.pin_view).pixel(*pin_centre(10)),
                                    INPUT_LOW), 5, "pin 10 shown low")
        session.expect(lambda: session.click(pin_centre(10), session.pin_view),
                       ["switch pin10_nAck 1"], "pin 10 clicked again")
        wait_until(lambda: close_to(session.shot(session.pin_view).pixel(*pin_centre(10)),
                                    INPUT_HIGH), 5, "pin 10 shown high again")

        session.type_into(ED_CONT, "$1FF")
        session.expect(lambda: session.click(SP_BTN_ESCREVER), ["out 0x0378 0xffff"],
                       'Envia "$1FF"')
        # "Envia" leaves the indicators alone: the pins show what the LEDs do not.
        pins = session.shot(session.pin_view)
        check_pins(pins, [2, 3, 4, 5, 6, 7, 8, 9, 1, 14, 16, 17], [], "Envia $1FF")
        check_leds(session.shot(session.tester), [], [1, 8], "Envia $1FF")
        session.keep(pins, "pins")

        session.alt_s()
        check(session.wait_exit() == 0, "Alt+S: exit status %s" % session.process.returncode)
        states = session.check_vcd_matches_trace()
        check(states[-1] == (True,) * len(WIRES), "final levels read back: %s" % (states[-1],))


def check_effect(data, switched_at):
    """Mode 1 from the effect button up to the "Tipo" click, then mode 2 from its -1 step."""
    mode1 = data[:switched_at]
    for i, byte in enumerate(mode1):
        check(byte == MODE1_CYCLE[i % len(MODE1_CYCLE)],
              "mode 1, tick %d: data 0x%02x, expected 0x%02x in %s"
              % (i + 1, byte, MODE1_CYCLE[i % len(MODE1_CYCLE)], [hex(b) for b in mode1]))
    # The click's -1 step: the mode change clears the data lines, then rewrites them.
    check(data[switched_at:switched_at + 2] == [0, 0],
          "mode change: expected 0x00, 0x00, got %s" % data[switched_at:switched_at + 2])
    mode2 = data[switched_at + 2:]
    for i, byte in enumerate(mode2):
        check(byte == MODE2_CYCLE[i % len(MODE2_CYCLE)],
              "mode 2, tick %d: data 0x%02x, expected 0x%02x in %s"
              % (i + 1, byte, MODE2_CYCLE[i % len(MODE2_CYCLE)], [hex(b) for b in mode2]))


def check_pins_follow_effect(session, what):
    """A shot of the pin view while ticks run shows one of the data bytes written around it:
    the last one before the shot (or one of the two before, not yet painted on a busy
    machine), or one written while it was taken."""
    before = data_bytes(session.lines())
    pins = session.shot(session.pin_view)
    after = data_bytes(session.lines())
    candidates = set(before[-3:] + after[len(before):])
    shown = 0
    for pin, _ in DATA_PINS:
        colour = pins.pixel(*pin_centre(pin))
        check(close_to(colour, PIN_HIGH) or close_to(colour, PIN_LOW),
              "%s: pin %d is neither lit nor dark: %s" % (what, pin, colour))
        shown |= close_to(colour, PIN_HIGH) << (pin - 2)
    check(shown in candidates, "%s: the pin view shows data 0x%02x, the port had %s"
          % (what, shown, [hex(b) for b in sorted(candidates)]))
    return pins


def session_effect(simulator):
    """The effect in mode 1, "Tipo" 2 while it runs, mode 2, and the effect stopped."""
    with Session(simulator, "effect") as session:
        start = len(session.lines())
        session.click(SP_BTN_LEDS)
        session.wait_lines(start + 2)
        check(session.lines()[start:start + 2] == IDLE,
              "effect button: expected %s first, got %s"
              % (IDLE, session.lines()[start:start + 2]))
        ticks = start + 2
        # About two seconds: twenty ticks, more than one period of the port's pattern.
        for _ in range(3):
            check_pins_follow_effect(session, "mode 1")
        wait_until(lambda: len(data_bytes(session.lines()[ticks:])) >= 20, 6, "20 mode 1 ticks")
        session.keep(check_pins_follow_effect(session, "mode 1"), "pins-mode1")

        session.click(RG_MODO_ITEM_2)
        wait_until(lambda: sum(session.shot(session.tester).pixel(*RG_MODO_ITEM_2)) < 300, 3,
                   '"Tipo" item 2 to be marked')
        wait_until(lambda: data_bytes(session.lines()[ticks:]).count(0x81) >= 3, 6,
                   "three mode 2 periods")
        for _ in range(3):
            check_pins_follow_effect(session, "mode 2")
        session.keep(check_pins_follow_effect(session, "mode 2"), "pins-mode2")
        session.keep(session.shot(session.tester), "tester-mode2")

        stop = len(session.lines())
        session.click(SP_BTN_LEDS)
        stopped = wait_until(lambda: IDLE[0] in session.lines()[stop:] and session.lines(), 3,
                             "the effect to stop")
        at = stopped.index(IDLE[0], stop)
        time.sleep(0.35)  # three ticks' time: none may come
        check(session.lines()[at:] == IDLE, "after stopping the effect: %s"
              % session.lines()[at:])
        check_pins(session.shot(session.pin_view), [], [p for p, _ in DATA_PINS] + [1, 14, 16, 17],
                   "effect stopped")

        data = data_bytes(session.lines()[ticks:at])
        switched = next((i for i in range(len(data) - 2) if data[i:i + 3] == [0, 0, 0x81]), None)
        check(switched is not None and switched >= 18,
              "no mode change after a full mode 1 period in %s" % [hex(b) for b in data])
        check_effect(data, switched)
        check(len(data) - switched - 2 >= 14, "fewer than two mode 2 periods")
        # Mode 1 is a read of the data register and a write of its byte with one bit flipped.
        for line in session.lines()[ticks:ticks + 2 * switched]:
            check(re.fullmatch(r"(in|out) 0x0378 0x[0-9a-f]{4}", line),
                  "mode 1 touched another register: %s" % line)

        session.alt_s()
        check(session.wait_exit() == 0, "Alt+S: exit status %s" % session.process.returncode)
        session.check_vcd_matches_trace()


RECORDER = """#!/bin/sh
partial=$(mktemp '%(runs)s/partial.XXXXXX') || exit 1
printf '%%s\\n' "$0" "$@" > "$partial" && mv "$partial" "$partial.run"
"""


def write_recorder(path, runs):
    """A script at @path that leaves, for each run, a file "*.run" in @runs with the path it
    was started as and its arguments, one a line."""
    with open(path, "w") as script:
        script.write(RECORDER % {"runs": runs})
    os.chmod(path, 0o755)


def recorded_runs(runs):
    return sorted(open(os.path.join(runs, name)).read().splitlines()
                  for name in os.listdir(runs) if name.endswith(".run"))


def session_programmer(simulator):
    """"Programar ATMEL" on a copy of the simulator with the programmer beside it: a Linux
    stand-in before another on the PATH, then a Windows one under a stand-in wine."""
    with tempfile.TemporaryDirectory(prefix="e2e-sim-programmer-") as folder:
        own, elsewhere, runs = (os.path.join(folder, name) for name in ("own", "path", "runs"))
        for path in (own, elsewhere, runs):
            os.mkdir(path)
        copy = os.path.join(own, os.path.basename(simulator))
        shutil.copy2(simulator, copy)
        beside = os.path.join(own, "Vorpaxo.exe")
        write_recorder(beside, runs)
        write_recorder(os.path.join(elsewhere, "Vorpaxo.exe"), runs)
        wine = os.path.join(elsewhere, "wine")
        write_recorder(wine, runs)
        path = elsewhere + ":/usr/bin:/bin"

        with Session(copy, "programmer", env={"PATH": path}) as session:
            session.expect(lambda: session.click(BTN_ATMEL), IDLE, "Programar ATMEL")
            wait_until(lambda: recorded_runs(runs), 20, "the programmer beside the simulator")
            check(recorded_runs(runs) == [[beside]], "expected one run of %s with no arguments, "
                  "got %s" % (beside, recorded_runs(runs)))

            # As copied from a Windows machine: it starts with "MZ" and is not executable.
            with open(beside, "wb") as program:
                program.write(b"MZ\x90\x00" + bytes(60))
            os.chmod(beside, 0o644)
            session.expect(lambda: session.click(BTN_ATMEL), IDLE, "Programar ATMEL again")
            wait_until(lambda: len(recorded_runs(runs)) == 2, 20, "wine to start")
            check(recorded_runs(runs) == sorted([[beside], [wine, beside]]),
                  "expected a run of %s %s, got %s" % (wine, beside, recorded_runs(runs)))

            session.alt_s()
            check(session.wait_exit() == 0, "Alt+S: exit status %s" % session.process.returncode)


def session_command_line(simulator):
    """--help, and a recording that cannot be written: refused before any window opens."""
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", LC_ALL="C.UTF-8")
    env.pop("DISPLAY", None)  # a window would fail differently: there is no display
    result = subprocess.run([simulator, "--help"], env=env, capture_output=True, text=True,
                            timeout=10)
    check(result.returncode == 0 and "--vcd FILE" in result.stdout,
          "--help: status %d, output %r" % (result.returncode, result.stdout))
    with tempfile.TemporaryDirectory(prefix="e2e-sim-") as folder:
        for option in ("--vcd", "--trace"):
            path = os.path.join(folder, "missing", "out")
            result = subprocess.run([simulator, option, path], env=env, capture_output=True,
                                    text=True, timeout=10)
            check(result.returncode == 2, "%s to %s: status %d, expected 2; stderr %r"
                  % (option, path, result.returncode, result.stderr))
            check(path in result.stderr and "No such file or directory" in result.stderr,
                  "%s to %s: unclear message %r" % (option, path, result.stderr))


# --- Recordings that fail ----------------------------------------------------------------

PROGRAM = "tester-paralela-sim"


def stopped(what, name, reason):
    """The one line the simulator writes when a recording stops."""
    return "%s: %s to %s stopped: %s" % (PROGRAM, what, name, reason)


def check_responsive(session, what):
    """A click on LED3 still reaches the port: pin 4 goes high in the pin view, and low
    again on the next click."""
    for high in (True, False):
        session.click(BTN_LED[3])
        expected = PIN_HIGH if high else PIN_LOW
        wait_until(lambda: close_to(session.shot(session.pin_view).pixel(*pin_centre(4)),
                                    expected),
                   15, "%s: pin 4 %s after a click on LED3 (is the window answering?)"
                   % (what, "high" if high else "low"), interval=0.1)


class Reader:
    """Reads a pipe or FIFO into memory on a thread of its own, as a slow or short-lived
    consumer of a recording would: it may open the FIFO late, stop reading for a while, or
    close after the first line."""

    def __init__(self, source, first_line_only=False):
        self.source = source  # a descriptor, or a FIFO's path to open
        self.first_line_only = first_line_only
        self.data = bytearray()
        self.done = threading.Event()
        self.thread = threading.Thread(target=self._run, daemon=True)

    def start(self):
        self.thread.start()
        return self

    def _run(self):
        fd = self.source if isinstance(self.source, int) else os.open(self.source, os.O_RDONLY)
        try:
            while True:
                chunk = os.read(fd, 65536)
                if not chunk:
                    break
                self.data += chunk
                if self.first_line_only and b"\n" in self.data:
                    break
        finally:
            os.close(fd)
            self.done.set()

    def wait(self, what, timeout=30):
        check(self.done.wait(timeout), "the reader of %s saw no end within %d s" % (what, timeout))
        return bytes(self.data)


def filled_pipe():
    """A pipe whose buffer the test has filled: the first write to it would block until the
    reader takes something. Returns (read end, write end, bytes of filler)."""
    read_end, write_end = os.pipe()
    flags = fcntl.fcntl(write_end, fcntl.F_GETFL)
    fcntl.fcntl(write_end, fcntl.F_SETFL, flags | os.O_NONBLOCK)
    filler = 0
    while True:
        try:
            filler += os.write(write_end, b"\n" * 4096)
        except BlockingIOError:
            break
    fcntl.fcntl(write_end, fcntl.F_SETFL, flags)
    return read_end, write_end, filler


class Fault:
    """One row: how the recordings are given (@outputs, a function of the session's folder
    and the row's context giving the arguments; @stdout, a function of the context giving the
    program's standard output), what happens while the window runs (@during), how the program
    ends ("Sair" or a signal's number), the exit status, the lines it says on stderr, and what
    the recordings hold afterwards (@check). The functions share the row's context, a dict."""

    def __init__(self, name, outputs, during, end, status, messages, stdout=None, check=None):
        self.name, self.outputs, self.during, self.end = name, outputs, during, end
        self.status, self.messages, self.stdout, self.check = status, messages, stdout, check


def FILES(folder, context):
    """Both recordings to files in the session's folder."""
    return ["--trace", "{trace}", "--vcd", "{vcd}"]


def run_fault(simulator, fault):
    context = {}
    stdout = fault.stdout(context) if fault.stdout else None
    with Session(simulator, "fault-" + fault.name,
                 outputs=lambda folder: fault.outputs(folder, context), stdout=stdout) as session:
        if stdout is not None:
            os.close(stdout)  # the simulator holds its own copy
        check_responsive(session, fault.name)
        if fault.during:
            fault.during(session, context)
        if fault.end == "Sair":
            session.alt_s()
            status = session.wait_exit()
        else:
            session.process.send_signal(fault.end)
            try:
                status = session.process.wait(15)
            except subprocess.TimeoutExpired:
                raise Failure("%s: still running 15 s after signal %d" % (fault.name, fault.end))
        said = [line for line in session.output().splitlines() if " stopped: " in line]
        expected = [message(session, context) if callable(message) else message
                    for message in fault.messages]
        check(status == fault.status, "%s: exit status %s, expected %s; stderr %r"
              % (fault.name, status, fault.status, session.output()))
        check(sorted(said) == sorted(expected), "%s: said %s, expected %s"
              % (fault.name, said, expected))
        if fault.check:
            fault.check(session, context)


def check_received(session, data, what):
    """@data, what a reader got, is the whole recording: it reads back to the trace's last
    change, with its end time."""
    received = os.path.join(session.dir, "received.vcd")
    with open(received, "wb") as out:
        out.write(data)
    try:
        session.check_vcd_matches_trace(received)
    except Failure as failure:
        raise Failure("%s: %s" % (what, failure))


def fifo_row(name, reader):
    """--vcd to a FIFO, read from the start ("early"), opened by its reader only once the
    window has run a while ("late"), or never opened (None)."""
    def outputs(folder, context):
        context["fifo"] = os.path.join(folder, "pins.fifo")
        os.mkfifo(context["fifo"])
        if reader == "early":
            context["reader"] = Reader(context["fifo"]).start()
        return ["--trace", "{trace}", "--vcd", context["fifo"]]

    def during(session, context):
        if reader == "late":
            context["reader"] = Reader(context["fifo"]).start()

    def check_recording(session, context):
        check_received(session, context["reader"].wait("the FIFO"), name)

    if reader is None:
        return Fault(name, outputs, None, "Sair", 3,
                     [lambda s, c: stopped("the waveform", c["fifo"], "no reader opened it")])
    return Fault(name, outputs, during, "Sair", 0, [], check=check_recording)


def stalled_reader_row():
    """--vcd - into a pipe the reader has stopped reading: the window goes on; once the reader
    reads again, the whole recording arrives."""
    def stdout(context):
        read_end, write_end, filler = filled_pipe()
        context.update(read_end=read_end, filler=filler)
        return write_end

    def during(session, context):
        # Still stalled: a click reaches the port and the trace file.
        before = len(session.lines())
        session.click(BTN_LED[5])
        session.wait_lines(before + 1, timeout=15)
        check(session.lines()[before:] == ["out 0x0378 0x1010"],
              "stalled reader: LED5 wrote %s" % session.lines()[before:])
        context["reader"] = Reader(context["read_end"]).start()

    def check_recording(session, context):
        data = context["reader"].wait("standard output")
        check_received(session, data[context["filler"]:], "stalled reader")

    return Fault("stalled_reader", lambda d, c: ["--trace", "{trace}", "--vcd", "-"], during,
                 "Sair", 0, [], stdout=stdout, check=check_recording)


def early_close_row():
    """--trace - into a reader that closes after the first line, as head -n1 does."""
    def stdout(context):
        read_end, write_end = os.pipe()
        context["reader"] = Reader(read_end, first_line_only=True).start()
        return write_end

    message = stopped("the trace", "standard output", "Broken pipe")

    def during(session, context):
        context["reader"].wait("standard output")
        # The next port operation finds the reader gone; the window goes on.
        check_responsive(session, "after the reader closed")
        wait_until(lambda: message in session.output(), 15, "the message %r" % message)
        check_responsive(session, "after the trace stopped")

    def check_recording(session, context):
        # The waveform went on: start-up, then LED3 on and off, before, while and after the
        # reader went.
        expected = replayed_states(IDLE + ["out 0x0378 0x0404", "out 0x0378 0x0000"] * 3)
        got = session.vcd_states()
        check(got == expected, "reader_closes: the recording read back has %s, expected %s"
              % (got, expected))

    return Fault("reader_closes", lambda d, c: ["--trace", "-", "--vcd", "{vcd}"], during,
                 "Sair", 3, [message], stdout=stdout, check=check_recording)


def removed_row():
    def during(session, context):
        os.remove(session.vcd_path)
        check_responsive(session, "after the recording was removed")

    return Fault("file_removed", FILES, during, "Sair", 3,
                 [lambda s, c: stopped("the waveform", s.vcd_path, "the file was removed")])


def signal_row(name, number):
    """The effect running when the signal comes: the window closes as "Sair" does and the
    recording reads back to the last change, with its end time."""
    def during(session, context):
        start = len(session.lines())
        session.click(SP_BTN_LEDS)
        wait_until(lambda: len(data_bytes(session.lines()[start:])) >= 6, 15, "six effect ticks")

    return Fault(name, FILES, during, number, 128 + number, [],
                 check=lambda s, c: s.check_vcd_matches_trace())


def full_row():
    return Fault("dev_full", lambda d, c: ["--trace", "/dev/full", "--vcd", "/dev/full"], None,
                 "Sair", 3, [stopped("the trace", "/dev/full", "No space left on device"),
                             stopped("the waveform", "/dev/full", "No space left on device")])


def on_screen(session, title):
    """Whether a window titled @title is mapped and viewable on the X server now."""
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                             "^%s$" % re.escape(title)], env=session.env, capture_output=True,
                            text=True, timeout=10)
    return bool(result.stdout.split())


def session_quit_stalled(simulator):
    """"Sair" while the waveform's reader has stalled (standard output into a pipe it has
    stopped reading): both windows leave the screen at once, before the program waits for the
    reader; the program says that it waits, and once the reader reads again it ends with the
    whole recording delivered."""
    read_end, write_end, filler = filled_pipe()
    waiting = "%s: the waveform to standard output: waiting up to 5 s for its reader" % PROGRAM
    with Session(simulator, "quit-stalled", outputs=lambda folder: ["--trace", "{trace}",
                                                                    "--vcd", "-"],
                 stdout=write_end) as session:
        os.close(write_end)
        check(on_screen(session, TESTER_TITLE) and on_screen(session, PIN_VIEW_TITLE),
              "both windows on screen before Sair")
        # One Alt+S that arrives: the window takes its shortcuts once Qt has seen the focus.
        for _ in range(3):
            session.xdotool("windowfocus", session.tester)
            time.sleep(0.2)
            session.xdotool("key", "alt+s")
            try:
                wait_until(lambda: waiting in session.output(), 3, "the message")
                break
            except Failure:
                if not on_screen(session, TESTER_TITLE):
                    break
        wait_until(lambda: waiting in session.output() or session.process.poll() is not None,
                   20, "the message %r" % waiting)
        check(session.process.poll() is None,
              "the program ended without waiting for the stalled reader: status %s, stderr %r"
              % (session.process.returncode, session.output()))
        # The message comes after the windows were hidden and the display was told: none of
        # them may still be on screen while the program waits.
        for title in (TESTER_TITLE, PIN_VIEW_TITLE):
            check(not on_screen(session, title),
                  "%r still on screen while the program waits for the reader" % title)
        reader = Reader(read_end).start()
        status = session.wait_exit(timeout=20)
        check(status == 0, "exit status %s once the reader read, expected 0; stderr %r"
              % (status, session.output()))
        check_received(session, reader.wait("standard output")[filler:], "Sair, stalled reader")


def session_faults(simulator):
    """Recordings that cannot be written, readers that vanish or stall, signals: the window
    answers throughout, and the exit status and the messages say what happened.
    E2E_FAULT=NAME runs one row."""
    faults = [
        full_row(),
        fifo_row("fifo_without_reader", None),
        fifo_row("fifo_with_reader", "early"),
        fifo_row("fifo_with_late_reader", "late"),
        stalled_reader_row(),
        early_close_row(),
        removed_row(),
        signal_row("sigterm", signal.SIGTERM),
        signal_row("sigint", signal.SIGINT),
        signal_row("sighup", signal.SIGHUP),
    ]
    only = os.environ.get("E2E_FAULT")
    for fault in faults:
        if only and fault.name != only:
            continue
        began = time.monotonic()
        run_fault(simulator, fault)
        print("  ok     : %s (%.1f s)" % (fault.name, time.monotonic() - began))


def close_window(display, window):
    """Asks @window to close as a window manager does when its close box is clicked: the
    client message WM_DELETE_WINDOW (there is no window manager here, and xdotool's
    windowclose destroys the window instead)."""
    import ctypes
    import ctypes.util

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(Event)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(display.encode())
    check(connection, "cannot open the display %s" % display)
    try:
        event = Event()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = int(window)
        event.xclient.message_type = x11.XInternAtom(connection, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        check(x11.XSendEvent(connection, int(window), 0, 0, ctypes.byref(event)),
              "the close request could not be sent")
        x11.XFlush(connection)
    finally:
        x11.XCloseDisplay(connection)


def session_reopen(simulator):
    """The pin view closed from its close box, the port changed meanwhile, and F2 on the
    tester window shows the view again, with the port as it is now."""
    with Session(simulator, "reopen") as session:
        def view_shown():
            result = subprocess.run(
                ["xdotool", "search", "--onlyvisible", "--name",
                 "^%s$" % re.escape(PIN_VIEW_TITLE)],
                env=session.env, capture_output=True, text=True, timeout=10)
            return result.returncode == 0 and result.stdout.split()

        close_window(session.xserver.display, session.pin_view)
        wait_until(lambda: not view_shown(), 10, "the pin view to close")
        check(session.process.poll() is None, "closing the pin view ended the simulator")
        session.expect(lambda: session.click(BTN_LED[3]), ["out 0x0378 0x0404"],
                       "LED3 while the pin view is closed")

        # F2 to the tester window, given the keyboard focus first (no window manager does
        # it); pressed again if the focus arrived after the key on a busy machine.
        for _ in range(3):
            session.xdotool("windowfocus", session.tester)
            time.sleep(0.2)
            session.xdotool("key", "F2")
            try:
                wait_until(view_shown, 3, "the pin view to come back")
                break
            except Failure:
                pass
        shown = wait_until(view_shown, 10, "the pin view to come back after F2")
        pins = session.shot(shown[0])
        session.keep(pins, "pins-again")
        check_pins(pins, [4], [2, 3, 5, 6, 7, 8, 9, 1, 14, 16, 17], "reopened after LED3")

        session.alt_s()
        check(session.wait_exit() == 0, "Alt+S: exit status %s" % session.process.returncode)


SESSIONS = {"command_line": session_command_line, "startup": session_startup,
            "buttons": session_buttons, "effect": session_effect, "faults": session_faults,
            "programmer": session_programmer, "reopen": session_reopen,
            "quit_stalled": session_quit_stalled}


def main(argv):
    if len(argv) < 3 or any(name not in SESSIONS and name != "all" for name in argv[2:]):
        print(__doc__, file=sys.stderr)
        return 2
    simulator = os.path.abspath(argv[1])
    names = list(SESSIONS) if "all" in argv[2:] else argv[2:]
    missing = [tool for tool in TOOLS if not shutil.which(tool)]
    if missing and names != ["command_line"]:
        print("e2e: missing %s; install the Debian packages %s (./test installs them)"
              % (", ".join(missing), " ".join(sorted({TOOLS[t] for t in missing}))),
              file=sys.stderr)
        return 1
    if not os.access(simulator, os.X_OK):
        print("e2e: no simulator at %s; build the target tester-paralela-sim" % simulator,
              file=sys.stderr)
        return 1
    failed = 0
    for name in names:
        began = time.monotonic()
        try:
            SESSIONS[name](simulator)
            print("PASS   : %s (%.1f s)" % (name, time.monotonic() - began))
        except Failure as failure:
            failed += 1
            print("FAIL!  : %s: %s" % (name, failure))
    print("%d passed, %d failed" % (len(names) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
