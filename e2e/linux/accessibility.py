"""What a screen reader sees of a process on the desktop's accessibility bus, through
atspi_probe.py, which runs as a process of its own for each look (see there why)."""

import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PROBE = os.path.join(HERE, "atspi_probe.py")


def accessible_tree(desktop, pid, timeout=15):
    """What accessibility tools see of the process: a tree of dicts, or None.

    Each node has role, name, description, extents (screen x, y, width, height or None),
    states, text (for text objects) and children. None when the process has not shown up on the
    accessibility bus.
    """
    return json.loads(desktop.run([sys.executable, PROBE, str(pid)], timeout=timeout))


def ask_text(desktop, pid, name, queries, timeout=30):
    """What a screen reader gets from the process's text object `name` for queries (see
    atspi_probe.py): a list of answers, or None when there is no such object."""
    out = desktop.run([sys.executable, PROBE, str(pid), "--ask", name, json.dumps(queries)],
                      timeout=timeout)
    return json.loads(out)


def press_accessible(desktop, pid, name, timeout=15):
    """Presses the process's push button of that name through accessibility; raises
    AssertionError when the process shows no such button."""
    out = desktop.run([sys.executable, PROBE, str(pid), "--press", name], timeout=timeout)
    if json.loads(out) is not True:
        raise AssertionError(f"no button {name!r} to press on the accessibility bus")


def find_nodes(tree, role=None, name=None):
    """Every node of an accessible tree with the given role and/or name, depth first."""
    found = []
    if tree is None:
        return found
    if (role is None or tree["role"] == role) and (name is None or tree["name"] == name):
        found.append(tree)
    for child in tree["children"]:
        found.extend(find_nodes(child, role, name))
    return found
