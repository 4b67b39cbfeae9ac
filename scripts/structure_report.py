#!/usr/bin/env python3
"""Prints how much of the window's state is shared: the size of app/TForm1.h, the public data members of TForm1,
the files that include the header and the members written from three or more folders.

A "write" is an assignment, a compound assignment or an increment of the member's name, bare or through form.,
form-> or this->; a local variable of the same name counts as well, so the last figure is an upper bound."""
import collections
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
HEADER = ROOT / "app" / "TForm1.h"
PROGRAM_DIRS = ("app", "core", "links", "files", "chart")
SOURCE_DIRS = [*PROGRAM_DIRS, "tests", "bench", "fuzz"]
NOT_MEMBERS = ("using ", "friend ", "Q_OBJECT", "enum ", "struct ", "class ", "static_assert", "template")


def source_files():
    for top in SOURCE_DIRS:
        for path in sorted((ROOT / top).rglob("*")):
            if path.suffix in (".cpp", ".h") and path.is_file():
                yield path


def class_body(text):
    start = re.search(r"class TForm1\s*:[^{]*\{", text)
    if not start:
        sys.exit("TForm1 not found in " + str(HEADER))
    depth, i = 1, start.end()
    while depth and i < len(text):
        depth += {"{": 1, "}": -1}.get(text[i], 0)
        i += 1
    return text[start.end():i - 1]


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def statements_at_top(body):
    """Yields (access, statement) for every statement at the class's own brace level."""
    access, depth, current = "private", 0, ""
    for ch in strip_comments(body).replace("Q_OBJECT", ""):
        if depth == 0 and ch == ":" and current.strip() in ("public", "protected", "private",
                                                          "public slots", "private slots", "signals"):
            access, current = current.strip().split()[0], ""
            continue
        current += ch
        if ch == "{":
            depth += 1
        elif ch == "}":
            depth -= 1
            if depth == 0 and "(" in current.split("{")[0]:
                yield access, current.strip()  # an inline function body
                current = ""
        elif ch == ";" and depth == 0:
            yield access, current.strip()
            current = ""


def data_members(body):
    members = []
    for access, statement in statements_at_top(body):
        statement = " ".join(statement.split())
        if not statement or statement.startswith(NOT_MEMBERS):
            continue
        head = re.split(r"[={]", statement, maxsplit=1)[0]
        if "(" in head or "operator" in head:
            continue  # a function
        name = re.findall(r"([A-Za-z_]\w*)\s*(?:\[[^\]]*\])?\s*$", head.rstrip(";").strip())
        if name:
            members.append((access, name[0]))
    return members


def writes_by_member(names, files):
    ops = r"(?:[+\-*/|&^]?=(?!=)|\+\+|--)"
    patterns = {n: re.compile(r"(?:\+\+|--)\s*(?:\w+(?:\.|->))?\b%s\b|\b%s\b\s*%s" % (n, n, ops)) for n in names}
    written = collections.defaultdict(set)
    for path in files:
        text = strip_comments(path.read_text(errors="replace"))
        for name, pattern in patterns.items():
            for match in pattern.finditer(text):
                before = text[max(0, match.start() - 1):match.start()]
                if before in ("=", "!", "<", ">"):
                    continue
                # A field of some other object (view.zoomDepth) is not the window's member; form.x and
                # form->x are.
                access = re.search(r"(\w*)(\.|->)\s*$", text[max(0, match.start() - 40):match.start()])
                if access and access.group(1) not in ("form", "window", "this"):
                    continue
                written[name].add(path.relative_to(ROOT))
    return written


def main():
    header_text = HEADER.read_text()
    members = data_members(class_body(header_text))
    public = [n for a, n in members if a == "public"]
    files = list(source_files())
    includers = [p for p in files if '#include "app/TForm1.h"' in p.read_text(errors="replace")]
    written = writes_by_member([n for _, n in members], files)
    shared = sorted(((n, {p.parent for p in ps}, ps) for n, ps in written.items() if len({p.parent for p in ps}) >= 3),
                    key=lambda item: (-len(item[1]), item[0]))

    print(f"TForm1.h lines:                        {len(header_text.splitlines())}")
    print(f"public data members of TForm1:         {len(public)}")
    print(f"files that include app/TForm1.h:       {len(includers)}")
    print(f"members written from 3 or more folders: {len(shared)}")
    for name, folders, paths in shared:
        print(f"  {name:28} {len(folders)} folders, {len(paths)} files")
    # The same without the tests, benchmarks and fuzz targets, which set members up from their own folders.
    program = [(n, fs, ps) for n, fs, ps in ((n, {p.parent for p in ps if p.parts[0] in PROGRAM_DIRS}, ps)
                                             for n, _, ps in shared) if len(fs) >= 3]
    print(f"  of these, written from 3 or more of the program's own folders: {len(program)}"
          + "".join(f"\n    {n}" for n, _, _ in program))
    if "-v" in sys.argv:
        print("public data members:", " ".join(public))


if __name__ == "__main__":
    main()
