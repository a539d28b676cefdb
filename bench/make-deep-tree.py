#!/usr/bin/env python3
"""Makes a tree deeper than any path can name, for the deep-tree scan
benchmark: a chain of DEPTH nested folders (names of 8 bytes, so the path of
the deepest is about 9 x DEPTH bytes), each holding one small file, and a
5 MB file at the bottom. Folders are made through descriptors, since their
paths outgrow PATH_MAX.

Usage: make-deep-tree.py FOLDER [DEPTH]   (DEPTH 20000 by default; made only
when FOLDER/.complete is missing)
"""
import os
import sys


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    root = os.path.abspath(sys.argv[1])
    depth = int(sys.argv[2]) if len(sys.argv) == 3 else 20000
    done = os.path.join(root, ".complete")
    if os.path.exists(done):
        return
    os.makedirs(root, exist_ok=True)
    at = os.open(root, os.O_RDONLY | os.O_DIRECTORY)
    for level in range(depth):
        name = "d%07d" % level
        os.mkdir(name, dir_fd=at)
        below = os.open(name, os.O_RDONLY | os.O_DIRECTORY, dir_fd=at)
        os.close(at)
        at = below
        fd = os.open("f.txt", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=at)
        os.write(fd, b"x" * 100)
        os.close(fd)
    fd = os.open("bottom.bin", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=at)
    os.write(fd, b"\x5a" * 5_000_000)
    os.close(fd)
    os.close(at)
    open(done, "w").close()


if __name__ == "__main__":
    main()
