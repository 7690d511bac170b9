#!/usr/bin/env python3
"""Checks that each program's manual page stays in step with the program.

usage: check-manuals.py VERSION [PROGRAM SOURCE.md PAGE.1]...

For each program: --version prints "<name> VERSION"; every option --help names appears in
the page's source, and every option the page describes (a term of its OPTIONS section) is one
--help names; the page renders with man without a warning, has the sections a manual page has,
and carries the version in its footer."""
import os
import re
import subprocess
import sys

SECTIONS = ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "FILES", "ENVIRONMENT",
            "EXIT STATUS", "EXAMPLES", "SEE ALSO")
LONG = re.compile(r"(?<![\w-])--[a-z][a-z0-9-]*")
SHORT = re.compile(r"(?<![\w-])-[a-zA-Z](?![\w-])")


def run(args, env=None):
    return subprocess.run(args, capture_output=True, text=True, env=env, timeout=60)


def help_options(text):
    found = set(LONG.findall(text))
    for line in text.splitlines():
        column = re.split(r"\s{2,}", line.strip())[0]
        if column.startswith("-"):  # an option's own line: its short forms count too
            found.update(SHORT.findall(column))
    return found


def page_options(source):
    """Options named in the source, and the terms of its OPTIONS section."""
    text = source.replace("\\", "")
    named = set(LONG.findall(text)) | set(SHORT.findall(text))
    options = text.split("\n# OPTIONS", 1)[1].split("\n# ", 1)[0]
    terms = set()
    for line in options.splitlines():
        if line.startswith("**-"):
            terms.update(LONG.findall(line))
            terms.update(SHORT.findall(line))
    return named, terms


def check(version, program, source_path, page_path):
    name = os.path.basename(program)
    faults = []
    out = run([program, "--version"]).stdout.strip()
    if out != "%s %s" % (name, version):
        faults.append("--version prints %r, not %r" % (out, "%s %s" % (name, version)))
    shown = run([program, "--help"])
    if shown.returncode != 0:
        faults.append("--help exits with %d" % shown.returncode)
    wanted = help_options(shown.stdout)
    # A program of subcommands ("usage: fixora-ttff run ...") gives each one's options in
    # "<program> <subcommand> --help".
    for sub in sorted(set(re.findall(r"^(?:usage:)?\s*%s ([a-z]+)\b" % re.escape(name),
                                     shown.stdout, re.M))):
        sub_help = run([program, sub, "--help"])
        if sub_help.returncode != 0:
            faults.append("%s --help exits with %d" % (sub, sub_help.returncode))
        wanted |= help_options(sub_help.stdout)
    with open(source_path, encoding="utf-8") as f:
        named, terms = page_options(f.read())
    for option in sorted(wanted - named):
        faults.append("%s is in --help but not in the manual page" % option)
    for option in sorted(terms - wanted):
        faults.append("the manual page describes %s, which --help does not name" % option)

    env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8")
    rendered = run(["man", "--warnings", "-l", page_path], env)
    if rendered.returncode != 0 or rendered.stderr.strip():
        faults.append("man --warnings: %s" % (rendered.stderr.strip() or rendered.returncode))
    lines = rendered.stdout.splitlines()
    for section in SECTIONS:
        if section not in lines:
            faults.append("no section %s" % section)
    if not lines or not lines[-1].startswith("Fixora %s " % version):
        faults.append("the footer is %r, without the version" % (lines[-1] if lines else ""))
    return ["%s: %s" % (name, fault) for fault in faults]


def main(argv):
    version, rest = argv[1], argv[2:]
    if not rest or len(rest) % 3:
        print(__doc__, file=sys.stderr)
        return 2
    faults = []
    for i in range(0, len(rest), 3):
        faults += check(version, *rest[i:i + 3])
    for fault in faults:
        print(fault)
    print("%d manual page(s) checked, %d fault(s)" % (len(rest) // 3, len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
