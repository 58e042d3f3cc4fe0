"""Prints, as JSON, what accessibility tools see of one process: `atspi_probe.py PID`.

With `--press NAME` it presses the process's push button of that name instead, through its
accessible action, as a screen reader's user would, and prints whether it found the button. That
works on any window system, also where no tool can move the pointer (a Wayland compositor).

With `--ask NAME QUERIES` it asks the text object of that name what a screen reader asks, and
prints the answers as a list, or null when there is no such object. QUERIES is JSON, a list of
["extents", FROM, TO] (each character's screen box from offset FROM to TO, as [x, y, w, h]) and
["line", OFFSET] (the text at OFFSET by line, as [text, start, end]).

Runs as a process of its own so that a program that stops answering on the accessibility bus
costs the caller one bounded wait, not a hang. Prints null when the process is not on the bus.
"""

import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

MAX_NODES = 2000
MAX_DEPTH = 24


def describe(node, depth, budget):
    budget[0] -= 1
    result = {
        "role": node.get_role_name() or "",
        "name": node.get_name() or "",
        "description": node.get_description() or "",
        "extents": None,
        "states": [],
        "text": None,
        "children": [],
    }
    try:
        component = node.get_component_iface()
        if component is not None:
            rect = component.get_extents(Atspi.CoordType.SCREEN)
            result["extents"] = [rect.x, rect.y, rect.width, rect.height]
    except gi.repository.GLib.Error:
        pass
    try:
        result["states"] = sorted(Atspi.StateType(state).value_nick
                                  for state in node.get_state_set().get_states())
    except gi.repository.GLib.Error:
        pass
    try:
        text = node.get_text_iface()
        if text is not None:
            result["text"] = text.get_text(0, text.get_character_count())
    except gi.repository.GLib.Error:
        pass
    if depth < MAX_DEPTH:
        for index in range(node.get_child_count()):
            if budget[0] <= 0:
                break
            child = node.get_child_at_index(index)
            if child is not None:
                result["children"].append(describe(child, depth + 1, budget))
    return result


def press(node, name, depth=0):
    """Does the first action of the first push button named `name` under node; returns
    whether there was one."""
    if node.get_role_name() == "push button" and node.get_name() == name:
        action = node.get_action_iface()
        return action is not None and action.do_action(0)
    if depth >= MAX_DEPTH:
        return False
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        if child is not None and press(child, name, depth + 1):
            return True
    return False


def find_text(node, name, depth=0):
    """The first node named `name` under node that has a text interface, or None."""
    if node.get_name() == name and node.get_text_iface() is not None:
        return node
    if depth >= MAX_DEPTH:
        return None
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        found = find_text(child, name, depth + 1) if child is not None else None
        if found is not None:
            return found
    return None


def ask(app, name, queries):
    node = find_text(app, name)
    if node is None:
        return None
    text = node.get_text_iface()
    answers = []
    for query in queries:
        if query[0] == "extents":
            boxes = []
            for offset in range(query[1], query[2]):
                rect = text.get_character_extents(offset, Atspi.CoordType.SCREEN)
                boxes.append([rect.x, rect.y, rect.width, rect.height])
            answers.append(boxes)
        elif query[0] == "line":
            found = text.get_text_at_offset(query[1], Atspi.TextBoundaryType.LINE_START)
            answers.append([found.content, found.start_offset, found.end_offset])
    return answers


def main():
    pid = int(sys.argv[1])
    if len(sys.argv) == 5 and sys.argv[2] == "--ask":
        name, queries = sys.argv[3], json.loads(sys.argv[4])
    else:
        name = queries = None
    button = sys.argv[3] if len(sys.argv) == 4 and sys.argv[2] == "--press" else None
    Atspi.set_timeout(3000, 10000)
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(index)
        try:
            if app is not None and app.get_process_id() == pid:
                if queries is not None:
                    print(json.dumps(ask(app, name, queries)))
                elif button is not None:
                    print(json.dumps(press(app, button)))
                else:
                    print(json.dumps(describe(app, 0, [MAX_NODES])))
                return
        except gi.repository.GLib.Error:
            continue
    print("null")


if __name__ == "__main__":
    main()
