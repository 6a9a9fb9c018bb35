#!/usr/bin/env python3
"""The programs' translations, as a user and a translator meet them.

  check_translations.py complete LUPDATE SOURCE_DIR
      Every .ts in data/translations has no unfinished, obsolete or vanished entry, and is
      up to date with the sources: lupdate, run over src/ into a copy, finds no text that the
      .ts lacks and none that the sources no longer have.
  check_translations.py language TESTER SIMULATOR
      Both programs' --help and a refused option's and plug's message on standard error are
      Brazilian Portuguese under a Portuguese locale and English under any other, from the
      locale's environment alone (no generated glibc locale is needed: Qt reads LANG, LC_ALL...)."""

import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def unfinished(path):
    """The entries of a .ts that are not finished translations: (context, source, type)."""
    found = []
    for context in ET.parse(path).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            translation = message.find("translation")
            kind = translation.get("type") if translation is not None else "missing"
            if kind in ("unfinished", "obsolete", "vanished", "missing") \
                    or not (translation.text or "").strip():
                found.append((name, message.findtext("source"), kind or "empty"))
    return found


def complete(lupdate, source_dir):
    files = sorted(glob.glob(os.path.join(source_dir, "data", "translations", "*.ts")))
    if not files:
        fail("no .ts file in data/translations")
    for path in files:
        name = os.path.basename(path)
        for context, source, kind in unfinished(path):
            fail("%s: %s entry in %s: %r" % (name, kind, context, source))
        # The same lupdate as the target update_translations, over a copy.
        with tempfile.TemporaryDirectory(prefix="ts-check-") as folder:
            copy = os.path.join(folder, name)
            shutil.copy(path, copy)
            sources = sorted(glob.glob(os.path.join(source_dir, "src", "**", "*.cpp"), recursive=True)
                             + glob.glob(os.path.join(source_dir, "src", "**", "*.h"), recursive=True))
            result = subprocess.run([lupdate, "-silent", "-locations", "none", "-no-ui-lines",
                                     "-I", os.path.join(source_dir, "src"),
                                     *sources, "-ts", copy], capture_output=True, text=True)
            if result.returncode != 0:
                fail("lupdate failed on %s: %s" % (name, result.stderr))
                continue
            for context, source, kind in unfinished(copy):
                fail("%s is behind the sources (run: cmake --build build --target "
                     "update_translations, then translate): %s %s: %r"
                     % (name, kind, context, source))
        if not failures:
            print("ok: %s complete and up to date" % name)


# Each locale's environment, what it must be: Portuguese or English.
LOCALES = [
    ({"LANG": "pt_BR.UTF-8"}, True),
    ({"LANG": "pt_PT.UTF-8"}, True),
    ({"LANG": "en_US.UTF-8", "LC_ALL": "pt_BR.UTF-8"}, True),
    ({"LANG": "en_US.UTF-8"}, False),
    ({"LANG": "C.UTF-8"}, False),
    ({"LANG": "de_DE.UTF-8"}, False),
    ({"LANG": "pt_BR.UTF-8", "LANGUAGE": "en_US:pt_BR"}, False),
]

EXPECTED = {
    True: ("Uso: %s ", "mostra esta ajuda", "Código de saída:",
           "%s: opção desconhecida: --no-such-option\nTente '%s --help'.\n"),
    False: ("Usage: %s ", "show this help", "Exit status:",
            "%s: unknown option: --no-such-option\nTry '%s --help'.\n"),
}



# Qt 6.8 says on standard error, before the program says anything, that the locale named by
# LANG or LC_ALL is not installed (a minimal system generates none) and that it uses C.UTF-8
# instead. That is Qt's word on the machine, not the program's language: it is left out here.
QT_LOCALE_WARNING = re.compile(r"\ADetected locale .*?\nfor more information\.\n", re.S)


def programs_own(stderr):
    return QT_LOCALE_WARNING.sub("", stderr, count=1)


def language(programs):
    for program in programs:
        name = os.path.basename(program)
        for settings, portuguese in LOCALES:
            env = {k: v for k, v in os.environ.items()
                   if k not in ("LANG", "LANGUAGE") and not k.startswith("LC_")}
            env.update(settings, QT_QPA_PLATFORM="offscreen")
            env.pop("DISPLAY", None)
            what = "%s under %s" % (name, " ".join("%s=%s" % kv for kv in settings.items()))
            usage, option, status, refused = EXPECTED[portuguese]
            shown = subprocess.run([program, "--help"], env=env, capture_output=True,
                                   text=True, timeout=30)
            help_text = shown.stdout
            if shown.returncode != 0 or not help_text.startswith(usage % name) \
                    or option not in help_text or status not in help_text:
                fail("%s: --help is not in %s (status %d):\n%s"
                     % (what, "Portuguese" if portuguese else "English", shown.returncode,
                        help_text[:300]))
            said = subprocess.run([program, "--no-such-option"], env=env, capture_output=True,
                                  text=True, timeout=30)
            if said.returncode != 2 or programs_own(said.stderr) != refused % (name, name):
                fail("%s: a refused option said %r (status %d), expected %r"
                     % (what, said.stderr, said.returncode, refused % (name, name)))
            # A refusal made below the start-up (a plug's check), translated there too.
            plug = subprocess.run([program, "--self-test", "no-such-plug"], env=env,
                                  capture_output=True, text=True, timeout=30)
            expected = "%s: %s \"no-such-plug\"" % (
                name, "plugue desconhecido" if portuguese else "unknown plug")
            if plug.returncode != 2 or not programs_own(plug.stderr).startswith(expected):
                fail("%s: an unknown plug said %r (status %d), expected %r..."
                     % (what, plug.stderr, plug.returncode, expected))
    if not failures:
        print("ok: both programs speak the locale's language")


def main(argv):
    if len(argv) == 4 and argv[1] == "complete":
        complete(argv[2], argv[3])
    elif len(argv) >= 3 and argv[1] == "language":
        language(argv[2:])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    print("%d failure(s)" % len(failures) if failures else "translation checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
