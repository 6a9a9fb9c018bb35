"""What the end-to-end sessions share: the windows' titles, and checks that fail a session
with a message saying what was expected or waited for."""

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
