#!/usr/bin/env python3
"""Runs a command with standard output a non-blocking pipe that is full when the command starts
and is read only after a while, as a slow reader's pipe is (for the tests/e2e scripts): every
write of the command first meets a pipe that takes nothing.

usage: late_reader.py DELAY OUT COMMAND [ARG...]

The pipe is filled before the command starts and read DELAY seconds after; what the command
wrote (the filler taken off) lands in OUT. Standard input and standard error are this script's.
The exit status is the command's (128 + N after signal N).
"""
import fcntl
import os
import subprocess
import sys
import time


def main():
    delay, out_path, argv = float(sys.argv[1]), sys.argv[2], sys.argv[3:]
    read_end, write_end = os.pipe()
    fcntl.fcntl(read_end, 1031, 4096)  # F_SETPIPE_SZ: the smallest pipe, so fewer bytes fill it
    os.set_blocking(write_end, False)
    filler = 0
    try:
        while True:
            filler += os.write(write_end, b"\0" * 4096)
    except BlockingIOError:
        pass
    child = subprocess.Popen(argv, stdout=write_end)
    os.close(write_end)
    time.sleep(delay)
    data = bytearray()
    while True:
        chunk = os.read(read_end, 1 << 16)
        if not chunk:
            break
        data += chunk
    status = child.wait()
    assert data[:filler] == b"\0" * filler, "the filler came back changed"
    with open(out_path, "wb") as out:
        out.write(data[filler:])
    sys.exit(128 - status if status < 0 else status)


main()
