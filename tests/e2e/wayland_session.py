#!/usr/bin/env python3
"""Sessions of the two programs on a Wayland desktop of their own (weston).

Each session starts its own weston and runs the program natively on Wayland (Qt's wayland
platform, from qt6-wayland) with no X display in its environment, so nothing of it can lean on
X11. What the program shows is read from weston's scene graph (weston --debug, weston-debug
scene-graph): each top-level window's title, its view (decorations included) and its opaque
part, which is the window's client area.

    wayland_session.py PROGRAM CASE
        shown   weston's headless backend; the tester window is shown with the form's client
                size, 442 x 493 (the simulator's "DB-25 connector" beside it), and SIGTERM ends
                the program with status 143. The position the form asks for is a request that
                a Wayland compositor is free to ignore; it is not checked.
        report  weston's headless backend; the tester on a machine without a parallel port: its
                report of the missing port is shown first (a box captioned "tester-paralela"),
                and SIGTERM ends the program with status 143 while the box is open.
        xwayland
                weston's headless backend with Xwayland, the program on Qt's xcb platform as
                where qt6-wayland is not installed: the window shown there, 442 x 493, and
                SIGTERM ends it with status 143.
        close   weston's headless backend has no input devices: here weston runs on its X11
                backend inside an Xvfb of the session's own, which gives it a mouse and a
                keyboard. The tester window is raised with weston's window switcher
                (Super+Tab), and a click on "Sair" through weston ends the program with
                status 0. Each step waits for what weston's scene graph shows: the window on
                top, "Sair" under no other view (the panel included), weston's pointer on
                "Sair" before the button is pressed.

Only Python's standard library is used.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

from session_checks import PIN_VIEW_TITLE, TESTER_TITLE, Failure, check, display_of, wait_until

CLIENT_SIZE = (442, 493)
# "Sair", bitBtnFechar at (336, 448) 89 x 33 in client pixels.
SAIR = (336 + 89 // 2, 448 + 33 // 2)
OUTPUT = (1600, 1000)
# A point of the session's X screen outside weston's window (which is OUTPUT at (0, 0)).
OUTSIDE_WESTON = (OUTPUT[0] + 50, OUTPUT[1] + 50)
# How far the pointer's image may lie above and left of the pointer (its hotspot).
CURSOR_SIZE = 64

TOOLS = {"weston": "weston", "weston-debug": "weston", "Xvfb": "xvfb", "xdotool": "xdotool",
         "Xwayland": "xwayland"}


ANY_VIEW = re.compile(r"^\s*View \d+ \(role ([^,]*), PID (\d+),")
LAYER = re.compile(r"^Layer \d+ ")
VIEW = re.compile(r"^\s*View \d+ \(role xdg_toplevel, PID (\d+),.*top-level window '(.*)' of ")
# An X client's window, which weston's window manager draws: its PID is weston's own, its role
# "(null)" in weston 10 (Debian 12) and "xwayland" in weston 14 (Debian 13).
X_VIEW = re.compile(
    r"^\s*View \d+ \(role (?:\(null\)|xwayland), PID (\d+),.*top-level window '(.*)', 0x")
BOX = r"\((-?[\d.]+), (-?[\d.]+)\) -> \((-?[\d.]+), (-?[\d.]+)\)"
POSITION = re.compile(r"^\s*position: " + BOX)
OPAQUE = re.compile(r"^\s*\[opaque: " + BOX + r"\]")


def rect(match):
    x1, y1, x2, y2 = (round(float(v)) for v in match.groups())
    return (x1, y1, x2 - x1, y2 - y1)


class Weston:
    """A weston with its own runtime folder; on the x11 backend, inside its own Xvfb."""

    def __init__(self, backend, xwayland=False):
        self.runtime = tempfile.mkdtemp(prefix="wayland-session-")
        os.chmod(self.runtime, 0o700)
        self.socket = "wayland-test"
        self.xvfb = None
        self.display = None
        env = self.base_env()
        args = ["weston", "--socket=" + self.socket, "--debug", "--idle-time=0",
                "--width=%d" % OUTPUT[0], "--height=%d" % OUTPUT[1]]
        if backend == "x11":
            self.start_xvfb()
            env["DISPLAY"] = self.display
            args += ["--backend=x11-backend.so", self.pixman_option()]
        else:
            args += ["--backend=headless-backend.so"]
        if xwayland:
            args += ["--xwayland"]
        self.log = open(os.path.join(self.runtime, "weston.log"), "w+")
        self.process = subprocess.Popen(args, env=env, stdout=self.log, stderr=subprocess.STDOUT)
        wait_until(lambda: self.process.poll() is not None
                   or os.path.exists(os.path.join(self.runtime, self.socket)),
                   30, "weston's socket")
        check(self.process.poll() is None, "weston did not start:\n" + self.log_text())
        if xwayland:
            found = wait_until(lambda: self.process.poll() is not None or re.search(
                r"xserver listening on display (:\d+)", self.log_text()), 30, "weston's Xwayland")
            check(self.process.poll() is None, "weston ended:\n" + self.log_text())
            self.display = found.group(1)

    def base_env(self):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY")}
        env["XDG_RUNTIME_DIR"] = self.runtime
        env["LC_ALL"] = "C.UTF-8"  # the programs' own texts in English, as the titles expect
        return env

    def client_env(self):
        """What the program gets: Wayland, and no X display at all."""
        env = self.base_env()
        env["WAYLAND_DISPLAY"] = self.socket
        env["QT_QPA_PLATFORM"] = "wayland"
        return env

    @staticmethod
    def pixman_option():
        help_text = subprocess.run(["weston", "--help"], capture_output=True, text=True).stdout
        return "--renderer=pixman" if "--renderer" in help_text else "--use-pixman"

    def start_xvfb(self):
        # Xvfb picks a free display number itself and says which: a number chosen here from
        # the lock files could be taken at the same moment by another test, or by an X server
        # of another root on this machine (the abstract sockets are shared).
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             "%dx%dx24" % (OUTPUT[0] + 100, OUTPUT[1] + 100), "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        self.display = display_of(read_end, 30)
        check(self.display and self.xvfb.poll() is None,
              "Xvfb did not start (waited 30 s for its display number)")
        wait_until(lambda: self.xvfb.poll() is not None or subprocess.run(
            ["xdotool", "getmouselocation"], env=self.x_env(),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0,
            30, "Xvfb on " + self.display)
        check(self.xvfb.poll() is None, "Xvfb did not start on " + self.display)

    def x_env(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        return env

    def log_text(self):
        self.log.flush()
        self.log.seek(0)
        return self.log.read()

    def scene_graph(self):
        return subprocess.run(["weston-debug", "scene-graph"], env=self.client_env(),
                              capture_output=True, text=True, timeout=30).stdout

    def views(self):
        """Every view of every layer, topmost first (the scene graph lists the layers top
        down): (role, pid, description, view rect). The panel and the pointer's image are
        views too."""
        views = []
        for line in self.scene_graph().splitlines():
            view = ANY_VIEW.match(line)
            if view:
                views.append([view.group(1), int(view.group(2)), line.strip(), None])
                continue
            if LAYER.match(line):
                continue
            position = POSITION.match(line)
            if position and views and views[-1][3] is None:
                views[-1][3] = rect(position)
        return [tuple(v) for v in views if v[3]]

    def toplevels(self):
        """The top-level windows, topmost first: (pid, title, view rect, opaque rect)."""
        windows = []
        for line in self.scene_graph().splitlines():
            view = VIEW.match(line) or X_VIEW.match(line)
            if view:
                windows.append([int(view.group(1)), view.group(2), None, None])
                continue
            if not windows:
                continue
            position = POSITION.match(line)
            if position and windows[-1][2] is None:
                windows[-1][2] = rect(position)
            opaque = OPAQUE.match(line)
            if opaque and windows[-1][3] is None:
                windows[-1][3] = rect(opaque)
        return [tuple(w) for w in windows]

    def window(self, pid, title):
        for w in self.toplevels():
            if w[0] == pid and w[1] == title and w[2] and w[3]:
                return w
        return None

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.x_env(), check=True, timeout=30)

    def pointer_image(self):
        """Where weston draws the pointer: the view of the role wl_pointer-cursor."""
        for role, _, _, box in self.views():
            if role == "wl_pointer-cursor":
                return box
        return None

    def point_at(self, x, y):
        """Moves weston's pointer to (x, y) of its output, and waits until weston draws it
        there. Weston's X11 backend follows the X pointer only from the moment it enters
        weston's window (until then its pointer stays at (0, 0), over the panel's terminal
        launcher); so the pointer goes out of that window first and comes back in at (x, y)."""
        self.xdotool("mousemove", "--sync", *map(str, OUTSIDE_WESTON))
        self.xdotool("mousemove", "--sync", str(x), str(y))

        def drawn_there():
            box = self.pointer_image()
            return box and x - CURSOR_SIZE < box[0] <= x and y - CURSOR_SIZE < box[1] <= y \
                and inside((x, y), box)
        wait_until(drawn_there, 30, lambda: "weston's pointer drawn at (%d, %d) (it is at %s)"
                   % (x, y, self.pointer_image()), interval=0.1)

    def click(self, x, y):
        """A press and release at (x, y) of weston's output, once weston's pointer is there."""
        self.point_at(x, y)
        self.xdotool("mousedown", "1", "sleep", "0.1", "mouseup", "1")

    def switch_window(self):
        """Weston's window switcher: Super+Tab, which raises and activates the next window."""
        self.xdotool("keydown", "super", "key", "Tab", "keyup", "super")

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.stop()

    def stop(self):
        for process in (self.process, self.xvfb):
            if process and process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=20)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.log.close()
        shutil.rmtree(self.runtime, ignore_errors=True)


def inside(point, r):
    return r[0] <= point[0] < r[0] + r[2] and r[1] <= point[1] < r[1] + r[3]


class Program:
    def __init__(self, path, weston, env=None):
        self.name = os.path.basename(path)
        self.output = tempfile.TemporaryFile("w+")
        self.process = subprocess.Popen([os.path.abspath(path)], env=env or weston.client_env(), stdout=self.output,
                                        stderr=subprocess.STDOUT, cwd=weston.runtime)

    def text(self):
        self.output.flush()
        self.output.seek(0)
        return self.output.read()

    def wait(self, timeout, what):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise Failure("%s did not end within %d s after %s; its output:\n%s"
                          % (self.name, timeout, what, self.text()))

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.stop()

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def shown_window(weston, program, title):
    """Waits for PROGRAM's window TITLE and checks that its client area has the form's size."""
    window = wait_until(lambda: program.process.poll() is not None
                        or weston.window(program.process.pid, title),
                        60, "%s's window \"%s\" in weston's scene graph" % (program.name, title))
    check(program.process.poll() is None,
          "%s ended (status %s) before showing \"%s\"; its output:\n%s"
          % (program.name, program.process.returncode, title, program.text()))
    _, _, view, client = window
    check(view[0] <= client[0] and view[1] <= client[1]
          and client[0] + client[2] <= view[0] + view[2]
          and client[1] + client[3] <= view[1] + view[3],
          "\"%s\": the client area %s lies outside its view %s" % (title, client, view))
    print("%s: \"%s\" shown at (%d, %d), %d x %d with its decorations, client area %d x %d"
          % (program.name, title, view[0], view[1], view[2], view[3], client[2], client[3]))
    return window


def ends_on_sigterm(program, waited_for):
    """Sends SIGTERM and checks that the program ends with 128 + SIGTERM."""
    program.process.send_signal(signal.SIGTERM)
    status = program.wait(60, waited_for)
    check(status == 128 + signal.SIGTERM,
          "SIGTERM ended %s with status %d, not %d; its output:\n%s"
          % (program.name, status, 128 + signal.SIGTERM, program.text()))
    print("%s: SIGTERM ended it with status %d" % (program.name, status))


def session_shown(path):
    with Weston("headless") as weston, Program(path, weston) as program:
        _, _, _, client = shown_window(weston, program, TESTER_TITLE)
        check(client[2:] == CLIENT_SIZE, "the tester window's client area is %d x %d, not %d x %d"
              % (client[2], client[3], CLIENT_SIZE[0], CLIENT_SIZE[1]))
        if program.name.endswith("-sim"):
            shown_window(weston, program, PIN_VIEW_TITLE)
        ends_on_sigterm(program, "SIGTERM")


def session_close(path):
    with Weston("x11") as weston, Program(path, weston) as program:
        pid = program.process.pid
        shown_window(weston, program, TESTER_TITLE)
        if program.name.endswith("-sim"):
            shown_window(weston, program, PIN_VIEW_TITLE)

        def topmost():
            windows = weston.toplevels()
            return (windows[0][0], windows[0][1]) if windows else None

        # Weston places each new window where it likes, and the simulator's pin view may lie
        # over "Sair". The switcher brings each window to the top in turn; each switch is
        # waited for in the scene graph.
        windows = len(weston.toplevels())
        for _ in range(windows):
            if topmost() == (pid, TESTER_TITLE):
                break
            before = topmost()
            weston.switch_window()
            wait_until(lambda: topmost() != before, 30,
                       "weston's switcher to raise another window than %s" % (before,),
                       interval=0.1)
        check(topmost() == (pid, TESTER_TITLE),
              "after %d switches the topmost window is %s, not the tester window"
              % (windows, topmost()))

        def sair_uncovered():
            """Where "Sair" is, once no view lies over it but the pointer's image (a switch
            leaves a view of weston's own over the whole output for a moment)."""
            views = weston.views()
            mine = [v for v in views if v[0] == "xdg_toplevel" and v[1] == pid
                    and "'%s'" % TESTER_TITLE in v[2]]
            window = weston.window(pid, TESTER_TITLE)
            if not mine or not window:
                return None
            client = window[3]
            sair = (client[0] + SAIR[0], client[1] + SAIR[1])
            state["covering"] = [v[2] for v in views[:views.index(mine[0])]
                                 if v[0] != "wl_pointer-cursor" and inside(sair, v[3])]
            state["sair"] = sair
            return sair if inside(sair, (0, 0) + OUTPUT) and not state["covering"] else None

        state = {}
        sair = wait_until(sair_uncovered, 30, lambda: "\"Sair\" of the tester window on "
                          "weston's output and under no other view (last seen at %s, under %s)"
                          % (state.get("sair"), state.get("covering")), interval=0.1)
        weston.click(*sair)
        status = program.wait(60, "a click on \"Sair\" at %s" % (sair,))
        check(status == 0, "\"Sair\" ended %s with status %d, not 0; its output:\n%s"
              % (program.name, status, program.text()))
        print("%s: \"Sair\" ended it with status 0" % program.name)


def session_xwayland(path):
    """Without qt6-wayland, Qt takes the X server that the Wayland desktop runs (Xwayland)."""
    with Weston("headless", xwayland=True) as weston:
        env = weston.base_env()
        env["DISPLAY"] = weston.display
        env["QT_QPA_PLATFORM"] = "xcb"
        with Program(path, weston, env) as program:
            wait_until(lambda: program.process.poll() is not None
                       or any(w[1] == TESTER_TITLE and w[3] for w in weston.toplevels()),
                       60, "the tester window in weston's scene graph, through Xwayland")
            check(program.process.poll() is None, "%s ended (status %s); its output:\n%s"
                  % (program.name, program.process.returncode, program.text()))
            # By its title alone: xdotool's conditions are alternatives, and with --pid the
            # connector view, shown first, was found first.
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                    "^" + TESTER_TITLE + "$", "getwindowgeometry"],
                                   env=weston.x_env(),
                                   capture_output=True, text=True).stdout
            size = re.search(r"Geometry: (\d+)x(\d+)", found)
            check(size and (int(size.group(1)), int(size.group(2))) == CLIENT_SIZE,
                  "the tester window on Xwayland: %r, not %d x %d" % (found, *CLIENT_SIZE))
            print("%s: shown through Xwayland (%s), %s x %s" % (program.name, weston.display,
                                                               size.group(1), size.group(2)))
            ends_on_sigterm(program, "SIGTERM")


def session_report(path):
    with Weston("headless") as weston, Program(path, weston) as program:
        shown_window(weston, program, "tester-paralela")
        ends_on_sigterm(program, "SIGTERM while the report was open")


SESSIONS = {"shown": session_shown, "close": session_close, "report": session_report,
            "xwayland": session_xwayland}


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in SESSIONS:
        print("usage: wayland_session.py PROGRAM shown|close|report|xwayland", file=sys.stderr)
        return 2
    needed = ["weston", "weston-debug"] + {"close": ["Xvfb", "xdotool"],
                                           "xwayland": ["Xwayland", "xdotool"]}.get(sys.argv[2], [])
    for tool in needed:
        if not shutil.which(tool):
            print("%s not found: install the %s package (scripts/deps.sh lists it)"
                  % (tool, TOOLS[tool]), file=sys.stderr)
            return 1
    try:
        SESSIONS[sys.argv[2]](sys.argv[1])
    except Failure as failure:
        print("FAILED: %s" % failure, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
