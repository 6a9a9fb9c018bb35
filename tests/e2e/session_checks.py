"""What the end-to-end sessions share: the windows' titles, and checks that fail a session
with a message saying what was expected or waited for."""

import time

TESTER_TITLE = "Tester porta paralela e programador ATMEL"
PIN_VIEW_TITLE = "Conector DB-25"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_until(predicate, timeout, what, interval=0.02):
    """Polls @predicate until it returns something true; fails after @timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out after %.1f s waiting for %s" % (timeout, what))
        time.sleep(interval)
