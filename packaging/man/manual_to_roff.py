#!/usr/bin/env python3
"""Turns a program's --help that is written as a manual (sections in capitals at the margin, text
indented by 7, an item's text by 14) into a roff manual page.

    manual_to_roff.py PROGRAM SECTION DATE VERSION < help.txt > page.SECTION
"""
import re
import sys

# Sections whose lines are laid out by hand (tables, commands): kept as they are.
VERBATIM = {"ENDPOINTS", "EXAMPLES"}


def escape(text: str) -> str:
    text = text.replace("\\", "\\e").replace("-", "\\-")
    # A line that starts with a dot or a quote would be read as a request.
    return "\\&" + text if text[:1] in (".", "'") else text


def convert(program: str, section: str, date: str, version: str, lines: list[str]) -> str:
    out = [f'.TH {program.upper()} {section} "{date}" "{program} {version}"']
    current = ""
    paragraph_open = False
    for raw in lines:
        line = raw.rstrip("\n").rstrip()
        if not line:
            paragraph_open = False
            if current in VERBATIM:
                out.append("")
            continue
        if re.fullmatch(r"[A-Z][A-Z ]+", line):
            if current in VERBATIM:
                out.append(".fi")
            current = line
            out.append(f".SH {line}")
            if current in VERBATIM:
                out.append(".nf")
            paragraph_open = False
            continue
        stripped = line.strip()
        indent = len(line) - len(stripped)
        if current in VERBATIM:
            out.append(escape(stripped))
        elif current == "NAME":
            name, _, summary = stripped.partition(" - ")
            out.append(f"{escape(name)} \\- {escape(summary)}")
        elif indent <= 7 and (stripped.startswith("-") or re.match(r"SIG[A-Z]+", stripped)):
            # An item: its name, and its text on the same line after two spaces or below it.
            name, *text = re.split(r"\s{2,}", stripped, maxsplit=1)
            out.append(".TP")
            out.append(f"\\fB{escape(name)}\\fR")
            if text:
                out.append(escape(text[0]))
            paragraph_open = True
        else:
            if not paragraph_open:
                out.append(".PP" if indent <= 7 else ".IP")
                paragraph_open = True
            out.append(escape(stripped))
    if current in VERBATIM:
        out.append(".fi")
    return "\n".join(out) + "\n"


def main() -> int:
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    program, section, date, version = sys.argv[1:]
    sys.stdout.write(convert(program, section, date, version, sys.stdin.readlines()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
