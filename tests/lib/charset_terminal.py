#!/usr/bin/env python3
"""A terminal that speaks another character set, made from the terminal this runs on (for the
tests/tmux scripts): runs a command on a pseudo-terminal of the same size, shows the bytes it
writes as that set's characters, sends what is typed (UTF-8) in that set, and keeps a copy of
every byte the command wrote.

usage: charset_terminal.py CHARSET LOG COMMAND [ARG...]

CHARSET is a Python codec name; bytes it cannot decode are shown as U+FFFD, typed characters it
cannot encode are sent as '?'. The exit status is the command's (128 + N after signal N).
"""
import codecs
import fcntl
import os
import select
import sys
import termios
import tty


def write_all(fd, data):
    while data:
        data = data[os.write(fd, data):]


def main():
    charset, log_path, argv = sys.argv[1], sys.argv[2], sys.argv[3:]
    size = fcntl.ioctl(0, termios.TIOCGWINSZ, b"\0" * 8)
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, size)
    pid = os.fork()
    if pid == 0:
        os.close(master)
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        for fd in (0, 1, 2):
            os.dup2(slave, fd)
        if slave > 2:
            os.close(slave)
        os.execvp(argv[0], argv)
    os.close(slave)

    saved = termios.tcgetattr(0)
    tty.setraw(0)
    shown = codecs.getincrementaldecoder(charset)(errors="replace")
    typed = codecs.getincrementaldecoder("utf-8")(errors="replace")
    watched = [0, master]
    try:
        with open(log_path, "wb") as log:
            while True:
                ready, _, _ = select.select(watched, [], [])
                if master in ready:
                    try:
                        data = os.read(master, 4096)
                    except OSError:  # EIO: the command's side is closed
                        data = b""
                    if not data:
                        break
                    log.write(data)
                    log.flush()
                    write_all(1, shown.decode(data).encode("utf-8"))
                if 0 in ready:
                    data = os.read(0, 1024)
                    if not data:
                        watched.remove(0)
                        continue
                    write_all(master, typed.decode(data).encode(charset, errors="replace"))
    finally:
        termios.tcsetattr(0, termios.TCSADRAIN, saved)
    _, status = os.waitpid(pid, 0)
    if os.WIFSIGNALED(status):
        return 128 + os.WTERMSIG(status)
    return os.WEXITSTATUS(status)


if __name__ == "__main__":
    sys.exit(main())
