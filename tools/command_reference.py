#!/usr/bin/env python3
"""Writes docs/commands.md, the command reference, from the public headers.

The public headers are the ones zarvo.h includes. Every function declared at namespace level
in them is a command: the reference lists it under its module and header, in the header's
order and banner groups, with its signature and the comment the header gives it (the comment
lines right above it, or the comment at the end of its last line). The headers stay the single
source: edit a comment there and run this script again.

    python3 tools/command_reference.py           write docs/commands.md
    python3 tools/command_reference.py --check   exit 1 when docs/commands.md is stale
"""

import argparse
import difflib
import re
import sys
from dataclasses import dataclass, field
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
UMBRELLA = ROOT / "zarvo.h"
OUTPUT = ROOT / "docs" / "commands.md"
COMMAND = "python3 tools/command_reference.py"

BANNER = re.compile(r"^//\s*-{2,}\s*(.*?)\s*-*$")
INCLUDE = re.compile(r'^#include\s+"([^"]+)"')
STRING = re.compile(r'"(?:\\.|[^"\\])*"|\'(?:\\.|[^\'\\])*\'')
# Statements at namespace level that declare types, not commands.
TYPE_STATEMENT = re.compile(r"^(using|typedef|struct|class|enum|union|namespace|static_assert)\b")


@dataclass
class Command:
    signature: str
    comment: str


@dataclass
class Group:
    title: str
    commands: list = field(default_factory=list)


@dataclass
class Header:
    path: str
    summary: str
    groups: list = field(default_factory=list)

    def commands(self):
        return [c for g in self.groups for c in g.commands]


def split_comment(line):
    """Splits a line into its code and its // comment, ignoring // inside string literals."""
    masked = STRING.sub(lambda m: "_" * len(m.group()), line)
    at = masked.find("//")
    if at < 0:
        return line, ""
    return line[:at], line[at + 2:].strip()


def braces(code):
    """How many more braces the code opens than it closes."""
    masked = STRING.sub("", code)
    return masked.count("{") - masked.count("}")


def public_headers():
    return [m.group(1) for line in UMBRELLA.read_text().splitlines() if (m := INCLUDE.match(line))]


def header_summary(lines):
    """The header's opening comment, up to its first blank comment line, joined into one paragraph."""
    summary = []
    for line in lines:
        if not line.startswith("//"):
            break
        text = line[2:].strip()
        if not text:
            break
        summary.append(text)
    return " ".join(summary)


def signature_of(statement):
    """The declaration without its body, its final semicolon and extra white space."""
    masked = STRING.sub(lambda m: "_" * len(m.group()), statement)
    body = masked.find("{")
    if body >= 0:
        statement = statement[:body]
    return " ".join(statement.replace(";", " ").split()).replace("( ", "(").replace(" )", ")")


def parse_header(relative, text=None):
    """Reads a header (its text, when given, instead of the file) into groups of commands."""
    lines = (text if text is not None else (ROOT / relative).read_text()).splitlines()
    header = Header(relative, header_summary(lines))
    group = Group("")
    header.groups.append(group)
    inside = False       # within namespace zarvo
    pending = []         # comment lines waiting for the declaration below them
    statement = []       # code lines of the declaration being read (up to its body)
    trailing = ""        # the end-of-line comment of the declaration's last line
    body = 0             # brace depth inside the declaration's body
    ended = False        # the statement being read is complete
    for raw in lines:
        line = raw.strip()
        if not inside:
            inside = re.match(r"^namespace\s+zarvo\s*\{", line) is not None
            continue
        code, comment = split_comment(line)
        code = code.strip()
        if body > 0:
            body += braces(code)
            ended = body == 0  # the body closed: the statement is complete
        elif not statement and not code:
            if (banner := BANNER.match(line)) and banner.group(1):
                group = Group(banner.group(1))
                header.groups.append(group)
                pending = []
            elif line.startswith("//"):
                pending.append(comment)
            else:
                pending = []
            continue
        elif not statement and code.startswith("}"):
            inside = False  # the end of namespace zarvo
            continue
        elif code:
            statement.append(code)
            trailing = comment
            body = braces(code)
            ended = code.endswith(";") or code.endswith("}")
        if body > 0 or not statement or not ended:
            continue
        text = " ".join(statement)
        if add_statement(group, text, pending, trailing):
            pending = []
        elif not text.startswith("using"):
            pending = []  # a type's comment; a function-pointer alias passes its comment on
        statement, trailing = [], ""
    return header


def add_statement(group, text, pending, trailing):
    """Adds the statement to the group when it declares a function; True when it did."""
    head = text.split("{")[0]
    if TYPE_STATEMENT.match(head) or "(" not in head or "operator" in head:
        return False
    comment = " ".join(part for part in (" ".join(pending), trailing) if part)
    group.commands.append(Command(signature_of(text), comment))
    return True


def anchor(text):
    return re.sub(r"[^a-z0-9 _-]", "", text.lower()).replace(" ", "-")


def render(headers):
    modules = {}
    for header in headers:
        modules.setdefault(header.path.split("/")[0], []).append(header)
    total = sum(len(h.commands()) for h in headers)
    out = [
        "# Command reference",
        "",
        f"Every command of the engine, {total} in all, one line each: its declaration and what it",
        "does. They are grouped by module and header, in each header's order; `#include <zarvo.h>`",
        "brings them all in, in namespace `zarvo`. Numbers in a comment are the runtime-error codes",
        "the command writes into the error slot.",
        "",
        f"This page is made from the headers by `{COMMAND}`; the tests fail when it is",
        "stale. Edit the comment in the header, never this page.",
        "",
        "Modules: " + ", ".join(f"[{name}](#{anchor(name)})" for name in modules) + ".",
        "",
    ]
    for name, members in modules.items():
        out += [f"## {name}", ""]
        for header in members:
            out += [f"### [{header.path}](../{header.path})", ""]
            if header.summary:
                out += [header.summary, ""]
            for group in header.groups:
                if not group.commands:
                    continue
                if group.title:
                    out += [f"**{group.title}**", ""]
                out += [entry(c) for c in group.commands]
                out.append("")
    return "\n".join(out)


def entry(command):
    signature = command.signature.replace("`", "'")
    if command.comment:
        return f"- `{signature}`: {command.comment}"
    return f"- `{signature}`"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="fail when docs/commands.md is stale")
    args = parser.parse_args()
    headers = [parse_header(path) for path in public_headers()]
    text = render(headers)
    bare = [(h.path, c.signature) for h in headers for c in h.commands() if not c.comment]
    for path, signature in bare:
        print(f"{path}: no comment for {signature}", file=sys.stderr)
    relative = OUTPUT.relative_to(ROOT)
    if args.check:
        old = OUTPUT.read_text() if OUTPUT.exists() else ""
        if old == text:
            return 0
        diff = difflib.unified_diff(old.splitlines(), text.splitlines(), f"{relative} (as it is)",
                                    f"{relative} (from the headers)", lineterm="", n=0)
        print("\n".join(list(diff)[:40]))
        print(f"\n{relative} is stale: the headers changed. Run `{COMMAND}` and commit the result.")
        return 1
    OUTPUT.parent.mkdir(exist_ok=True)
    OUTPUT.write_text(text)
    print(f"wrote {relative}: {sum(len(h.commands()) for h in headers)} commands from {len(headers)} headers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
