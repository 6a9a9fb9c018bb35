"""What the end-to-end sessions share: the windows' titles, and checks that fail a session
with a message saying what was expected or waited for."""

import contextlib
import os
import select
import sys
import time

TESTER_TITLE = "Tester porta paralela e programador ATMEL"
# The connector view's title as the sessions see it: they run in English (LC_ALL=C.UTF-8),
# where the programs' own texts are English and only the form keeps its Portuguese.
PIN_VIEW_TITLE = "DB-25 connector"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_until(predicate, timeout, what, interval=0.02):
    """Polls @predicate until it returns something true; fails after @timeout seconds. @what
    names what was waited for: a text, or a function that gives it when the wait fails (to say
    what was seen last)."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out after %.1f s waiting for %s"
                          % (timeout, what() if callable(what) else what))
        time.sleep(interval)


def display_of(read_end, timeout=15):
    """Reads the display that an Xvfb started with "-displayfd" writes to the pipe @read_end,
    and closes it: ":N", or None when the server wrote none within @timeout seconds (it ended,
    or did not start). Xvfb picks a free number itself, so no two servers can take the same."""
    number = b""
    deadline = time.monotonic() + timeout
    try:
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0, deadline - time.monotonic()))
            chunk = os.read(read_end, 16) if ready else b""
            if not chunk:
                return None
            number += chunk
    finally:
        os.close(read_end)
    return ":" + number.decode().strip()


@contextlib.contextmanager
def program_ending(process, log):
    """Ends @process when the block ends, killed if it still runs, and closes @log, the file it
    prints to; when the block fails, first writes what it printed to standard error."""
    try:
        yield
    except BaseException:
        log.seek(0)
        sys.stderr.write(log.read().decode(errors="replace"))
        raise
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        log.close()
