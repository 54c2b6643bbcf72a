# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader finds in the real game over AT-SPI, played with the real mouse at the
places AT-SPI gives: the window and its status bar, the nine cells by name, and the name changes
that a move, a win and a new match announce.
Run inside a D-Bus session under an X server: screen_reader.py TARVELON GAME_FOLDER"""

import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

game_path, folder = sys.argv[1], sys.argv[2]
CELLS = range(1, 10)


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def ok(message):
    print(f"ok: {message}")


def pump(seconds):
    """Lets AT-SPI's events arrive for a while."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def wait_for(what, condition, seconds=10):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        pump(0.05)
    fail(f"timed out waiting for {what}")


def descendants(node):
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        if child is not None:
            yield child
            yield from descendants(child)


def find_window():
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        if application is None:
            continue
        for window_index in range(application.get_child_count()):
            window = application.get_child_at_index(window_index)
            if window is not None and window.get_name() == "Тарвелон 1.1":
                return window
    return None


def click(node):
    """Clicks the middle of what AT-SPI says the object covers on the screen."""
    box = node.get_extents(Atspi.CoordType.SCREEN)
    x, y = box.x + box.width // 2, box.y + box.height // 2
    subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], check=True)
    # Longer than a double-click, so that the next click is one of its own.
    pump(0.5)


renamed = []  # (object, new name), as the events told them


def on_name_changed(event):
    renamed.append((event.source, event.source.get_name()))


listener = Atspi.EventListener.new(on_name_changed)
listener.register("object:property-change:accessible-name")

# Qt takes part in AT-SPI once a screen reader asks for it; this says it does.
environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
game = subprocess.Popen([game_path], cwd=folder, env=environment)
try:
    window = wait_for("the main window on the accessibility bus", find_window, 20)
    if window.get_role() != Atspi.Role.FRAME:
        fail(f"the main window is a {window.get_role_name()}, not a frame")
    ok("the main window is a frame named «Тарвелон 1.1»")

    everything = list(descendants(window))
    bars = [node for node in everything if node.get_role() == Atspi.Role.STATUS_BAR]
    if len(bars) != 1:
        fail(f"{len(bars)} status bars")
    bar = bars[0]
    if bar.get_name() != "Кто же начнёт первым?":
        fail(f"status bar named «{bar.get_name()}»")
    ok("one status bar, named by its text")

    pictures = {node.get_name(): node for node in everything if node.get_role() == Atspi.Role.IMAGE}
    cells = {}
    for cell in CELLS:
        name = f"Клетка {cell}: пусто"
        if name not in pictures:
            fail(f"no picture named «{name}»; pictures: {sorted(pictures)}")
        cells[cell] = pictures[name]
        if cells[cell].get_state_set().contains(Atspi.StateType.ENABLED):
            fail(f"cell {cell} is enabled before the start-side choice")
    ok("nine cells, «Клетка 1: пусто» to «Клетка 9: пусто», not yet playable")

    yellow = next((node for node in everything
                   if node.get_role() == Atspi.Role.RADIO_BUTTON and node.get_name() == "Жёлтые"), None)
    if yellow is None:
        fail("no radio button «Жёлтые»")
    click(yellow)
    wait_for("the status bar's new name",
             lambda: (bar, "Жёлтые начинают! Поехали!") in renamed)
    ok("choosing yellow renames the status bar and says so")

    def names():
        return {cell: cells[cell].get_name() for cell in CELLS}

    expected = {cell: f"Клетка {cell}: пусто" for cell in CELLS}
    # Yellow takes the middle column; red plays 1 and 3.
    for cell, side in [(5, "жёлтые"), (1, "красные"), (2, "жёлтые"), (3, "красные")]:
        renamed.clear()
        click(cells[cell])
        expected[cell] = f"Клетка {cell}: {side}"
        wait_for(f"the name of cell {cell}", lambda: (cells[cell], expected[cell]) in renamed)
        if names() != expected:
            fail(f"after a move on cell {cell}: {names()}")
    ok("each move renames its own cell, says so, and leaves the others alone")

    renamed.clear()
    click(cells[8])
    for cell in (2, 5, 8):
        expected[cell] = f"Клетка {cell}: жёлтые, выигрышная линия"
    wait_for("the winning line's names",
             lambda: all((cells[cell], expected[cell]) in renamed for cell in (2, 5, 8)))
    wait_for("the result in the status bar", lambda: (bar, "Жёлтые выиграли!!!") in renamed)
    if names() != expected:
        fail(f"after the win: {names()}")
    ok("the winning line says so, the status bar tells the result")

    # Yes to the replay prompt: a new match, every cell empty again.
    renamed.clear()
    prompt = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Confirm$"],
                            check=True, capture_output=True, text=True, timeout=10).stdout.split()[0]
    subprocess.run(["xdotool", "windowactivate", "--sync", prompt, "key", "--clearmodifiers", "Return"],
                   check=True)
    wait_for("the names of the new match",
             lambda: all(name == f"Клетка {cell}: пусто" for cell, name in names().items()))
    wait_for("the status bar's waiting text", lambda: (bar, "Кто же начнёт первым?") in renamed)
    ok("a new match empties the cells' names")
finally:
    game.terminate()
    game.wait(10)
    listener.deregister("object:property-change:accessible-name")
