#!/usr/bin/env python3
"""A tree of real files for the duplicate filter, and jdupes as its judge.

    real_tree.py make <folder> <files>
        Copies about <files> files that Debian installed on this machine
        (documentation, translations, icons, Python's library, headers,
        manuals, programs), taken in turns from those folders in a fixed order, into
        <folder>; symbolic links are kept as links (a link to a file outside
        the copy leads to the installed file; a link to a folder outside the
        copy is left out). Then adds what real disks hold: copies whose names
        differ in letter case only, empty files, a hard link, links to files,
        a link to the folder itself (as /usr/bin/X11 -> .), a link to a parent
        and a link to a sibling folder. Names are ASCII, so that code page 936
        spells every one. Writes <folder>.made when done.

    real_tree.py judge <folder> <groups> <verdict>
        Runs `jdupes -r -s -z` over <folder> and compares its groups with the
        filter's, read from <groups> (UTF-8, one path per line, a blank line
        after each group). A file is its device and inode (what a path leads
        to, links followed), so the two tools may name one file by different
        paths. Writes to <verdict> "same" and the number of groups, or each
        group missed and each group extra, one per line; then <verdict>.done.
"""
import os
import re
import shutil
import subprocess
import sys

SOURCES = ["/usr/share/doc", "/usr/share/locale", "/usr/share/icons", "/usr/lib/python3",
           "/usr/lib/python3.11", "/usr/include", "/usr/share/man", "/usr/share/perl",
           "/usr/share/zoneinfo", "/usr/bin", "/usr/share/mime", "/usr/share/X11"]
SAFE = re.compile(r"^[A-Za-z0-9_][A-Za-z0-9._+@,=~-]*$")


def files_of(source):
    """(relative path, is link) of every file and link below `source`, in a fixed order."""
    for root, dirs, files in os.walk(source):
        dirs[:] = sorted(d for d in dirs if SAFE.match(d) and not os.path.islink(os.path.join(root, d)))
        links = [d for d in sorted(os.listdir(root))
                 if SAFE.match(d) and os.path.islink(os.path.join(root, d))
                 and os.path.isdir(os.path.join(root, d))]
        for name in sorted(files) + links:
            if SAFE.match(name):
                yield os.path.relpath(os.path.join(root, name), source)


def make(folder, wanted):
    made = folder.rstrip("/") + ".made"
    if os.path.exists(made):
        os.remove(made)
    os.makedirs(folder, exist_ok=True)
    walks = [(s, files_of(s)) for s in SOURCES if os.path.isdir(s)]
    count = 0
    while walks and count < wanted:
        for entry in list(walks):
            source, walk = entry
            rel = next(walk, None)
            if rel is None:
                walks.remove(entry)
                continue
            src = os.path.join(source, rel)
            dst = os.path.join(folder, os.path.basename(source), rel)
            if os.path.lexists(dst):
                continue
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            try:
                if os.path.islink(src):
                    target = os.readlink(src)
                    resolved = os.path.realpath(src)
                    inside = resolved.startswith(os.path.realpath(source) + os.sep)
                    if os.path.isdir(resolved):
                        if not inside or os.path.isabs(target):
                            continue  # a folder elsewhere on the machine
                        os.symlink(target, dst)
                    elif os.path.isfile(resolved):
                        os.symlink(target if inside and not os.path.isabs(target) else resolved, dst)
                    else:
                        continue  # leads nowhere
                elif os.path.isfile(src) and os.access(src, os.R_OK):
                    shutil.copyfile(src, dst)
                else:
                    continue
            except OSError:
                continue
            count += 1
            if count >= wanted:
                break

    # What real disks hold beside such copies.
    extra = os.path.join(folder, "extra")
    os.makedirs(os.path.join(extra, "bin"), exist_ok=True)
    os.makedirs(os.path.join(extra, "docs", "deep"), exist_ok=True)
    os.makedirs(os.path.join(extra, "shared"), exist_ok=True)
    with open(os.path.join(extra, "docs", "Readme.txt"), "w") as f:
        f.write("read me first\n")
    shutil.copyfile(os.path.join(extra, "docs", "Readme.txt"), os.path.join(extra, "docs", "README.txt"))
    shutil.copyfile(os.path.join(extra, "docs", "Readme.txt"), os.path.join(extra, "shared", "readme.TXT"))
    big = bytes((i * 7 + i // 251) & 0xFF for i in range(200000))
    for name in ("data.bin", "DATA.bin"):
        with open(os.path.join(extra, "docs", name), "wb") as f:
            f.write(big)
    for name in ("empty1", "empty2", "shared/empty3"):
        open(os.path.join(extra, name), "w").close()
    with open(os.path.join(extra, "bin", "tool"), "w") as f:
        f.write("#!/bin/sh\necho tool\n")
    os.link(os.path.join(extra, "bin", "tool"), os.path.join(extra, "bin", "tool-hard"))
    shutil.copyfile(os.path.join(extra, "bin", "tool"), os.path.join(extra, "shared", "tool.copy"))
    os.symlink("tool", os.path.join(extra, "bin", "tool-link"))
    os.symlink("../docs/data.bin", os.path.join(extra, "shared", "data-link.bin"))
    os.symlink(".", os.path.join(extra, "bin", "X11"))
    os.symlink("../..", os.path.join(extra, "docs", "deep", "up"))
    os.symlink("../shared", os.path.join(extra, "docs", "sibling"))
    with open(made, "w") as f:
        f.write("%d\n" % count)


def identity(path):
    st = os.stat(path)
    return (st.st_dev, st.st_ino)


def groups_as_files(groups):
    return {frozenset(identity(p) for p in g) for g in groups if len(g) > 0}


def read_groups(text):
    groups, group = [], []
    for line in text.split("\n"):
        if line:
            group.append(line)
        elif group:
            groups.append(group)
            group = []
    if group:
        groups.append(group)
    return groups


def judge(folder, groups_file, verdict):
    out = subprocess.run(["jdupes", "-r", "-s", "-z", "-q", folder], stdout=subprocess.PIPE,
                         check=False).stdout.decode("utf-8", "surrogateescape")
    theirs = read_groups(out)
    with open(groups_file, encoding="utf-8") as f:
        ours = read_groups(f.read())
    names = {}
    for g in theirs + ours:
        for p in g:
            names.setdefault(identity(p), p)
    want, got = groups_as_files(theirs), groups_as_files(ours)
    lines = []
    for what, gs in (("missed", want - got), ("extra", got - want)):
        for g in sorted(gs, key=lambda g: sorted(names[i] for i in g)):
            lines.append(what + ": " + " | ".join(sorted(names[i] for i in g)))
    if not lines:
        lines.append("same %d" % len(want))
    with open(verdict, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    open(verdict + ".done", "w").close()


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], int(sys.argv[3]))
    elif sys.argv[1] == "judge":
        judge(sys.argv[2], sys.argv[3], sys.argv[4])
