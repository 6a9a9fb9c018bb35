#!/usr/bin/env python3
"""The libraries of src/ against the table of the README's "Layout" section.

For each library the table names the Qt modules and the libraries of ours it uses. The build
must link exactly those (LINK_LIBRARIES as CMake has them, written by cmake/Layering.cmake),
and the library's sources (the folder's program included) must include from exactly those:
a header of a folder it does not link, a Qt module it does not link, or a link nothing
includes from, fails. The graph must have no cycle.

The suites of tests/ are held to half of that: a suite may include from any library its links
reach, but a library it links must be one that it, or a fixture of tests/ it includes,
includes from (a suite that linked the tester to reach the window is caught so).

--self-test runs the same check with a link of port to pins and an include of widgets from
recording added, and a suite that links the tester for the window, and fails unless each is
caught.
"""
import argparse
import pathlib
import re
import sys

QT_MODULES = {"Qt Core": "Qt6::Core", "Qt Gui": "Qt6::Gui", "Qt Widgets": "Qt6::Widgets"}
# What a Qt module brings with it: a library that links Widgets may include Gui's and Core's.
QT_IMPLIES = {"Qt6::Widgets": {"Qt6::Gui", "Qt6::Core"}, "Qt6::Gui": {"Qt6::Core"},
              "Qt6::Core": set()}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def read_table(readme):
    """{library: set of what it uses} from the rows between the two layering markers."""
    text = readme.read_text(encoding="utf-8")
    match = re.search(r"<!-- layering -->(.*?)<!-- /layering -->", text, re.S)
    if not match:
        sys.exit(f"{readme}: no table between <!-- layering --> and <!-- /layering -->")
    table = {}
    for row in match.group(1).splitlines():
        cells = [c.strip() for c in row.strip().strip("|").split("|")]
        if len(cells) < 3 or not cells[0].startswith("`"):
            continue
        name = cells[0].strip("`")
        uses = set()
        for item in re.split(r",\s*", cells[-1]):
            item = item.strip()
            if not item or item == "—":
                continue
            uses.add(QT_MODULES.get(item, item.strip("`")))
        table[name] = uses
    return table


def read_links(path):
    """{library: (folder, set of linked targets)} as the build has them."""
    links = {}
    for line in path.read_text(encoding="utf-8").splitlines():
        name, folder, linked = line.split("|")
        links[name] = (pathlib.Path(folder), {l for l in linked.split(";") if l})
    return links


def qt_module_of(header, qt_include):
    for module in ("QtCore", "QtGui", "QtWidgets"):
        if (qt_include / module / header).exists():
            return "Qt6::" + module[2:]
    return None


def includes_of(folder, qt_include, extra):
    """{what is included: first file that includes it} for our folders and Qt's modules."""
    found = {}
    sources = sorted(p for p in folder.iterdir() if p.suffix in (".h", ".cpp", ".ui"))
    for source in sources:
        text = source.read_text(encoding="utf-8")
        if source.suffix == ".ui":
            found.setdefault("Qt6::Widgets", source.name)
            continue
        for kind, header in INCLUDE.findall(text):
            if kind == '"' and "/" in header:
                found.setdefault(header.split("/")[0], source.name)
            elif kind == "<" and header.startswith("Q"):
                module = qt_module_of(header, qt_include)
                if module:
                    found.setdefault(module, source.name)
    for header, source in extra.get(folder.name, []):
        found.setdefault(header, source)
    return found


def check(table, links, qt_include, extra=None):
    extra = extra or {}
    faults = []
    ours = set(links)
    for name in sorted(set(table) ^ ours):
        where = "the README's table" if name in table else "the build"
        faults.append(f"{name}: only in {where}")
    for name in sorted(ours & set(table)):
        folder, linked = links[name]
        if linked != table[name]:
            extra_links = ", ".join(sorted(linked - table[name])) or "nothing"
            missing = ", ".join(sorted(table[name] - linked)) or "nothing"
            faults.append(f"{name}: links {extra_links} more and {missing} less than the table says")
        used = includes_of(folder, qt_include, extra)
        reach = set(linked)
        for module in linked & set(QT_IMPLIES):
            reach |= QT_IMPLIES[module]
        for what, source in sorted(used.items()):
            if what != name and what not in reach and (what in ours or what.startswith("Qt6::")):
                faults.append(f"{name}: {source} includes from {what}, which {name} does not link")
        for what in sorted(linked):
            covered = what in used or any(what in QT_IMPLIES.get(u, ()) for u in used)
            if not covered:
                faults.append(f"{name}: links {what}, which none of its files includes from")
    # A cycle through our libraries (CMake allows one between static libraries).
    state = {}

    def visit(node, path):
        state[node] = "open"
        for nxt in sorted(links.get(node, (None, set()))[1] & ours):
            if state.get(nxt) == "open":
                faults.append("cycle: " + " -> ".join(path + [node, nxt]))
            elif nxt not in state:
                visit(nxt, path + [node])
        state[node] = "done"

    for node in sorted(ours):
        if node not in state:
            visit(node, [])
    return faults


def closure(names, links):
    """Our libraries that @p names reach through the build's links, themselves included."""
    reached, todo = set(), [n for n in names if n in links]
    while todo:
        name = todo.pop()
        if name not in reached:
            reached.add(name)
            todo.extend(l for l in links[name][1] if l in links)
    return reached


def suite_includes(source, tests, seen):
    """Our folders included by @p source and by the fixtures of tests/ it includes."""
    folders = set()
    if source in seen or not source.exists():
        return folders
    seen.add(source)
    for kind, header in INCLUDE.findall(source.read_text(encoding="utf-8")):
        if kind != '"':
            continue
        if "/" in header:
            folders.add(header.split("/")[0])
        else:
            folders |= suite_includes(tests / header, tests, seen)
    return folders


def check_suites(path, tests, links):
    faults = []
    for line in path.read_text(encoding="utf-8").splitlines():
        name, sources, linked = line.split("|")
        ours = {l for l in linked.split(";") if l in links}
        used = set()
        for source in sources.split(";"):
            used |= suite_includes(tests / source, tests, set())
        used &= set(links)
        for library in sorted(ours):
            if library not in used:
                faults.append(f"{name}: links {library}, which none of its files includes from")
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--readme", type=pathlib.Path, required=True)
    parser.add_argument("--links", type=pathlib.Path, required=True)
    parser.add_argument("--qt-include", type=pathlib.Path, required=True)
    parser.add_argument("--suites", type=pathlib.Path)
    parser.add_argument("--tests", type=pathlib.Path)
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    table = read_table(args.readme)
    links = read_links(args.links)
    if args.self_test:
        links["port"][1].add("pins")
        faults = check(table, links, args.qt_include,
                       extra={"recording": [("widgets", "(an include added by --self-test)")]})
        if args.suites:
            # The window's suite linked to the tester, as it once was.
            wrong = args.suites.parent / "layering-suites-self-test.txt"
            wrong.write_text("tst_window|tst_window.cpp|Qt6::Test;app\n", encoding="utf-8")
            faults += check_suites(wrong, args.tests, links)
        caught = [f for f in faults if f.startswith("port: links pins")
                  or f.startswith("recording: (an include") or f.startswith("cycle:")
                  or f.startswith("tst_window: links app")]
        print("\n".join(faults))
        if len(caught) < (4 if args.suites else 3):
            sys.exit("the check missed a link or an include it must refuse")
        print("the check refuses every fault it was given")
        return
    faults = check(table, links, args.qt_include)
    if args.suites:
        faults += check_suites(args.suites, args.tests, links)
    for name in sorted(links):
        print(f"{name}: {', '.join(sorted(links[name][1])) or 'nothing'}")
    if faults:
        print("\n".join(faults), file=sys.stderr)
        sys.exit(f"{len(faults)} faults against the README's layout")
    print("the libraries link and include as the README's layout says")


if __name__ == "__main__":
    main()
