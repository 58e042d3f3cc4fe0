"""What the program shows and keeps, as the user finds it on either system."""

DEFAULT_PORT = 8088  # The port without a settings file.
TITLE = "Harkenwire"  # The caption of the main window and of every box.
EXIT_WAIT = 3.0  # At its exit the program waits this long for its connections to end.


def display_line(sender, message):
    """What the view shows for one received line."""
    return f"[From {sender}]\t{message}\n"


def settings_bytes(port, x=320, y=200, width=480, height=640, maximized=0, extra=()):
    """A settings file: one number a line, every line ending CR LF; `extra` lines follow."""
    lines = [port, x, y, width, height, maximized, *extra]
    return b"".join(f"{line}\r\n".encode() for line in lines)
