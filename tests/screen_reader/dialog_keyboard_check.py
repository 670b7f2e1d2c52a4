#!/usr/bin/env python3
"""After a dialog closes the keyboard is back: the window beneath it is active, a control in it
has the focus, and Tab moves the focus on. Checked as a user meets it, under Xvfb: keys and
clicks go through the X server (xdotool) into the real file dialog and the program's own
dialogs, sheets and pickers; the program's state is read over its accessibility bridge.

    dialog_keyboard_check.py PROGRAM [--wm none|openbox] [--orca] [--keep] [--deadline S]

--wm none runs without a window manager (nothing else hands the keyboard back), --wm openbox
with one; --orca runs the screen reader Orca beside the program. What is closed, and how:
  month   "Meine Monate" > "Anderen Monat anlegen": "Monat anlegen" by Return.
  day     the month's day 1: its sheet "Tag erfassen" by Escape; day 2 opened by a click, its
          sheet closed by a click on "Abbrechen".
  date    "Reisekosten beantragt – Datum": the date picker by Return; opened again by a click
          and closed by a click on "OK".
  nested  "Geburtstage im Zeitraum" > "Zeitraum wählen" > "Von:": the picker by Return (back
          in "Zeitraum"), "Zeitraum" by Escape (back in the sheet), the sheet by Escape.
  field   Einstellungen > "Mitgliederkarte anpassen" > "Eigene Felder": "Feld hinzufügen" by
          Escape; opened again by a click and closed by a click on "Abbrechen".
  file    "CSV Import — Stammdaten" > "CSV-Datei auswählen": the file dialog by Escape; two
          member files, one after the other, typed into "Dateiname:" and taken by Return; a file
          without the member number's column typed and taken by a click on "Öffnen", then
          "Spalten zuordnen" answered by keys and closed by Return on "Importieren".
  call    "Telefonliste" > "Delegation" > "Delegation importieren" by keys > "Datei öffnen": a
          call list's path typed into the file dialog and taken by Return.
  picture the current month's "Unterschrift ändern" > "Bild wählen" > "Bild auswählen": a
          picture's path typed into the file dialog and taken by Return.
  double  "Meine Monate" > "Anderen Monat anlegen", and "Vorstand" > "Vorstandsjubiläen", each by a
          double click whose second click lands beside the dialog it opened: the dialog has the
          keyboard (Tab moves inside it), and Escape closes the dialog and nothing beneath it.
After each: the window beneath is active, a control has the focus (the one that opened the
dialog, where it stays), and Tab moves the focus. While keys are pressed the pointer rests
outside the program's windows.

Where Xvfb, xdotool, the accessibility bus, openbox (for --wm openbox) or Orca (for --orca) is
missing the check ends with code 77 (skipped). Every wait is bounded and waits for a state of
the program, never for a fixed time.
"""

import argparse
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import orca_check  # noqa: E402  (Orca, and the columns of a member file)
import screen_reader_check as reader  # noqa: E402  (the store, Xvfb and the bus, shared)

SKIPPED = 77
PRIVATE_BUS = "VELUN_DIALOG_KEYBOARD_BUS"
STEPS = ["month", "day", "date", "nested", "field", "file", "call", "picture", "double"]


class Failure(Exception):
    pass


def log(*parts):
    print("dialog keyboard check:", *parts, flush=True)


def missing_tools(args):
    tools = ["Xvfb", "xdotool", "dbus-run-session"] + (["openbox"] if args.wm == "openbox" else []) \
        + (["orca"] if args.orca else [])
    missing = [tool for tool in tools if not shutil.which(tool)]
    if not os.path.exists(reader.LAUNCHER):
        missing.append(reader.LAUNCHER)
    try:
        subprocess.run(["/usr/bin/python3", "-c", "import pyatspi"], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    except (subprocess.CalledProcessError, FileNotFoundError):
        missing.append("python3-pyatspi")
    return missing


class Screen:
    """Where the X server has put a window."""

    def __init__(self, display):
        import ctypes
        import ctypes.util
        self.ctypes = ctypes
        x = self.x = ctypes.CDLL(ctypes.util.find_library("X11"))
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                            ctypes.c_int, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                            ctypes.POINTER(ctypes.c_ulong)]
        x.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                   ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint),
                                   ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint)]
        self.display = x.XOpenDisplay(display.encode())
        if not self.display:
            raise Failure("no connection to the display %s" % display)

    def place(self, window):
        """(area, x, y) of `window` on the screen."""
        c = self.ctypes
        x, y, child = c.c_int(), c.c_int(), c.c_ulong()
        self.x.XTranslateCoordinates(self.display, window, self.x.XDefaultRootWindow(self.display), 0, 0,
                                     c.byref(x), c.byref(y), c.byref(child))
        root, gx, gy = c.c_ulong(), c.c_int(), c.c_int()
        width, height, border, depth = c.c_uint(), c.c_uint(), c.c_uint(), c.c_uint()
        self.x.XGetGeometry(self.display, window, c.byref(root), c.byref(gx), c.byref(gy), c.byref(width),
                            c.byref(height), c.byref(border), c.byref(depth))
        return width.value * height.value, x.value, y.value


class User:
    """Keys and clicks as a user sends them, and what the program shows over its bridge."""

    def __init__(self, env, alive, work):
        self.env = env
        self.alive = alive
        self.work = work
        self.failures = []
        self.last_click = None
        self.screen = Screen(env["DISPLAY"])
        self.pyatspi = reader.atspi()
        self.app = reader.find_app(self.pyatspi, time.monotonic() + 60, alive)
        from gi.repository import Atspi
        Atspi.Accessible.set_cache_mask(self.app, Atspi.Cache.NONE)
        Atspi.set_timeout(10000, 15000)

    # -- X ----------------------------------------------------------------------------------

    def xdo(self, *args):
        self.alive("(xdotool %s)" % " ".join(args))
        return subprocess.run(["xdotool"] + list(args), env=self.env, check=True, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL).stdout.decode()

    def windows_named(self, title):
        """The X windows showing with the title `title`."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(title)],
                               env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        return [int(w) for w in found.stdout.split()]

    def windows_showing(self):
        """How many X windows with a window class show."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "."],
                               env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        return len(found.stdout.split())

    # Keys are sent with the pointer outside the program's windows: where it rests decides
    # nothing then. One xdotool run each, so the pointer has moved before the keys go.
    AWAY = ("mousemove", "1279", "799")

    def keys(self, *names):
        self.xdo(*self.AWAY, "key", "--clearmodifiers", *names)

    def type_text(self, text):
        self.xdo(*self.AWAY, "type", "--delay", "20", text)

    def click(self, node, times=1):
        """A click (or `times` quick clicks, a double click) in the middle of `node`. Its place in its window comes from the bridge, the
        window's place from the X server: with a window manager the program does not always
        know where a window it moved has gone."""
        top = node
        while top.getRole() not in (self.pyatspi.ROLE_FRAME, self.pyatspi.ROLE_DIALOG):
            top = top.parent
        inner = node.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        outer = top.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        if inner.width <= 0 or inner.height <= 0:
            raise Failure("%r has no place on the screen to click" % node.name)
        places = []
        for window in self.windows_named(top.name):
            places.append(self.screen.place(window))
        if not places:
            raise Failure("no window %r on the screen to click into" % top.name)
        _, x, y = max(places)
        self.last_click = (node.name, x + inner.x - outer.x + inner.width // 2, y + inner.y - outer.y + inner.height // 2)
        self.xdo("mousemove", str(self.last_click[1]), str(self.last_click[2]), "click", "--repeat", str(times),
                 "--delay", "120", "1")

    def hand_keyboard(self, title=reader.APP_NAME):
        """Gives the window `title` the X input focus, as a click into it would: after a failure,
        so that the steps after it still run."""
        for window in self.windows_named(title):
            subprocess.run(["xdotool", "windowfocus", str(window)], env=self.env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        self.wait_until(lambda: self.active_window() == title, "(the window %r taking the keyboard)" % title)

    # -- the tree ---------------------------------------------------------------------------

    def wait_until(self, test, what, timeout=10.0):
        deadline = time.monotonic() + timeout
        while True:
            self.alive(what)
            value = test()
            if value:
                return value
            if time.monotonic() > deadline:
                raise Failure("%s: not within %.0f s" % (what, timeout))
            time.sleep(0.05)

    def find(self, test, root=None):
        return reader.find_showing(self.pyatspi, root or self.app, test, 40)

    def wait_find(self, test, what, root=None, timeout=15.0):
        return self.wait_until(lambda: self.find(test, root), what, timeout)

    def named(self, role, name=None, starts=None):
        role = getattr(self.pyatspi, "ROLE_" + role)
        return lambda n: n.getRole() == role and (n.name == name if name is not None else n.name.startswith(starts))

    def windows(self):
        found = []
        for i in range(self.app.childCount):
            top = self.app.getChildAtIndex(i)
            if top is not None and top.getState().contains(self.pyatspi.STATE_SHOWING):
                found.append(top)
        return found

    def active_window(self):
        for top in self.windows():
            if top.getState().contains(self.pyatspi.STATE_ACTIVE):
                return top.name
        return None

    def dialog(self, test, what):
        return self.wait_find(lambda n: n.getRole() == self.pyatspi.ROLE_DIALOG and test(n), "(%s)" % what,
                              root=self.app)

    def focused(self):
        """(role, name, place) of the control with the focus, if any."""
        node = self.find(lambda n: n.getState().contains(self.pyatspi.STATE_FOCUSED)
                         and n.getRole() not in (self.pyatspi.ROLE_FRAME, self.pyatspi.ROLE_DIALOG))
        if node is None:
            return None
        e = node.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        return node.getRoleName(), node.name, (e.x, e.y)

    def focus(self, node):
        """Puts the focus on `node` as a screen reader's "focus this" does: where the keys start."""
        node.queryComponent().grabFocus()
        self.wait_until(lambda: node.getState().contains(self.pyatspi.STATE_FOCUSED), "(focus on %r)" % node.name)

    # -- a dialog and what it leaves behind -------------------------------------------------

    def until_gone(self, dialog, answer, what, tries=1):
        """Answers `dialog` until it is gone, `tries` times at most (a click may first close a
        completion list)."""
        for attempt in range(tries):
            answer()
            # A repeated click follows soon: the first may only have closed a completion list.
            deadline = time.monotonic() + (10 if attempt == tries - 1 else 2)
            while time.monotonic() < deadline:
                self.alive(what)
                try:
                    if not dialog.getState().contains(self.pyatspi.STATE_SHOWING):
                        return
                except Exception:
                    return
                time.sleep(0.05)
        raise Failure("the dialog %r did not close by %s (last click: %r; windows: %r, active: %r)"
                      % (dialog.name, what, self.last_click, [w.name for w in self.windows()], self.active_window()))

    def expect_keyboard(self, what, window=reader.APP_NAME, opener=None):
        """After `what`: `window` is active, a control has the focus (`opener` where given) and
        Tab moves the focus."""
        try:
            try:
                self.wait_until(lambda: self.active_window() == window and self.focused(), "after %s" % what,
                                timeout=6)
            except Failure:
                raise Failure("after %s the window %r is not active with a focused control (active: %r, focus: %r)"
                              % (what, window, self.active_window(), self.focused()))
            if opener is not None:
                # On a busy machine the window may take the keyboard a moment before the program
                # hands it back to the opener.
                try:
                    self.wait_until(lambda: (self.focused() or ())[:2] == opener[:2], "the opener after %s" % what,
                                    timeout=5)
                except Failure:
                    pass
            before = self.focused()
            if opener is not None and (before or ())[:2] != opener[:2]:
                self.fail("after %s the focus is on %r, not on %r, which opened the dialog"
                          % (what, before[1], opener[1]))
            self.keys("Tab")
            try:
                now = self.wait_until(lambda: (lambda f: f if f and f != before else None)(self.focused()),
                                      "Tab after %s" % what, timeout=5)
            except Failure:
                raise Failure("after %s Tab did not move the focus from %r (active: %r)"
                              % (what, before[1], self.active_window()))
            log("%s: %r active, focus on %s %r; Tab to %s %r (%.1f s)" % (
                what, window, before[0], before[1], now[0], now[1], time.monotonic() - reader.START))
        except Failure as e:
            self.fail(str(e))
            self.hand_keyboard(window)

    def fail(self, text):
        self.failures.append(text)
        log("FAILED", text)

    def go_home(self):
        """Escape until the home screen's menu button shows again."""
        for _ in range(6):
            if self.find(self.named("PUSH_BUTTON", "Menü öffnen")) is not None and \
                    self.find(self.named("PUSH_BUTTON", "Zurück")) is None:
                return
            self.keys("Escape")
            deadline = time.monotonic() + 3
            while time.monotonic() < deadline and self.find(self.named("PUSH_BUTTON", "Zurück")) is not None:
                self.alive("(going home)")
                time.sleep(0.05)
        raise Failure("Escape did not lead back to the home screen")

    def press_on(self, test, what):
        node = self.wait_find(test, "(%s)" % what)
        self.focus(node)
        self.keys("Return")
        return node


# ---------------------------------------------------------------------------------------------
# The steps; each starts on the home screen.

def identity(user, node):
    e = node.queryComponent().getExtents(user.pyatspi.DESKTOP_COORDS)
    return node.getRoleName(), node.name, (e.x, e.y)


def month(user):
    user.press_on(user.named("PUSH_BUTTON", "Meine Monate"), "the tile Meine Monate")
    user.press_on(user.named("PUSH_BUTTON", "Anderen Monat anlegen"), "Anderen Monat anlegen")
    dialog = user.dialog(lambda n: n.name == "Monat anlegen", "the dialog Monat anlegen")
    user.wait_until(lambda: user.active_window() == "Monat anlegen", "(Monat anlegen active)")
    user.until_gone(dialog, lambda: user.keys("Return"), "Return")
    user.wait_find(user.named("PUSH_BUTTON", starts="1, "), "(the month's day 1)")
    user.expect_keyboard("'Monat anlegen' closed by Return")


def day(user):
    # On the month that `month` made.
    first = user.wait_find(user.named("PUSH_BUTTON", starts="1, "), "(the month's day 1)")
    opener = identity(user, first)
    user.focus(first)
    user.keys("Return")
    sheet = user.dialog(lambda n: n.name == "Tag erfassen", "the sheet Tag erfassen")
    user.until_gone(sheet, lambda: user.keys("Escape"), "Escape")
    user.expect_keyboard("'Tag erfassen' closed by Escape", opener=opener)
    second = user.wait_find(user.named("PUSH_BUTTON", starts="2, "), "(the month's day 2)")
    opener = identity(user, second)
    user.click(second)
    sheet = user.dialog(lambda n: n.name == "Tag erfassen", "the sheet Tag erfassen")
    cancel = user.wait_find(user.named("PUSH_BUTTON", "Abbrechen"), "(Abbrechen)", root=sheet)
    user.until_gone(sheet, lambda: user.click(cancel), "a click on Abbrechen", tries=3)
    user.expect_keyboard("'Tag erfassen' closed by a click on Abbrechen", opener=opener)


def date(user):
    travel = user.named("PUSH_BUTTON", starts="Reisekosten beantragt")
    user.press_on(travel, "Reisekosten beantragt – Datum")
    picker = user.dialog(lambda n: user.find(lambda c: c.getRoleName() == "table", n) is not None, "the date picker")
    user.until_gone(picker, lambda: user.keys("Return"), "Return")
    user.expect_keyboard("the date picker closed by Return")
    user.click(user.wait_find(travel, "(Reisekosten beantragt – Datum)"))
    picker = user.dialog(lambda n: user.find(lambda c: c.getRoleName() == "table", n) is not None, "the date picker")
    ok = user.wait_find(user.named("PUSH_BUTTON", "OK"), "(OK)", root=picker)
    user.until_gone(picker, lambda: user.click(ok), "a click on OK", tries=3)
    user.expect_keyboard("the date picker closed by a click on OK")
    user.go_home()


def nested(user):
    overview = user.press_on(user.named("PUSH_BUTTON", "Geburtstage im Zeitraum"), "Geburtstage im Zeitraum")
    opener = identity(user, overview)
    sheet = user.dialog(lambda n: n.name == "Geburtstage", "the sheet Geburtstage")
    user.press_on(user.named("PUSH_BUTTON", "Zeitraum wählen"), "Zeitraum wählen")
    period = user.dialog(lambda n: n.name == "Zeitraum", "the dialog Zeitraum")
    start = user.press_on(user.named("PUSH_BUTTON", starts="Von: "), "Von:")
    picker = user.dialog(lambda n: user.find(lambda c: c.getRoleName() == "table", n) is not None, "the date picker")
    user.until_gone(picker, lambda: user.keys("Return"), "Return")
    user.expect_keyboard("the date picker over 'Zeitraum' closed by Return", window="Zeitraum",
                         opener=("push button", start.name))
    user.until_gone(period, lambda: user.keys("Escape"), "Escape")
    user.expect_keyboard("'Zeitraum' closed by Escape", window="Geburtstage")
    user.until_gone(sheet, lambda: user.keys("Escape"), "Escape")
    user.expect_keyboard("the sheet 'Geburtstage' closed by Escape", opener=opener)


def field(user):
    user.press_on(user.named("PUSH_BUTTON", "Menü öffnen"), "Menü öffnen")
    user.press_on(user.named("PUSH_BUTTON", "Einstellungen"), "Einstellungen")
    user.press_on(user.named("PUSH_BUTTON", starts="Mitgliederkarte anpassen"), "Mitgliederkarte anpassen")
    user.click(user.wait_find(user.named("PAGE_TAB", "Eigene Felder"), "(the tab Eigene Felder)"))
    add = user.press_on(user.named("PUSH_BUTTON", "Feld hinzufügen"), "Feld hinzufügen")
    opener = identity(user, add)
    dialog = user.dialog(lambda n: n.name == "Feld hinzufügen", "the dialog Feld hinzufügen")
    user.until_gone(dialog, lambda: user.keys("Escape"), "Escape")
    user.expect_keyboard("'Feld hinzufügen' closed by Escape", opener=opener)
    user.click(user.wait_find(user.named("PUSH_BUTTON", "Feld hinzufügen"), "(Feld hinzufügen)"))
    dialog = user.dialog(lambda n: n.name == "Feld hinzufügen", "the dialog Feld hinzufügen")
    user.wait_until(lambda: user.active_window() == "Feld hinzufügen", "(Feld hinzufügen active)")
    cancel = user.wait_find(user.named("PUSH_BUTTON", "Abbrechen"), "(Abbrechen)", root=dialog)
    user.until_gone(dialog, lambda: user.click(cancel), "a click on Abbrechen", tries=3)
    user.expect_keyboard("'Feld hinzufügen' closed by a click on Abbrechen", opener=opener)
    user.go_home()


def member_file(path, headers):
    with open(path, "w", encoding="utf-8") as f:
        f.write(";".join(headers) + "\n")
        for member, last, first in (("M0", "Nachname 0", "Vorname 0"), ("N1", "Neu", "Anna")):
            f.write(";".join([member, last, first] + [""] * (len(headers) - 3)) + "\n")


def name_field(user):
    return lambda n: n.getRole() == user.pyatspi.ROLE_TEXT and n.name == "Dateiname:"


def open_file_dialog(user):
    """The file dialog that opened, once its name field has the focus."""
    chooser = user.dialog(lambda n: user.find(name_field(user), n) is not None, "the file dialog")
    user.wait_until(lambda: user.find(name_field(user), chooser).getState().contains(user.pyatspi.STATE_FOCUSED),
                    "(the focus in Dateiname:)")
    return chooser


def type_into_file_dialog(user, chooser, path):
    """Types `path` as a user does: the dialog's completion list opens meanwhile."""
    field = user.find(name_field(user), chooser)
    user.type_text(path)
    user.wait_until(lambda: field.queryText().getText(0, -1) == path, "(the typed path in Dateiname:)")


def file(user):
    whole = [os.path.join(user.work, name) for name in ("20240115_OG Nord_all.csv", "20240716_OG Nord_all.csv")]
    for path in whole:
        member_file(path, orca_check.MEMBER_HEADERS)
    without_number = os.path.join(user.work, "20241015_OG Nord_all.csv")
    member_file(without_number, ["Nummer"] + orca_check.MEMBER_HEADERS[1:])
    file_dialog = lambda: open_file_dialog(user)
    type_path = lambda chooser, path: type_into_file_dialog(user, chooser, path)

    user.press_on(user.named("PUSH_BUTTON", "Menü öffnen"), "Menü öffnen")
    user.press_on(user.named("PUSH_BUTTON", "Datenverwaltung"), "Datenverwaltung")
    user.press_on(user.named("PUSH_BUTTON", starts="CSV Import — Stammdaten"), "CSV Import — Stammdaten")
    pick = user.press_on(user.named("PUSH_BUTTON", "CSV-Datei auswählen"), "CSV-Datei auswählen")
    opener = identity(user, pick)
    user.until_gone(file_dialog(), lambda: user.keys("Escape"), "Escape")
    user.expect_keyboard("the file dialog closed by Escape", opener=opener)

    # Two files one after the other, each path typed as a user types it: the dialog's
    # completion list opens meanwhile, and closes after the dialog.
    for number, path in enumerate(whole, 1):
        if number > 1:
            user.press_on(user.named("PUSH_BUTTON", starts="CSV Import — Stammdaten"), "CSV Import — Stammdaten")
        user.press_on(user.named("PUSH_BUTTON", "CSV-Datei auswählen"), "CSV-Datei auswählen")
        chooser = file_dialog()
        type_path(chooser, path)
        user.until_gone(chooser, lambda: user.keys("Return"), "Return")
        finished = user.wait_find(user.named("PUSH_BUTTON", "Fertig"), "(the outcome of the import)", timeout=30)
        user.expect_keyboard("the file dialog of import %d closed by Return on the typed path" % number)
        user.focus(finished)
        user.keys("Return")

    # The next file by mouse; its missing column is asked for, and answered by keys.
    user.click(user.wait_find(user.named("PUSH_BUTTON", starts="CSV Import — Stammdaten"), "(CSV Import — Stammdaten)"))
    user.click(user.wait_find(user.named("PUSH_BUTTON", "CSV-Datei auswählen"), "(CSV-Datei auswählen)"))
    chooser = file_dialog()
    type_path(chooser, without_number)
    accept = user.wait_find(user.named("PUSH_BUTTON", "Öffnen"), "(Öffnen)", root=chooser)
    user.until_gone(chooser, lambda: user.click(accept), "a click on Öffnen", tries=3)
    mapping = user.dialog(lambda n: n.name == "Spalten zuordnen", "the dialog Spalten zuordnen")
    user.wait_until(lambda: user.active_window() == "Spalten zuordnen", "(Spalten zuordnen active)")
    box = user.wait_find(lambda n: n.getRole() == user.pyatspi.ROLE_COMBO_BOX
                         and n.getState().contains(user.pyatspi.STATE_FOCUSED), "(the box with the focus)", root=mapping)
    user.keys("Down")
    user.wait_until(lambda: box.queryText().getText(0, -1) == "Nummer", "(Nummer chosen by Down)")
    user.focus(user.wait_find(user.named("PUSH_BUTTON", "Importieren"), "(Importieren)", root=mapping))
    user.until_gone(mapping, lambda: user.keys("Return"), "Return on Importieren")
    user.wait_find(user.named("PUSH_BUTTON", "Fertig"), "(the outcome of the import)", timeout=30)
    user.expect_keyboard("'Spalten zuordnen' closed by Return on Importieren")
    user.go_home()


def call(user):
    path = os.path.join(user.work, "anrufliste_team_nord.json")
    # As "Delegation exportieren" writes it.
    exported = {"version": 1, "exportDate": "2026-12-01T10:00:00.000", "exportedBy": "OG Nord",
                "delegate": {"name": "Team Nord", "color": None}, "fields": ["name", "mobile"],
                "members": [{"memberId": "M%d" % i, "lastName": "Nachname %d" % i, "firstName": "Vorname %d" % i,
                             "mobile": "0170 555%d" % i} for i in range(3)]}
    with open(path, "w", encoding="utf-8") as f:
        json.dump(exported, f)
    user.press_on(user.named("PUSH_BUTTON", starts="Telefonliste"), "the tile Telefonliste")
    menu = user.wait_find(user.named("PUSH_BUTTON", "Delegation"), "(the menu Delegation)")
    for _ in range(15):
        if menu.getState().contains(user.pyatspi.STATE_FOCUSED):
            break
        before = user.focused()
        user.keys("Tab")
        user.wait_until(lambda: user.focused() != before, "(Tab on to the menu Delegation)")
    else:
        raise Failure("Tab never reached the menu Delegation")
    shown = user.windows_showing()
    user.keys("Return")
    # The menu is a window of its own on the screen (its entries are not in the bridge's tree;
    # the screen it opens is).
    user.wait_until(lambda: user.windows_showing() > shown, "(the menu Delegation open)")
    # It opens on its first entry: Down past "Delegierte verwalten" and "Delegation exportieren"
    # to "Delegation importieren".
    user.keys("Down", "Down", "Down")
    user.keys("Return")
    user.press_on(user.named("PUSH_BUTTON", "Datei öffnen"), "Datei öffnen")
    chooser = open_file_dialog(user)
    type_into_file_dialog(user, chooser, path)
    user.until_gone(chooser, lambda: user.keys("Return"), "Return")
    user.wait_find(lambda n: "Team Nord" in n.name, "(the call list of Team Nord)", timeout=30)
    user.expect_keyboard("the file dialog of 'Delegation importieren' closed by Return on the typed path")
    user.go_home()


def small_png(path):
    """A 40 x 16 picture of a dark stroke on white, as a scanned signature."""
    rows = b"".join(b"\x00" + b"".join(b"\x20\x20\x20" if abs(y - 8 - (x - 20) // 6) < 2 else b"\xff\xff\xff"
                                     for x in range(40)) for y in range(16))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 40, 16, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def picture(user):
    path = os.path.join(user.work, "unterschrift.png")
    small_png(path)
    user.press_on(user.named("PUSH_BUTTON", "Meine Monate"), "the tile Meine Monate")
    user.press_on(user.named("PUSH_BUTTON", "Aktueller Monat"), "Aktueller Monat")
    change = user.named("PUSH_BUTTON", "Unterschrift ändern")
    opener = identity(user, user.press_on(change, "Unterschrift ändern"))
    user.click(user.wait_find(user.named("PAGE_TAB", "Bild wählen"), "(the tab Bild wählen)"))
    user.press_on(user.named("PUSH_BUTTON", "Bild auswählen"), "Bild auswählen")
    chooser = open_file_dialog(user)
    type_into_file_dialog(user, chooser, path)
    user.until_gone(chooser, lambda: user.keys("Return"), "Return")
    user.wait_find(user.named("PUSH_BUTTON", "Standard"), "(the month with its own signature)", timeout=30)
    user.expect_keyboard("the file dialog of 'Bild auswählen' closed by Return on the typed path", opener=opener)
    user.go_home()


def double_click_opens(user, opener, title):
    """Opens the dialog `title` by a double click on `opener`, as a hurried user does: the dialog
    opens on the first click, the second lands beside it on the screen beneath. Then the dialog
    has the keyboard, Tab moves inside it, and Escape closes the dialog alone."""
    user.click(opener, times=2)
    dialog = user.dialog(lambda n: n.name == title, "the dialog %s" % title)
    try:
        user.wait_until(lambda: user.active_window() == title and user.focused(), "(%s active)" % title, timeout=6)
    except Failure:
        raise Failure("the dialog %r opened by a double click is not active with a focused control "
                      "(active: %r, focus: %r)" % (title, user.active_window(), user.focused()))
    before = user.focused()
    user.keys("Tab")
    try:
        now = user.wait_until(lambda: (lambda f: f if f and f != before else None)(user.focused()),
                              "(Tab in %s)" % title, timeout=5)
    except Failure:
        raise Failure("Tab did not move the focus in the dialog %r opened by a double click (focus: %r, active: %r)"
                      % (title, before, user.active_window()))
    if not user.find(lambda n: n.getState().contains(user.pyatspi.STATE_FOCUSED), dialog):
        raise Failure("Tab in the dialog %r opened by a double click took the focus out of it (to %r)" % (title, now))
    log("%r opened by a double click: active, Tab from %s %r to %s %r" % (title, before[0], before[1], now[0], now[1]))
    user.until_gone(dialog, lambda: user.keys("Escape"), "Escape")
    try:
        user.wait_until(lambda: opener.getState().contains(user.pyatspi.STATE_SHOWING), "(the screen beneath)",
                        timeout=3)
    except Failure:
        raise Failure("Escape in the dialog %r opened by a double click also closed the screen beneath it" % title)


def double(user):
    user.press_on(user.named("PUSH_BUTTON", "Meine Monate"), "the tile Meine Monate")
    other = user.wait_find(user.named("PUSH_BUTTON", "Anderen Monat anlegen"), "(Anderen Monat anlegen)")
    double_click_opens(user, other, "Monat anlegen")
    user.expect_keyboard("'Monat anlegen' opened by a double click and closed by Escape", opener=identity(user, other))
    user.go_home()
    user.press_on(lambda n: n.getRole() == user.pyatspi.ROLE_PUSH_BUTTON and n.name.startswith("Vorstand"),
                  "the tile Vorstand")
    jubilees = user.wait_find(user.named("PUSH_BUTTON", "Vorstandsjubiläen"), "(Vorstandsjubiläen)")
    double_click_opens(user, jubilees, "Vorstandsjubiläen")
    # A click leaves the focus where it was: the symbol button takes none.
    user.expect_keyboard("'Vorstandsjubiläen' opened by a double click and closed by Escape")
    user.go_home()


# ---------------------------------------------------------------------------------------------

def inside_bus(args):
    children = []
    work = tempfile.mkdtemp(prefix="velun-dialog-keyboard-")
    user = None
    started = time.monotonic()
    try:
        env, home, display = reader.start_desktop(work, children)
        if args.wm == "openbox":
            children.append(subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL,
                                             stderr=subprocess.DEVNULL))
        reader.make_store(args.program, home, 50, env)
        if args.orca:
            try:
                orca, _ = orca_check.start_orca(work, env)
            except orca_check.Failure as e:
                raise Failure(str(e))
            children.append(orca)

        program, app_log = reader.start_program(args.program, env, work, children)

        def alive(what=""):
            if program.poll() is not None:
                tail = reader.log_tail(app_log)
                if any("could not connect to display" in line for line in tail):
                    raise reader.NoDisplay("the program could not connect to display %s" % display)
                raise Failure("the program %s %s%s" % (reader.describe_end(program.returncode), what,
                                                       (":\n    " + "\n    ".join(tail)) if tail else ""))

        user = User(env, alive, work)
        user.wait_find(user.named("PUSH_BUTTON", "Menü öffnen"), "(the home screen)", timeout=60)
        # Also without a window manager the program's window takes the keyboard as it opens.
        user.wait_until(lambda: user.active_window() == reader.APP_NAME, "(the main window active at the start)")
        for name in args.only.split(","):
            if not name:
                continue
            try:
                globals()[name](user)
            except Failure as e:
                user.fail("%s: %s" % (name, e))
                try:
                    if user.active_window() is None:
                        user.hand_keyboard()
                    for _ in range(4):
                        if not any(w.getRole() == user.pyatspi.ROLE_DIALOG for w in user.windows()):
                            break
                        user.keys("Escape")
                    user.go_home()
                except Failure:
                    break
        alive("(at the end)")
        if user.failures:
            log("FAILED (%s, %s): %s" % ("no window manager" if args.wm == "none" else args.wm,
                                         "Orca" if args.orca else "no screen reader", "; ".join(user.failures)))
            return 1
        log("the keyboard came back after every dialog (%.1f s)" % (time.monotonic() - started))
        return 0
    except Failure as e:
        log("FAILED:", e)
        return 1
    finally:
        reader.stop_children(children)
        if args.keep:
            log("kept", work)
        else:
            shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--wm", choices=("none", "openbox"), default="none")
    parser.add_argument("--orca", action="store_true")
    parser.add_argument("--only", default=",".join(STEPS))
    parser.add_argument("--keep", action="store_true")
    parser.add_argument("--deadline", type=int, default=200)
    args = parser.parse_args()
    args.program = os.path.abspath(args.program)

    if os.environ.get(PRIVATE_BUS) != "1":
        missing = missing_tools(args)
        if missing:
            log("SKIPPED: %s missing (scripts/setup installs them); nothing was checked" % ", ".join(missing))
            return SKIPPED
    return reader.run_on_own_bus(args, PRIVATE_BUS, os.path.abspath(__file__), inside_bus, log, Failure)


if __name__ == "__main__":
    sys.exit(main())
