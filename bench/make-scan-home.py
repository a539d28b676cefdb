#!/usr/bin/env python3
"""Makes the home that the scan benchmarks walk: 1,000,000 files in 110,100
folders (100 x 100 x 10, ten files in each of the deepest). Most files are
small; one in 5,000 is 1.5 MB, so the scan keeps nodes; each top folder holds
a file with a second hard link in the top folder before it, and a project
marker.

Usage: make-scan-home.py FOLDER [TOP]   (TOP top folders of 10,000 files
each, 100 by default; made only when FOLDER/.complete is missing)
"""
import os
import sys

TOP, MID, LEAF, FILES = 100, 100, 10, 10
SIZES = (0, 120, 3000, 0, 9000, 40, 0, 700, 15000, 0)
EXTENSIONS = (".txt", ".json", ".c", ".o", ".png", ".md", ".log", ".py", ".jpg", ".h")
BIG = b"\x5a" * 1_500_000


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    root = os.path.abspath(sys.argv[1])
    tops = int(sys.argv[2]) if len(sys.argv) == 3 else TOP
    done = os.path.join(root, ".complete")
    if os.path.exists(done):
        return
    os.makedirs(root, exist_ok=True)
    count = 0
    for a in range(tops):
        top = os.path.join(root, "a%02d" % a)
        for b in range(MID):
            for c in range(LEAF):
                leaf = os.path.join(top, "b%02d" % b, "c%d" % c)
                os.makedirs(leaf, exist_ok=True)
                for f in range(FILES):
                    name = os.path.join(leaf, "f%d%s" % (f, EXTENSIONS[f]))
                    fd = os.open(name, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
                    size = SIZES[(count + c) % len(SIZES)]
                    if count % 5000 == 4999:
                        os.write(fd, BIG)
                    elif size:
                        os.write(fd, b"x" * size)
                    os.close(fd)
                    count += 1
        with open(os.path.join(top, "package.json"), "w") as marker:
            marker.write("{}\n")
        if a > 0:
            # A second link, met after the first, in the folder before.
            os.link(os.path.join(top, "b00", "c0", "f2.c"), os.path.join(root, "a%02d" % (a - 1), "linked.c"))
        print("\r%d files" % count, end="", file=sys.stderr, flush=True)
    print(file=sys.stderr)
    open(done, "w").close()


if __name__ == "__main__":
    main()
