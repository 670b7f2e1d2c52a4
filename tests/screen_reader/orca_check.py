#!/usr/bin/env python3
"""What a blind user hears: Debian's screen reader Orca, run for real against the program under
Xvfb with a window manager, driven by keys, and what it speaks read from its debug log
("SPEECH OUTPUT: '...'" lines; speech and braille are off, so no sound device is needed).

    orca_check.py PROGRAM [--only A,B] [--keep] [--deadline S] [--late-bridge]

Where Orca, openbox or xdotool is missing the check says so and ends with code 77, which CTest
counts as skipped, never as passed. Every wait is bounded and waits for what Orca speaks or for
a state of the program, never for a fixed time.

--late-bridge starts the program while the launcher of the accessibility bus is held, as a busy
desktop answers late, until the program's window is active: Orca must greet it all the same.

The tasks, in the order they run (--only picks some):
  settings      Einstellungen: the birthday section opened by Space is spoken "expanded"; the
                switch refused its permission is heard with the message and not as "checked";
                "Speichern" is heard as "Einstellungen gespeichert".
  dropdown      Statistik: the screen is heard by its title; Down on the closed box "Auswertung"
                speaks the new choice.
  custom_field  Member card: the custom field's button speaks its value; after "Speichern" in its
                editor the save is heard and the focus is back on the button, with the new value.
  board         "Vorstandsmitglied hinzufügen": the member chosen by Return in the search is heard;
                Tab on to "Start-Datum" speaks that label once.
  review        "Anträge prüfen": a received request opens on who applied and its status; they, the
                totals and every recorded day (number, reason, hours) are Tab stops.
  card          A member card opened from the search speaks the name and member number as it
                opens, and they are a Tab stop.
  page_tabs     "Anträge prüfen": Tab onto its tab list, and Orca's "where am I" there, speak the
                chosen tab.
  acknowledge   "Änderungen": Return on a member's "… quittieren" is heard as done and the keyboard
                is on the member in its place; Escape from a member list row's "Nachricht" is heard
                on the home screen.
  reopened_import
                "CSV Import — Stammdaten" left after an import and opened again: the outcome shows,
                and Orca does not speak it as news.
  imports       Two member imports by keyboard, the path typed into the file dialog: each result
                is heard, and after each the window has the keyboard again (active, and Tab
                moves and is heard).
  lists         Member list: Tab onto the list speaks its first row, and Down the row after it;
                a search that finds no one is heard as "Keine Ergebnisse".
  call_list     A delegate's call list ("Anrufliste: Team Nord"): Tab onto it and Down as above;
                the sheet of a row reads its numbers as it opens and by Shift+Tab, and after
                "Erreicht" the focus is back on that row, which is heard marked.
  mapping       A member file without the member number's column: its box in "Spalten zuordnen"
                is heard with the expected header and, only while empty, the required note; after
                the import Tab from the home screen's bar reaches the birthday card first.
  fields        Text fields that take the focus with text are heard to its last character: the
                member search by Shift+Tab, a custom field's editor opening on its value, the name
                the save dialog proposes for the list as PDF (whose choice says "Druckformat" once).
  search_hint   A name typed into the member search at a user's pace: "Keine Ergebnisse" is heard
                once, as it becomes true, and no notification without words is spoken.
  picker_and_counts
                A date picker's days are heard by their whole dates, the chosen one as chosen and
                today as today, as it opens and by the arrows (across a month's end), and no day
                says it is focused while the typed field has the keyboard; "Import-Optionen" is
                heard with the file's version and export date as it opens.
  told          "Alle" in "Export-Optionen" says how many options it chose; back from the dialog
                the screen is not read out again and Tab moves; "Filter" says it opened; the menu
                "Delegation" opens on its first entry; a day of the month without entry says so.
  recorded      Telefonliste: "Erreicht" in a member's sheet is heard as stored, and the keyboard is
                back on the member's row, which reads the call.
  filter_tick   Member list, "Filter" > "Berufsgruppe": an option is heard as a check box with its
                tick, and Space on it as "checked", again as "not checked"; "Übernehmen" is heard
                with the new number of members, once, and the keyboard is back on the filter.
  templates     "Vorlagen & Signatur": a salutation field and the signature (of many lines) are
                heard by their labels and placeholders; "Variable einfügen" after each is a Tab
                stop whose menu inserts a variable by keys.
  marks         A member changed since the last import is heard with its mark; the board's
                "Ämter-Historie" buttons say whose history they open.
  filter_ring   Member list with "Filter" open: Tab from the filter's last control goes on past the
                list and round to the search field, heard as it gets there.
  assign        Telefonliste, "Delegation" > "Zuweisung starten": a row is heard as a check box, Space
                and Return on rows are heard as "checked", the events of the first tick are
                counted and stay few, and Return on the delegate's chip is heard as the assignment.
  movements     "Bewegungen" from the tile "Neueintritte": Tab onto the list speaks the entry's
                person with the entry date and company, and what Tab reaches on it; Tab on to
                "Begrüßung per E-Mail" and Return are heard (without a welcome template: the
                warning to set one up).
  first_import_busy
                The first import from the welcome page (its members removed and F5 before each),
                the path typed at 30 ms a key, three times while every core of the machine is
                busy: "Aus Dateiname erkannt" and "Import erfolgreich" are heard each time. Says
                how many events Orca got in the 3 s after Return, and whether it was flooded.
  pdf_export_busy
                The member list's "Liste exportieren" as PDF, the file's name typed at 30 ms a
                key into the real save dialog and Return, three times while every core is busy:
                the file is a PDF and "PDF exportiert" is heard each time, and how long after.
"""

import argparse
import datetime
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_reader_check as reader  # noqa: E402  (the store, Xvfb and the bus, shared)

SKIPPED = 77
PRIVATE_BUS = "VELUN_ORCA_BUS"
ORCA = "/usr/bin/orca"
TASKS = ["settings", "dropdown", "custom_field", "board", "review", "card", "page_tabs", "acknowledge", "reopened_import",
         "imports", "lists", "call_list", "mapping", "fields", "search_hint", "told", "picker_and_counts", "recorded",
         "filter_tick", "templates", "marks", "filter_ring", "assign", "movements", "first_import_busy",
         "pdf_export_busy"]
# The tasks that need the request, the card's member and the changes of fill_review_and_changes.
NEEDS_REVIEW_AND_CHANGES = {"review", "card", "page_tabs", "acknowledge", "marks"}


class Failure(Exception):
    pass


def log(*parts):
    print("orca check:", *parts, flush=True)


def missing_tools():
    missing = [tool for tool in ("orca", "openbox", "xdotool", "Xvfb", "dbus-run-session") if not shutil.which(tool)]
    if not os.path.exists(reader.LAUNCHER):
        missing.append(reader.LAUNCHER)
    return missing


def orca_launcher(work):
    """Orca's launcher, two things changed for a test: its debug log is written line by line (it
    is read while Orca runs), and it starts although another Orca of this user runs (a parallel
    run or the user's own; its --replace would end those)."""
    with open(ORCA, encoding="utf-8") as f:
        text = f.read()
    buffered = "debug.debugFile = open(args.debug_file, 'w')"
    others = "def otherOrcas():\n"
    if buffered not in text or others not in text:
        raise Failure("%s is not the launcher this check knows (Orca 43)" % ORCA)
    text = text.replace(buffered, "debug.debugFile = open(args.debug_file, 'w', buffering=1)")
    text = text.replace(others, others + "    return []\n")
    path = os.path.join(work, "orca")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


class Speech(reader.Stream):
    """Orca's utterances as its debug log has them, read as they come."""

    LINE = re.compile(r"SPEECH OUTPUT: '(.*)' ?\{'established'")
    failure = Failure
    quiet = 0.4
    settle_timeout = 8.0
    wait_timeout = 15.0
    catching_up = "(Orca catching up)"

    def __init__(self, path, alive):
        super().__init__(alive)
        self.path = path
        self.offset = 0
        self.rest = ""

    def pump(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as f:
                f.seek(self.offset)
                chunk = f.read()
                self.offset = f.tell()
        except FileNotFoundError:
            return
        lines = (self.rest + chunk).split("\n")
        self.rest = lines.pop()
        for line in lines:
            m = self.LINE.search(line)
            if m:
                self.events.append(m.group(1))

    def nothing(self, what, timeout, items):
        return "Orca spoke no %s within %.0f s; it spoke: %s" % (what, timeout, items[-12:])

    def idle(self, quiet=0.5, timeout=20.0):
        """Until Orca has worked through what came in (its log stands still for `quiet`
        seconds), as it has between the keys of a person typing."""
        deadline = time.monotonic() + timeout
        size, since = -1, time.monotonic()
        while time.monotonic() < deadline:
            now = os.path.getsize(self.path)
            if now != size:
                size, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return
            self.alive(self.catching_up)
            time.sleep(0.05)

    def wait_text(self, start, text, what=None, timeout=15.0):
        return self.wait(start, lambda line: text in line, what or repr(text), timeout)


class Run:
    """One program under Orca, and the record of what was pressed and heard."""

    def __init__(self, env, speech, program_alive, display, work):
        self.env = env
        self.speech = speech
        self.alive = program_alive
        self.display = display
        self.work = work
        self.record = []
        self.failures = []
        self.pyatspi = reader.atspi()
        self.app = reader.find_app(self.pyatspi, time.monotonic() + 60, program_alive)
        from gi.repository import Atspi
        Atspi.Accessible.set_cache_mask(self.app, Atspi.Cache.NONE)
        Atspi.set_timeout(10000, 15000)

    # -- keys and what they brought --------------------------------------------------------

    def keys(self, *names):
        for name in names:
            self.alive("(pressing %s)" % name)
            subprocess.run(["xdotool", "key", "--clearmodifiers", name], env=self.env, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def type_text(self, text):
        subprocess.run(["xdotool", "type", "--delay", "20", text], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def press(self, task, keys, expect, what, timeout=15.0, settle=True):
        """Presses `keys` (a list of xdotool names), waits until Orca speaks a line that passes
        `expect` and records the keys with every line spoken meanwhile."""
        start = self.speech.settle() if settle else self.speech.mark()
        self.keys(*keys)
        try:
            found = self.speech.wait(start, expect, what, timeout)
        finally:
            heard = self.speech.since(start)
            self.record.append((task, " ".join(keys), heard))
        return found, heard, start

    # -- the tree, for finding where to start and what state the program is in -------------

    def find(self, test, root=None, max_depth=40):
        return reader.find_showing(self.pyatspi, root or self.app, test, max_depth)

    def wait_find(self, test, what, root=None, timeout=15.0):
        deadline = time.monotonic() + timeout
        while True:
            self.alive(what)
            found = self.find(test, root)
            if found is not None:
                return found
            if time.monotonic() > deadline:
                raise Failure("nothing showing %s within %.0f s" % (what, timeout))
            time.sleep(0.05)

    def named(self, role, name=None, starts=None):
        role = getattr(self.pyatspi, "ROLE_" + role)

        def test(node):
            if node.getRole() != role:
                return False
            return node.name == name if name is not None else node.name.startswith(starts)
        return test

    def focus(self, task, node, what):
        """Puts the focus on `node` as a screen reader's "focus this" does, and waits until Orca
        speaks it: the starting point of what the keys do next."""
        start = self.speech.settle()
        name = node.name
        if node.getState().contains(self.pyatspi.STATE_FOCUSED):
            self.record.append((task, "(focus already on %r)" % name, []))
            return
        node.queryComponent().grabFocus()
        self.speech.wait(start, lambda line: name.split(",")[0] in line, "focus on %s" % what)
        self.record.append((task, "(focus on %r)" % name, self.speech.since(start)))
        return start

    def window_active(self):
        for i in range(self.app.childCount):
            frame = self.app.getChildAtIndex(i)
            if frame is not None and frame.getState().contains(self.pyatspi.STATE_ACTIVE):
                return frame.name
        return None

    def wait_active(self, title, what):
        deadline = time.monotonic() + 10
        while self.window_active() != title:
            self.alive(what)
            if time.monotonic() > deadline:
                raise Failure("the window %r did not become active %s (active: %r)" % (title, what, self.window_active()))
            time.sleep(0.05)

    def tell(self, task, text):
        log("%s: %s" % (task, text))

    def expect(self, task, good, failure):
        """A point the user must hear; one not heard is reported and the task goes on."""
        if not good:
            self.failures.append("%s: %s" % (task, failure))
            log("FAILED %s: %s" % (task, failure))


# ---------------------------------------------------------------------------------------------
# The tasks. Each starts on the home screen and ends there.

def quoted(lines):
    return " | ".join("'%s'" % line for line in lines)


def go_home(run, task):
    """Escape until the home screen's menu button shows again."""
    for _ in range(6):
        if run.find(run.named("PUSH_BUTTON", "Menü öffnen"), max_depth=12) is not None and \
                run.find(run.named("PUSH_BUTTON", "Zurück"), max_depth=12) is None:
            return
        run.keys("Escape")
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline and run.find(run.named("PUSH_BUTTON", "Zurück"), max_depth=12) is not None:
            run.alive("(going home)")
            time.sleep(0.05)
    raise Failure("%s: Escape did not lead back to the home screen" % task)


def open_from_menu(run, task, entry):
    menu = run.wait_find(run.named("PUSH_BUTTON", "Menü öffnen"), "(the menu button)")
    run.focus(task, menu, "Menü öffnen")
    run.press(task, ["Return"], lambda line: True, "the side menu opening")
    item = run.wait_find(run.named("PUSH_BUTTON", entry), "(the menu entry %s)" % entry)
    run.focus(task, item, entry)
    run.press(task, ["Return"], lambda line: "Zurück" in line or entry in line, "the screen %s" % entry)
    run.wait_find(run.named("PUSH_BUTTON", "Zurück"), "(the screen %s)" % entry)


def settings(run):
    task = "settings"
    open_from_menu(run, task, "Einstellungen")
    section = run.wait_find(run.named("PUSH_BUTTON", starts="Geburtstags-Benachrichtigungen"),
                            "(the section Geburtstags-Benachrichtigungen)")
    run.focus(task, section, "Geburtstags-Benachrichtigungen")
    _, heard, _ = run.press(task, ["space"], lambda line: "expanded" in line or "collapsed" in line,
                            "the section's new state")
    run.expect(task, any("expanded" in line for line in heard) and not any("collapsed" in line for line in heard),
               "Space on the section Geburtstags-Benachrichtigungen was heard as %s, not 'expanded'" % quoted(heard))
    run.tell(task, "Space on the section: %s" % quoted(heard))
    switch = run.wait_find(run.named("CHECK_BOX", "Ortsgruppe (OG) aktivieren"), "(the switch OG)")
    run.focus(task, switch, "the switch Ortsgruppe (OG) aktivieren")
    refused = "Benachrichtigungs-Berechtigung wurde verweigert"
    start = run.speech.settle()
    run.keys("space")
    try:
        run.speech.wait(start, lambda line: refused in line, "the refused permission", timeout=10)
    except Failure as e:
        run.expect(task, False, str(e))
    run.speech.settle()
    heard = run.speech.since(start)
    run.record.append((task, "space", heard))
    run.expect(task, not any(re.search(r"(?<!not )checked", line) for line in heard),
               "the refused switch was heard as checked: %s" % quoted(heard))
    run.expect(task, not switch.getState().contains(run.pyatspi.STATE_CHECKED), "the refused switch is checked in the tree")
    run.tell(task, "Space on the switch: %s" % quoted(heard))
    personal = run.wait_find(run.named("PUSH_BUTTON", starts="Persönliche Daten"), "(the section Persönliche Daten)")
    run.focus(task, personal, "Persönliche Daten")
    start = run.speech.settle()
    run.keys("space")
    name = run.wait_find(lambda n: n.getRole() == run.pyatspi.ROLE_TEXT and n.name == "Ortsgruppen-Name",
                         "(the field Ortsgruppen-Name)")
    run.record.append((task, "space", run.speech.since(start)))
    run.focus(task, name, "Ortsgruppen-Name")
    start = run.speech.settle()
    type_and_wait(run, name, "OG Nord", "the field Ortsgruppen-Name", delay=20, timeout=10)
    run.record.append((task, "(typed 'OG Nord')", run.speech.since(start)))
    save = run.wait_find(run.named("PUSH_BUTTON", "Speichern"), "(Speichern)")
    run.focus(task, save, "Speichern")
    _, heard, _ = run.press(task, ["Return"], lambda line: "Einstellungen gespeichert" in line,
                            "'Einstellungen gespeichert'")
    run.tell(task, "Return on Speichern: %s" % quoted(heard))
    go_home(run, task)


def dropdown(run):
    task = "dropdown"
    tile = run.wait_find(lambda n: n.getRole() == run.pyatspi.ROLE_PUSH_BUTTON and n.name.startswith("Statistik"),
                         "(the tile Statistik)")
    run.focus(task, tile, "the tile Statistik")
    _, heard, start = run.press(task, ["Return"], lambda line: "Zurück" in line, "the screen Statistik")
    # The new screen is heard by its title before its first control.
    run.expect(task, any(line.startswith("Statistik") for line in heard) and "layered pane" not in heard,
               "the screen Statistik was heard as %s, without its title first" % quoted(heard))
    box = run.wait_find(run.named("COMBO_BOX", "Auswertung"), "(the box Auswertung)")
    run.focus(task, box, "the box Auswertung")
    before = box.queryText().getText(0, -1)
    start = run.speech.settle()
    run.keys("Down")
    deadline = time.monotonic() + 10
    while box.queryText().getText(0, -1) == before:
        run.alive("(Down on Auswertung)")
        if time.monotonic() > deadline:
            raise Failure("Down on the box Auswertung left it on %r" % before)
        time.sleep(0.05)
    after = box.queryText().getText(0, -1)
    try:
        run.speech.wait(start, lambda line: after in line, "the new choice %r" % after, timeout=5)
    except Failure as e:
        run.expect(task, False, str(e))
    finally:
        run.record.append((task, "Down", run.speech.since(start)))
    run.tell(task, "Down on Auswertung (%r -> %r): %s" % (before, after, quoted(run.speech.since(start))))
    go_home(run, task)


def custom_field(run):
    task = "custom_field"
    tile = run.wait_find(lambda n: n.getRole() == run.pyatspi.ROLE_PUSH_BUTTON
                         and (n.name == "Mitglieder" or n.name.startswith("Mitglieder, ")), "(the tile Mitglieder)")
    run.focus(task, tile, "the tile Mitglieder")
    run.press(task, ["Return"], lambda line: "Zurück" in line or "Suche" in line, "the member list")
    listing = run.wait_find(lambda n: n.getRole() == run.pyatspi.ROLE_LIST and n.childCount > 0
                            and n.getChildAtIndex(0).name.startswith("Nachname"), "(the member list)")
    start = run.speech.settle()
    listing.queryComponent().grabFocus()
    run.speech.wait(start, lambda line: True, "the member list taking the focus")
    run.record.append((task, "(focus on the member list)", run.speech.since(start)))
    run.press(task, ["Down"], lambda line: "Nachname" in line, "a member")
    run.press(task, ["Return"], lambda line: "Zurück" in line or "Mitgliederkarte" in line, "the member card")
    button = run.wait_find(lambda n: n.getRole() == run.pyatspi.ROLE_PUSH_BUTTON
                           and n.name.startswith(reader.CUSTOM_FIELD), "(the custom field's button)")
    start = run.speech.settle()
    button.queryComponent().grabFocus()
    try:
        run.speech.wait(start, lambda line: reader.CUSTOM_FIELD in line, "the custom field's button")
        run.speech.settle()
        run.expect(task, any(reader.CUSTOM_FIELD in line and "42" in line for line in run.speech.since(start)),
                   "the custom field's button was heard without its value 42: %s" % quoted(run.speech.since(start)))
    finally:
        run.record.append((task, "(focus on the custom field's button %r)" % button.name, run.speech.since(start)))
    run.tell(task, "focus on the button: %s" % quoted(run.speech.since(start)))
    run.press(task, ["Return"], lambda line: reader.CUSTOM_FIELD in line, "the editor %s" % reader.CUSTOM_FIELD)
    field = run.wait_find(lambda n: n.getRole() in (run.pyatspi.ROLE_TEXT, run.pyatspi.ROLE_ENTRY)
                          and n.name == reader.CUSTOM_FIELD, "(the value field)")
    field.queryEditableText().setTextContents("43")
    save = run.wait_find(run.named("PUSH_BUTTON", "Speichern"), "(Speichern in the editor)")
    run.focus(task, save, "Speichern")
    _, heard, start = run.press(task, ["Return"], lambda line: "push button" in line, "the focus after Speichern")
    # The message comes once Orca has caught up with the dialog closing.
    try:
        run.speech.wait(start, lambda line: "gespeichert" in line, "the save of the custom field", timeout=10)
    except Failure:
        pass
    run.speech.settle()
    heard = run.speech.since(start)
    run.record[-1] = (task, "Return", heard)
    run.expect(task, any("gespeichert" in line for line in heard),
               "the save of the custom field was not heard: %s" % quoted(heard))
    run.expect(task, any(reader.CUSTOM_FIELD in line and "43" in line for line in heard),
               "the field's button with its new value 43 was not heard after Speichern: %s" % quoted(heard))
    now = run.wait_find(lambda n: n.getRole() == run.pyatspi.ROLE_PUSH_BUTTON and n.name.startswith(reader.CUSTOM_FIELD),
                        "(the custom field's button)")
    run.expect(task, now.getState().contains(run.pyatspi.STATE_FOCUSED),
               "after Speichern the custom field's button %r does not have the focus" % now.name)
    run.tell(task, "Return on Speichern: %s" % quoted(heard))
    go_home(run, task)


def home_order(run, task):
    """After an import the day's birthdays are read again: the card still follows the bar."""
    search = run.wait_find(run.named("PUSH_BUTTON", "Mitglieder suchen"), "(the bar's button Mitglieder suchen)")
    run.focus(task, search, "Mitglieder suchen")
    heard = []
    for _ in range(2):
        _, now, _ = run.press(task, ["Tab"], lambda line: "push button" in line, "where Tab went from the bar")
        heard += now
    run.expect(task, any(line.startswith("Geburtstage im Zeitraum") for line in heard),
               "two Tabs from the bar did not reach the birthday card: %s" % quoted(heard))
    run.tell(task, "Tab, Tab from Mitglieder suchen: %s" % quoted(heard))


def board(run):
    task = "board"
    tile = run.wait_find(lambda n: n.getRole() == run.pyatspi.ROLE_PUSH_BUTTON and n.name.startswith("Vorstand"),
                         "(the tile Vorstand)")
    run.focus(task, tile, "the tile Vorstand")
    run.press(task, ["Return"], lambda line: "Zurück" in line, "the screen Vorstand")
    add = run.wait_find(run.named("PUSH_BUTTON", "Hinzufügen"), "(Hinzufügen)")
    run.focus(task, add, "Hinzufügen")
    run.press(task, ["Return"], lambda line: "Mitglied suchen" in line, "the search of the add screen")
    start = run.speech.settle()
    run.type_text("Vorname 17")
    run.wait_find(run.named("LIST_ITEM", starts="Vorname 17 "), "(the match of Vorname 17)")
    run.record.append((task, "(typed 'Vorname 17')", run.speech.since(start)))
    member = "Vorname 17 Nachname 17"
    try:
        _, heard, start = run.press(task, ["Return"], lambda line: member in line, "the chosen member", timeout=5)
    except Failure as e:
        run.expect(task, False, str(e))
    heard = run.record[-1][2]
    run.tell(task, "Return on the single match: %s" % quoted(heard))
    # Tab on to the date of the new office, past the position field: each is heard, the date's
    # label once.
    on_the_way = []
    for _ in range(4):
        start = run.speech.settle()
        run.keys("Tab")
        run.speech.wait(start, lambda line: line.strip() == "tab", "the key Tab")
        run.speech.settle()
        heard = run.speech.since(start)
        run.record.append((task, "Tab", heard))
        if any("Start-Datum" in line for line in heard):
            break
        on_the_way += heard
    run.expect(task, any("Position (optional)" in line for line in on_the_way),
               "Tab into the position field was silent: %s" % quoted(on_the_way))
    spoken = " ".join(heard)
    run.expect(task, spoken.count("Start-Datum") == 1, "the date field was heard as %s" % quoted(heard))
    run.tell(task, "Tab to Start-Datum: %s" % quoted(heard))
    go_home(run, task)


def file_name_field(run, task):
    """From an import screen: "CSV-Datei auswählen", then the file dialog's name field with the keyboard."""
    pick = run.wait_find(run.named("PUSH_BUTTON", "CSV-Datei auswählen"), "(CSV-Datei auswählen)")
    run.focus(task, pick, "CSV-Datei auswählen")
    run.press(task, ["Return"], lambda line: "Dateiname" in line or "dialog" in line, "the file dialog")
    field = run.wait_find(lambda n: n.getRole() == run.pyatspi.ROLE_TEXT and n.name == "Dateiname:",
                          "(the file dialog's name field)")
    if not field.getState().contains(run.pyatspi.STATE_FOCUSED):
        run.focus(task, field, "Dateiname:")
    return field


def put_member_file(run, task, path, typed=False):
    """From "Datenverwaltung": "CSV Import — Stammdaten", "CSV-Datei auswählen", and `path` in the
    file dialog's name field, not yet confirmed: typed with keys as a user types it when `typed`
    (the dialog's completion list opens meanwhile), else set through the field's text."""
    entry = run.wait_find(run.named("PUSH_BUTTON", starts="CSV Import — Stammdaten"), "(CSV Import — Stammdaten)")
    run.focus(task, entry, "CSV Import — Stammdaten")
    run.press(task, ["Return"], lambda line: "Zurück" in line or "CSV-Datei auswählen" in line, "the import screen")
    field = file_name_field(run, task)
    if not typed:
        field.queryEditableText().setTextContents(path)
        return
    start = run.speech.settle()
    type_and_wait(run, field, path, "the typed path in Dateiname:", delay=20)
    # xdotool types faster than a person: Orca first echoes the last keys, as it would have
    # between a person's keys, and works through what came with them.
    last = ["dot" if c == "." else c for c in path[-4:]]
    echoed = lambda: [line.strip() for line in run.speech.since(start)]
    run.speech.wait(start, lambda line: echoed()[-len(last):] == last, "the echo of the typed path", timeout=30)
    run.speech.idle()
    run.record.append((task, "(typed %r into 'Dateiname:')" % path, run.speech.since(start)))


def mapping(run):
    """A member file without the column of the member number: "Spalten zuordnen" asks for it."""
    task = "mapping"
    path = os.path.join(run.work, "20240115_OG Nord_all.csv")
    headers = ["Nummer"] + MEMBER_HEADERS[1:]
    with open(path, "w", encoding="utf-8") as f:
        f.write(";".join(headers) + "\n")
        f.write(";".join(["M0", "Nachname 0", "Vorname 0"] + [""] * (len(headers) - 3)) + "\n")
    open_from_menu(run, task, "Datenverwaltung")
    put_member_file(run, task, path)
    expected = 'Erwartet: "iD"'
    # The dialog opens on the box of the missing column.
    _, _, start = run.press(task, ["Return"], lambda line: "Pflicht" in line or expected in line,
                            "the box of the member number")
    run.speech.settle()
    opened = run.speech.since(start)
    run.record[-1] = (task, "Return", opened)
    run.expect(task, any("Pflicht" in line and expected in line for line in opened),
               "the empty box was heard without its note and expected header: %s" % quoted(opened))
    run.press(task, ["Down"], lambda line: "Nummer" in line, "the new choice Nummer")
    run.press(task, ["Tab"], lambda line: "push button" in line, "where Tab went from the box")
    _, heard, start = run.press(task, ["shift+Tab"], lambda line: expected in line or "Pflicht" in line,
                                "the box again")
    run.speech.settle()
    heard = run.speech.since(start)
    run.record[-1] = (task, "shift+Tab", heard)
    run.expect(task, any(expected in line for line in heard) and not any("Pflicht" in line for line in heard),
               "the box with a column was heard as %s" % quoted(heard))
    run.tell(task, "the box, empty: %s; with a column: %s" % (quoted(opened), quoted(heard)))
    done = run.wait_find(run.named("PUSH_BUTTON", "Importieren"), "(Importieren)")
    run.focus(task, done, "Importieren")
    run.press(task, ["Return"], lambda line: "Import erfolgreich" in line, "the import's outcome", timeout=30)
    done = run.wait_find(run.named("PUSH_BUTTON", "Fertig"), "(Fertig)")
    run.focus(task, done, "Fertig")
    run.press(task, ["Return"], lambda line: "push button" in line, "the focus after Fertig")
    go_home(run, task)
    home_order(run, task)


# The columns of a member file as the program expects them: no column to assign by hand.
MEMBER_HEADERS = ["iD", "Nachname", "Vorname", "Straße", "PLZ", "Ort", "Staat", "Geburtsdatum_ttmmjjj", "Geschlecht",
                  "FamRs", "Velun-App-ID", "EMail_privat", "AIH-EMail", "Telefon_privat", "Handy_privat",
                  "Unternehmen 1", "Betrieb 1", "Wahlbetrieb", "Arbeitsort", "Tätigkeit", "Eintritt", "MTE seit",
                  "Werber_Nachname", "Werber_Vorname", "Beitragsgruppe_kurz"]


def imports(run):
    task = "imports"
    for i, name in enumerate(("20240115_OG Nord_all.csv", "20240716_OG Nord_all.csv")):
        path = os.path.join(run.work, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(";".join(MEMBER_HEADERS) + "\n")
            for member, last, first in (("M0", "Nachname 0", "Vorname 0"), ("N%d" % i, "Neu", "Anna")):
                f.write(";".join([member, last, first] + [""] * (len(MEMBER_HEADERS) - 3)) + "\n")
        one_import(run, task, path, i + 1)
    go_home(run, task)


def one_import(run, task, path, number):
    if run.find(run.named("PUSH_BUTTON", starts="CSV Import — Stammdaten")) is None:
        open_from_menu(run, task, "Datenverwaltung")
    put_member_file(run, task, path, typed=True)
    # The import runs and its screen shows the outcome: a card, and the buttons below it.
    start = run.speech.settle()
    run.keys("Return")
    try:
        run.wait_find(run.named("PUSH_BUTTON", "Fertig"), "(the outcome of import %d)" % number, timeout=30)
        run.speech.wait(start, lambda line: "Import erfolgreich" in line, "the outcome of import %d" % number)
    except Failure as e:
        run.expect(task, False, str(e))
    run.speech.settle()
    heard = run.speech.since(start)
    run.record.append((task, "Return", heard))
    run.tell(task, "import %d, Return in the file dialog: %s" % (number, quoted(heard)))
    # The keyboard is back in the window: Tab moves the focus and Orca speaks where it went.
    try:
        run.wait_active(reader.APP_NAME, "(after import %d)" % number)
    except Failure as e:
        run.expect(task, False, "after import %d: %s" % (number, e))
    start = run.speech.settle()
    run.keys("Tab")
    try:
        # Orca echoes the key first; what it says after that is where the focus went.
        echoed = lambda: [line.strip() for line in run.speech.since(start)]
        run.speech.wait(start, lambda line: "tab" in echoed() and echoed().index("tab") < len(echoed()) - 1,
                        "where Tab went (import %d)" % number, timeout=10)
    except Failure as e:
        run.expect(task, False, "after import %d: %s" % (number, e))
    finally:
        heard = run.speech.since(start)
        run.record.append((task, "Tab", heard))
    run.tell(task, "import %d, Tab: %s" % (number, quoted(heard) or "(nothing)"))
    # "Fertig" closes the outcome and its screen.
    done = run.wait_find(run.named("PUSH_BUTTON", "Fertig"), "(Fertig)")
    run.focus(task, done, "Fertig")
    run.press(task, ["Return"], lambda line: "push button" in line, "the focus after Fertig")


def focused_node(run):
    return run.find(lambda n: n.getState().contains(run.pyatspi.STATE_FOCUSED)
                    and n.getRole() not in (run.pyatspi.ROLE_FRAME, run.pyatspi.ROLE_DIALOG))


def focus_place(run):
    """The focused node and, inside it, the focused row or button (a list moves the keyboard
    among the buttons of its rows before Tab leaves it)."""
    node = focused_node(run)
    if node is None:
        return None, None
    inner = run.find(lambda n: n != node and n.getState().contains(run.pyatspi.STATE_FOCUSED), root=node, max_depth=3)
    return node, inner


def tab_until(run, task, test, what, most=30):
    """Tab, each time until the focus has moved in the tree (Orca passes over some stops in
    silence), until it is on a node that passes `test`: that node, and where Orca's utterances
    for the last Tab begin."""
    for _ in range(most):
        before = focus_place(run)
        start = run.speech.mark()
        run.keys("Tab")
        deadline = time.monotonic() + 10
        while True:
            place = focus_place(run)
            now = place[0]
            if now is not None and place != before:
                break
            run.alive("(Tab towards %s)" % what)
            if time.monotonic() > deadline:
                raise Failure("Tab did not move the focus (towards %s)" % what)
            time.sleep(0.05)
        run.record.append((task, "Tab", run.speech.since(start)))
        if test(now):
            return now, start
    raise Failure("%d Tabs did not reach %s" % (most, what))


def row_names(listing, count):
    return [listing.getChildAtIndex(i).name for i in range(min(count, listing.childCount))]


def first_row_then_down(run, task, listing, what):
    """Tab onto `listing`: its first row is heard as the current one, and Down speaks the second."""
    first, second = row_names(listing, 2)
    _, start = tab_until(run, task, lambda n: n == listing, what)
    try:
        run.speech.wait(start, lambda line: first.split(",")[0] + "," in line, "the first row of %s" % what, timeout=10)
    except Failure as e:
        run.expect(task, False, "Tab onto %s: %s" % (what, e))
    run.speech.settle()
    heard = run.speech.since(start)
    run.record[-1] = (task, "Tab", heard)
    run.tell(task, "Tab onto %s: %s" % (what, quoted(heard)))
    _, heard, start = run.press(task, ["Down"], lambda line: second.split(",")[0] + "," in line, "the second row of %s" % what)
    run.speech.settle()
    heard = run.speech.since(start)
    run.record[-1] = (task, "Down", heard)
    run.expect(task, not any(line.startswith("List with") for line in heard),
               "Down from the first row of %s was heard as entering the list: %s" % (what, quoted(heard)))
    run.tell(task, "Down in %s: %s" % (what, quoted(heard)))


def lists(run):
    task = "lists"
    tile = run.wait_find(lambda n: n.getRole() == run.pyatspi.ROLE_PUSH_BUTTON
                         and (n.name == "Mitglieder" or n.name.startswith("Mitglieder, ")), "(the tile Mitglieder)")
    run.focus(task, tile, "the tile Mitglieder")
    run.press(task, ["Return"], lambda line: "Zurück" in line, "the member list")
    listing = run.wait_find(lambda n: n.getRole() == run.pyatspi.ROLE_LIST and n.name == "Mitgliederliste"
                            and n.childCount > 1, "(the member list)")
    first_row_then_down(run, task, listing, "the member list")
    # A search that finds no one: the hint in place of the list is heard.
    search = run.wait_find(lambda n: n.getRole() == run.pyatspi.ROLE_TEXT and n.name == "Suche", "(the search field)")
    search.queryComponent().grabFocus()
    deadline = time.monotonic() + 10
    while not search.getState().contains(run.pyatspi.STATE_FOCUSED):
        run.alive("(focus on the search field)")
        if time.monotonic() > deadline:
            raise Failure("the search field did not take the focus")
        time.sleep(0.05)
    start = run.speech.settle()
    run.type_text("zzz")
    try:
        run.speech.wait(start, lambda line: "Keine Ergebnisse" in line, "the hint 'Keine Ergebnisse'", timeout=10)
    except Failure as e:
        run.expect(task, False, str(e))
    run.speech.settle()
    heard = run.speech.since(start)
    run.record.append((task, "(typed 'zzz' into Suche)", heard))
    run.tell(task, "a search that finds no one: %s" % quoted(heard))
    go_home(run, task)


def open_phone_list(run, task):
    """From the home screen, by its tile "Telefonliste"."""
    tile = run.wait_find(lambda n: n.getRole() == run.pyatspi.ROLE_PUSH_BUTTON and n.name.startswith("Telefonliste"),
                         "(the tile Telefonliste)")
    run.focus(task, tile, "the tile Telefonliste")
    run.press(task, ["Return"], lambda line: "Zurück" in line, "the phone list")


CALL_LIST = {"delegateName": "Team Nord", "exportedBy": "OG Nord", "exportDate": "01.12.2026", "members": [
    {"memberId": "M%d" % i, "lastName": "Nachname %d" % i, "firstName": "Vorname %d" % i,
     "mobile": "0170 555%d" % i, "landline": "0301 444%d" % i, "ogName": "OG Nord"} for i in range(3)]}


def call_list(run):
    task = "call_list"
    open_phone_list(run, task)
    _, start = tab_until(run, task, run.named("PUSH_BUTTON", "Delegation"), "the menu Delegation")
    run.speech.wait_text(start, "Delegation")
    run.press(task, ["Return"], lambda line: True, "the menu Delegation opening")
    for _ in range(12):
        _, heard, _ = run.press(task, ["Down"], lambda line: True, "an entry of the menu Delegation")
        if any("Delegation importieren" in line for line in heard):
            break
    else:
        raise Failure("the menu Delegation has no entry 'Delegation importieren'")
    run.press(task, ["Return"], lambda line: "Zurück" in line, "the call list")
    listing = run.wait_find(lambda n: n.getRole() == run.pyatspi.ROLE_LIST and n.name == "Anrufliste"
                            and n.childCount == 3, "(the call list)")
    first_row_then_down(run, task, listing, "the call list")
    # The second row's sheet: its numbers are heard as it opens on "Erreicht", and again as
    # Tab stops before it (Shift+Tab back to the first, Tab forth to "Erreicht").
    member = CALL_LIST["members"][1]
    numbers = (member["mobile"], member["landline"])
    _, _, start = run.press(task, ["Return"], lambda line: "dialog" in line, "the sheet of %s" % member["lastName"])
    reached = run.wait_find(run.named("PUSH_BUTTON", "Erreicht"), "(Erreicht in the sheet)")
    run.expect(task, reached.getState().contains(run.pyatspi.STATE_FOCUSED), "the sheet did not open on Erreicht")
    run.speech.wait_text(start, "Erreicht")
    run.speech.settle()
    heard = run.speech.since(start)
    run.record[-1] = (task, "Return", heard)
    run.tell(task, "Return on the row: %s" % quoted(heard))
    for number in numbers:
        run.expect(task, any(number in line for line in heard),
                   "the number %s was not heard as the sheet opened: %s" % (number, quoted(heard)))
    heard = []
    for _ in range(6):
        _, more, _ = run.press(task, ["shift+Tab"], lambda line: ":" in line, "a value of the sheet")
        heard += more
        if any("Handy" in line for line in more):
            break
    run.tell(task, "Shift+Tab in the sheet: %s" % quoted(heard))
    for number in numbers:
        run.expect(task, any(number in line for line in heard),
                   "the number %s was not heard by Shift+Tab in the sheet: %s" % (number, quoted(heard)))
    tab_until(run, task, lambda n: n == reached, "Erreicht", most=8)
    _, _, start = run.press(task, ["Return"], lambda line: "erreicht" in line and "nicht" not in line,
                            "the row marked reached")
    run.speech.settle()
    heard = run.speech.since(start)
    run.record[-1] = (task, "Return", heard)
    run.tell(task, "Return on Erreicht: %s" % quoted(heard))
    row = listing.getChildAtIndex(1)
    run.expect(task, row.getState().contains(run.pyatspi.STATE_FOCUSED),
               "after Erreicht the row %r does not have the focus" % row.name)
    go_home(run, task)


def open_member_list(run, task):
    tile = run.wait_find(lambda n: n.getRole() == run.pyatspi.ROLE_PUSH_BUTTON
                         and (n.name == "Mitglieder" or n.name.startswith("Mitglieder, ")), "(the tile Mitglieder)")
    run.focus(task, tile, "the tile Mitglieder")
    run.press(task, ["Return"], lambda line: "Zurück" in line or "Suche" in line, "the member list")
    return run.wait_find(lambda n: n.getRole() == run.pyatspi.ROLE_TEXT and n.name == "Suche", "(the search field)")


def type_and_wait(run, field, text, what, delay=30, timeout=15):
    """Types `text` into `field`, which has the keyboard, `delay` ms a key (30: a user who knows
    what to type), and waits until the field holds it."""
    subprocess.run(["xdotool", "type", "--delay", str(delay), text], env=run.env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + timeout
    while field.queryText().getText(0, -1) != text:
        run.alive("(typing %s)" % what)
        if time.monotonic() > deadline:
            raise Failure("%s took %r, not %r" % (what, field.queryText().getText(0, -1), text))
        time.sleep(0.05)


def type_into(run, task, field, text, what, delay=20):
    """Types `text` into `field` (which takes the focus first) and waits until the field holds it."""
    run.focus(task, field, what)
    start = run.speech.settle()
    type_and_wait(run, field, text, what, delay, timeout=10)
    # Orca echoes each key as it comes to it: the echo of the last one says it has caught up.
    last = text[-1]
    try:
        run.speech.wait(start, lambda line: sum(1 for l in run.speech.since(start) if l.strip() == last)
                        >= text.count(last), "the echo of the last key typed", timeout=20)
    except Failure as e:
        run.expect(task, False, str(e))
    run.speech.settle(quiet=1.0)
    heard = run.speech.since(start)
    run.record.append((task, "(typed %r into %s)" % (text, what), heard))
    return heard


def heard_whole(heard, text):
    """Whether a line speaks `text` to its last character (not as the start of a longer word)."""
    return any(re.search(re.escape(text) + r"(?!\w)", line) for line in heard)


def fields(run):
    """Text fields taking the focus with text in them are heard to the text's last character: the
    search by Shift+Tab, the custom field's editor as it opens on the value, and the name that the
    save dialog proposes. On the way, the export's format choice says its description once."""
    task = "fields"
    search = open_member_list(run, task)
    wanted = "Vorname 17"
    type_into(run, task, search, wanted, "the search field")
    tab_until(run, task, lambda n: n.getRole() == run.pyatspi.ROLE_PUSH_BUTTON, "a button after the search", most=3)
    _, _, start = run.press(task, ["shift+Tab"], lambda line: "Suche" in line, "the search field again")
    run.speech.settle()
    heard = run.speech.since(start)
    run.record[-1] = (task, "shift+Tab", heard)
    run.expect(task, heard_whole(heard, wanted),
               "the search holding %r was heard as %s by Shift+Tab" % (wanted, quoted(heard)))
    run.tell(task, "Shift+Tab onto the search holding %r: %s" % (wanted, quoted(heard)))

    # The one member found, its card, and the editor of its custom field, opened on "42".
    listing = run.wait_find(lambda n: n.getRole() == run.pyatspi.ROLE_LIST and n.name == "Mitgliederliste"
                            and n.childCount == 1, "(the member list showing %s)" % wanted)
    start = run.speech.settle()
    listing.queryComponent().grabFocus()
    run.speech.wait(start, lambda line: "Nachname 17" in line, "the member found", timeout=10)
    run.record.append((task, "(focus on the member list)", run.speech.since(start)))
    run.press(task, ["Return"], lambda line: "Zurück" in line or "Mitgliederkarte" in line, "the member card")
    button = run.wait_find(lambda n: n.getRole() == run.pyatspi.ROLE_PUSH_BUTTON
                           and n.name.startswith(reader.CUSTOM_FIELD), "(the custom field's button)")
    run.focus(task, button, "the custom field's button")
    _, _, start = run.press(task, ["Return"], lambda line: "text" in line, "the editor of %s" % reader.CUSTOM_FIELD)
    run.speech.settle()
    heard = run.speech.since(start)
    run.record[-1] = (task, "Return", heard)
    run.expect(task, any(re.search(r"(?<!\w)42(?!\w)", line) for line in heard),
               "the editor opening on the value 42 was heard as %s" % quoted(heard))
    run.tell(task, "the editor opening on 42: %s" % quoted(heard))
    run.keys("Escape")
    run.wait_find(lambda n: n.getRole() == run.pyatspi.ROLE_PUSH_BUTTON and n.name.startswith(reader.CUSTOM_FIELD),
                  "(the card again)")
    run.keys("Escape")

    # The member list's export as PDF: the save dialog's name field proposes the file's name.
    export = run.wait_find(run.named("PUSH_BUTTON", "Liste exportieren"), "(Liste exportieren)")
    run.focus(task, export, "Liste exportieren")
    run.press(task, ["Return"], lambda line: "Zurück" in line or "Export" in line, "the export screen")
    pdf = run.wait_find(run.named("RADIO_BUTTON", "PDF"), "(the choice PDF)")
    start = run.focus(task, pdf, "the choice PDF")
    # Its description is spoken after its name, on a busy machine a moment later.
    run.speech.settle()
    heard = run.speech.since(start) if start is not None else []
    run.record[-1] = (run.record[-1][0], run.record[-1][1], heard)
    run.expect(task, " ".join(heard).count("Druckformat") == 1,
               "the choice PDF was not heard with its description once: %s" % quoted(heard))
    run.tell(task, "focus on PDF: %s" % quoted(heard))
    run.press(task, ["space"], lambda line: "selected" in line or "checked" in line, "the choice PDF taken")
    save = run.wait_find(run.named("PUSH_BUTTON", "Als PDF exportieren"), "(Als PDF exportieren)")
    run.focus(task, save, "Als PDF exportieren")
    _, _, start = run.press(task, ["Return"], lambda line: ".pd" in line, "the proposed file name", timeout=30)
    run.speech.settle()
    heard = run.speech.since(start)
    run.record[-1] = (task, "Return", heard)
    run.expect(task, any(re.search(r"mitglieder_og_[0-9-]+\.pdf(?!\w)", line) for line in heard),
               "the save dialog's proposed name was heard as %s" % quoted(heard))
    run.tell(task, "the save dialog opening: %s" % quoted(heard))
    start = run.speech.settle()
    run.keys("Escape")
    run.wait_active(reader.APP_NAME, "(after the save dialog)")
    # Cancelled, and told so once Orca has caught up with the dialog closing.
    run.speech.wait(start, lambda line: "Export abgebrochen" in line, "'Export abgebrochen'", timeout=15)
    go_home(run, task)


def search_hint(run):
    """A name typed into the member search at a user's pace: the hint that no one was found is
    news once, heard with its words, and no notification without a name is spoken."""
    task = "search_hint"
    search = open_member_list(run, task)
    # "Z" still finds members ("Vollzeit", "Teilzeit"); from "Zi" on no one is found.
    start = run.speech.mark()
    heard = type_into(run, task, search, "Zimmer", "the search field", delay=150)
    # The hint comes once Orca has caught up with the keys.
    try:
        run.speech.wait(start, lambda line: "Keine Ergebnisse" in line, "the hint 'Keine Ergebnisse'", timeout=10)
    except Failure:
        pass
    run.speech.settle()
    heard = run.speech.since(start)
    notifications = [line for line in heard if line.startswith("notification")]
    run.expect(task, all("Keine Ergebnisse" in line for line in notifications),
               "a notification without its words was spoken while typing: %s" % quoted(heard))
    run.expect(task, len(notifications) == 1,
               "the hint was heard %d times while typing: %s" % (len(notifications), quoted(heard)))
    run.tell(task, "typing 'Zimmer' into the search: %s" % quoted(heard))
    go_home(run, task)


def hear_after(run, task, keys, test, what, timeout=8):
    """Presses `keys` and returns all Orca says until it is quiet; a line passing `test` that does
    not come is a failure of the task, which goes on."""
    start = run.speech.settle()
    run.keys(*keys)
    try:
        run.speech.wait(start, test, what, timeout)
    except Failure as e:
        run.expect(task, False, str(e))
    run.speech.settle()
    heard = run.speech.since(start)
    run.record.append((task, " ".join(keys), heard))
    return heard


def told(run):
    """What a button did is heard and a screen is not read out again after a dialog: "Alle" in
    "Export-Optionen" tells how many options it chose; back from the dialog Orca speaks the
    control, not the screen's loose text, and Tab moves on; the member list's "Filter" says the
    filters opened; the phone list's menu "Delegation" opens on its first entry; a day of the
    month without an entry says so in words."""
    task = "told"
    open_from_menu(run, task, "Einstellungen")
    section = run.wait_find(run.named("PUSH_BUTTON", starts="Konfiguration Sicherung"),
                            "(the section Konfiguration Sicherung)")
    run.focus(task, section, "Konfiguration Sicherung")
    run.press(task, ["space"], lambda line: "expanded" in line, "the section opening")
    export = run.wait_find(run.named("PUSH_BUTTON", "Exportieren"), "(Exportieren)")
    run.focus(task, export, "Exportieren")
    run.press(task, ["Return"], lambda line: "Alle" in line, "the dialog Export-Optionen on Alle")
    heard = hear_after(run, task, ["Return"], lambda line: "16 von 16" in line, "what Alle did")
    run.tell(task, "Return on Alle: %s" % quoted(heard))
    heard = hear_after(run, task, ["Escape"], lambda line: "Exportieren" in line, "the focus back on Exportieren")
    run.expect(task, not any("Sichern oder laden" in line or "Name, Amt, Kontakt" in line for line in heard),
               "back from the dialog the screen's text was read again: %s" % quoted(heard))
    run.tell(task, "Escape from Export-Optionen: %s" % quoted(heard))
    run.wait_active(reader.APP_NAME, "(after Export-Optionen)")
    _, heard, _ = run.press(task, ["Tab"], lambda line: "push button" in line, "where Tab went after the dialog")
    run.tell(task, "Tab after the dialog: %s" % quoted(heard))
    go_home(run, task)

    open_member_list(run, task)
    filters = run.wait_find(run.named("PUSH_BUTTON", "Filter"), "(the button Filter)")
    run.focus(task, filters, "Filter")
    heard = hear_after(run, task, ["Return"], lambda line: "expanded" in line, "the filters opening")
    run.tell(task, "Return on Filter: %s" % quoted(heard))
    go_home(run, task)

    open_phone_list(run, task)
    _, start = tab_until(run, task, run.named("PUSH_BUTTON", "Delegation"), "the menu Delegation")
    run.speech.wait_text(start, "Delegation")
    heard = hear_after(run, task, ["Return"], lambda line: "Zuweisung starten" in line, "the first entry of the menu")
    run.expect(task, not any("frame" in line for line in heard), "the menu opening spoke the window: %s" % quoted(heard))
    run.tell(task, "Return on Delegation: %s" % quoted(heard))
    # Down walks the menu; Escape closes it, and the screen below is not read out again.
    hear_after(run, task, ["Down"], lambda line: "Delegierte verwalten" in line, "the next entry")
    heard = hear_after(run, task, ["Escape"], lambda line: "Delegation" in line, "the focus back on Delegation")
    run.expect(task, not any("erreicht" in line for line in heard),
               "back from the menu the screen's text was read again: %s" % quoted(heard))
    run.tell(task, "Escape from the menu: %s" % quoted(heard))
    go_home(run, task)

    tile = run.wait_find(lambda n: n.getRole() == run.pyatspi.ROLE_PUSH_BUTTON and n.name.startswith("Meine Monate"),
                         "(the tile Meine Monate)")
    run.focus(task, tile, "the tile Meine Monate")
    run.press(task, ["Return"], lambda line: "Zurück" in line, "the volunteer months")
    current = run.wait_find(run.named("PUSH_BUTTON", "Aktueller Monat"), "(Aktueller Monat)")
    run.focus(task, current, "Aktueller Monat")
    run.press(task, ["Return"], lambda line: "Zurück" in line, "the current month")
    day = run.wait_find(run.named("PUSH_BUTTON", starts="1, "), "(the first day)")
    start = run.speech.settle()
    day.queryComponent().grabFocus()
    run.speech.wait(start, lambda line: "push button" in line, "the first day")
    run.speech.settle()
    heard = run.speech.since(start)
    run.record.append((task, "(focus on the first day %r)" % day.name, heard))
    run.expect(task, any("1, kein Eintrag" in line for line in heard), "the first day was heard as %s" % quoted(heard))
    run.tell(task, "focus on the first day: %s" % quoted(heard))
    go_home(run, task)


def close_dialogs(run, task):
    """Escape, each time until one dialog fewer shows, until none is left."""
    def dialogs():
        count = 0
        for i in range(run.app.childCount):
            try:  # a window that closes while it is read is gone from the bridge
                child = run.app.getChildAtIndex(i)
                if child is not None and child.getRole() == run.pyatspi.ROLE_DIALOG \
                        and child.getState().contains(run.pyatspi.STATE_SHOWING):
                    count += 1
            except Exception:
                continue
        return count
    for _ in range(6):
        open_now = dialogs()
        if not open_now:
            return
        run.keys("Escape")
        deadline = time.monotonic() + 10
        while dialogs() >= open_now:
            run.alive("(closing a dialog)")
            if time.monotonic() > deadline:
                raise Failure("%s: Escape did not close a dialog" % task)
            time.sleep(0.05)
    raise Failure("%s: the dialogs did not all close" % task)


MONTHS = ["Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober", "November",
          "Dezember"]
WEEKDAYS = ["Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"]


def spoken_date(day):
    """A day as the date picker's days say it: "Sonntag, 13. Dezember 2026"."""
    return "%s, %d. %s %d" % (WEEKDAYS[day.weekday()], day.day, MONTHS[day.month - 1], day.year)


def picker_and_counts(run):
    task = "picker_and_counts"
    # The date picker of "Geburtstage im Zeitraum" > "Zeitraum wählen" > "Von:".
    tile = run.wait_find(run.named("PUSH_BUTTON", "Geburtstage im Zeitraum"), "(Geburtstage im Zeitraum)")
    run.focus(task, tile, "Geburtstage im Zeitraum")
    run.press(task, ["Return"], lambda line: "Zeitraum" in line, "the sheet Geburtstage")
    choose = run.wait_find(run.named("PUSH_BUTTON", "Zeitraum wählen"), "(Zeitraum wählen)")
    run.focus(task, choose, "Zeitraum wählen")
    run.press(task, ["Return"], lambda line: "Zeitraum" in line, "the dialog Zeitraum")
    start_field = run.wait_find(run.named("PUSH_BUTTON", starts="Von: "), "(Von:)")
    day, month, year = start_field.name[len("Von: "):].split(".")
    chosen_day = datetime.date(int(year), int(month), int(day))
    today = datetime.date.today()
    chosen = spoken_date(chosen_day)
    run.focus(task, start_field, "Von:")
    heard = hear_after(run, task, ["Return"], lambda line: chosen in line, "the picker with its chosen day")
    run.tell(task, "Return on %r: %s" % (start_field.name, quoted(heard)))
    run.expect(task, any(chosen in line and "gewählt" in line for line in heard),
               "the picker opened without its chosen day as chosen: %s" % quoted(heard))
    # Arrowing through the days, to today (the period starts in its month), three weeks on
    # across the month's end, and back: each day is heard by its whole date, the one the
    # keyboard is on as chosen (the picker takes it), today as today.
    shown = chosen_day
    for target in (chosen_day + datetime.timedelta(days=1), today, today + datetime.timedelta(days=21), chosen_day):
        while shown != target:
            weeks = (target - shown).days // 7 if abs((target - shown).days) >= 7 else 0
            key, step = (("Down", 7) if weeks > 0 else ("Up", -7)) if weeks else \
                (("Right", 1) if target > shown else ("Left", -1))
            shown += datetime.timedelta(days=step)
            words = spoken_date(shown)
            heard = hear_after(run, task, [key], lambda line, words=words: words in line, "the day %s" % words)
            run.tell(task, "%s in the days: %s" % (key, quoted(heard)))
            said = [line for line in heard if words in line]
            run.expect(task, bool(said) and all("gewählt" in line and ("heute" in line) == (shown == today)
                                                for line in said),
                       "%s to %s (today %s) was heard as %s" % (key, words, today, quoted(heard)))
    typed = run.wait_find(lambda n: n.getRole() == run.pyatspi.ROLE_TEXT and n.name == "Datum (TT.MM.JJJJ)",
                          "(the typed date field)")
    run.focus(task, typed, "Datum (TT.MM.JJJJ)")
    grid = run.wait_find(lambda n: n.getRole() == run.pyatspi.ROLE_TABLE and n.name.startswith("Kalender, "),
                         "(the days)")
    focused = [c.name for c in (grid.getChildAtIndex(i) for i in range(grid.childCount))
               if c is not None and c.getState().contains(run.pyatspi.STATE_FOCUSED)]
    run.expect(task, not focused, "while the typed field has the keyboard the days %r say they are focused" % focused)
    heard = hear_after(run, task, ["shift+Tab"], lambda line: "Kalender" in line or "table" in line, "back on the days")
    run.tell(task, "Shift+Tab from the typed field: %s" % quoted(heard))
    run.expect(task, any(chosen in line and "gewählt" in line for line in heard),
               "back on the days the chosen day was not heard: %s" % quoted(heard))
    close_dialogs(run, task)
    go_home(run, task)

    # "Import-Optionen", opened on a backup file chosen in the file dialog.
    backup = os.path.join(run.work, "sicherung.json")
    with open(backup, "w", encoding="utf-8") as f:
        f.write('{"version": "1.2.0", "exportDate": "2026-03-05T10:00:00.000", "boardMembers": [{}]}')
    open_from_menu(run, task, "Einstellungen")
    section = run.wait_find(run.named("PUSH_BUTTON", starts="Konfiguration Sicherung"),
                            "(the section Konfiguration Sicherung)")
    run.focus(task, section, "Konfiguration Sicherung")
    run.press(task, ["space"], lambda line: "expanded" in line, "the section opening")
    load = run.wait_find(run.named("PUSH_BUTTON", "Importieren"), "(Importieren)")
    run.focus(task, load, "Importieren")
    run.press(task, ["Return"], lambda line: "Dateiname" in line or "dialog" in line, "the file dialog")
    field = run.wait_find(lambda n: n.getRole() == run.pyatspi.ROLE_TEXT and n.name == "Dateiname:",
                          "(the file dialog's name field)")
    if not field.getState().contains(run.pyatspi.STATE_FOCUSED):
        run.focus(task, field, "Dateiname:")
    field.queryEditableText().setTextContents(backup)
    heard = hear_after(run, task, ["Return"], lambda line: "Version" in line, "the dialog Import-Optionen")
    run.tell(task, "Return on the backup file: %s" % quoted(heard))
    run.expect(task, any("1.2.0" in line and "05.03.2026" in line for line in heard),
               "Import-Optionen opened without the file's version and export date: %s" % quoted(heard))
    hear_after(run, task, ["Escape"], lambda line: "Importieren" in line, "the focus back on Importieren")
    go_home(run, task)


def is_focused_row(run, listing):
    return run.find(lambda n: n.getRole() == run.pyatspi.ROLE_LIST_ITEM
                    and n.getState().contains(run.pyatspi.STATE_FOCUSED), root=listing)


def reached_in(line):
    return re.search(r"(?<!nicht )erreicht", line) is not None


def recorded(run):
    """Telefonliste: "Erreicht" in a member's sheet, opened by Return on its row, is heard as stored,
    and the keyboard is back on the member's row, which reads the call."""
    task = "recorded"
    open_phone_list(run, task)
    listing = run.wait_find(lambda n: n.getRole() == run.pyatspi.ROLE_LIST and n.name == "Mitglieder"
                            and n.childCount > 2, "(the phone list's members)")
    tab_until(run, task, lambda n: n == listing, "the phone list's members")
    run.speech.settle()
    # The second row: a member not called yet (the first one was reached).
    run.press(task, ["Down"], lambda line: "offen" in line, "the second member")
    row = is_focused_row(run, listing)
    if row is None:
        raise Failure("Down left the keyboard on no row of the phone list")
    who = row.name.split(",")[0]
    run.press(task, ["Return"], lambda line: "dialog" in line or "Notiz" in line, "the sheet of %s" % who)
    reached = run.wait_find(run.named("PUSH_BUTTON", "Erreicht"), "(Erreicht in the sheet)")
    tab_until(run, task, lambda n: n == reached, "Erreicht", most=8)
    heard = listen(run, task, ["Return"], lambda line: "gespeichert" in line, "the call stored")
    run.tell(task, "Return on Erreicht for %s: %s" % (who, quoted(heard)))
    run.expect(task, any("gespeichert" in line and "erreicht" in line for line in heard),
               "storing the call was not heard: %s" % quoted(heard))
    run.expect(task, any(who in line and reached_in(line) for line in heard),
               "the row of %s was not heard with its call: %s" % (who, quoted(heard)))
    now = is_focused_row(run, listing)
    run.expect(task, now is not None and now.name.startswith(who + ",") and reached_in(now.name),
               "after Erreicht the keyboard is on %r, not on the row of %s marked reached"
               % (now.name if now else None, who))
    go_home(run, task)


def filter_tick(run):
    """Member list, "Filter", "Berufsgruppe": each option is heard as a check box with its tick, and
    Space on it is heard as the new tick."""
    task = "filter_tick"
    open_member_list(run, task)
    filters = run.wait_find(run.named("PUSH_BUTTON", "Filter"), "(the button Filter)")
    run.focus(task, filters, "Filter")
    hear_after(run, task, ["Return"], lambda line: "expanded" in line, "the filters opening")
    field = run.wait_find(lambda n: n.name == "Berufsgruppe" and n.getState().contains(run.pyatspi.STATE_FOCUSABLE),
                          "(the filter Berufsgruppe)")
    run.focus(task, field, "Berufsgruppe")
    run.press(task, ["Return"], lambda line: "Suche" in line, "the sheet Berufsgruppe on its search")
    options = run.wait_find(lambda n: n.getRole() == run.pyatspi.ROLE_LIST and n.name == "Berufsgruppe"
                            and n.childCount > 1, "(the options of Berufsgruppe)")
    first = options.getChildAtIndex(0).name
    _, start = tab_until(run, task, lambda n: n == options, "the options of Berufsgruppe", most=6)
    try:
        run.speech.wait(start, lambda line: first in line, "the first option %r" % first, timeout=8)
    except Failure as e:
        run.expect(task, False, "Tab onto the options: %s" % e)
    run.speech.settle()
    heard = run.speech.since(start)
    run.record[-1] = (task, "Tab", heard)
    run.tell(task, "Tab onto the options: %s" % quoted(heard))
    run.expect(task, any(first in line and "not checked" in line for line in heard),
               "the option %r was not heard as not ticked: %s" % (first, quoted(heard)))
    for tick in ("checked", "not checked"):
        heard = listen(run, task, ["space"], lambda line: "checked" in line, "the tick of %r" % first)
        run.tell(task, "Space on %r: %s" % (first, quoted(heard)))
        said = [line for line in heard if "checked" in line]
        run.expect(task, bool(said) and all(("not checked" if "not checked" in line else "checked") == tick
                                            for line in said),
                   "Space on %r was not heard as %r: %s" % (first, tick, quoted(heard)))
    # Taken with "Übernehmen": the new number of members is heard once, and the keyboard is back
    # on the filter, which the list built anew.
    listen(run, task, ["space"], lambda line: "checked" in line, "the tick of %r" % first)
    tab_until(run, task, lambda n: n.getRole() == run.pyatspi.ROLE_PUSH_BUTTON and "Übernehmen" in n.name,
              "Übernehmen", most=6)
    run.speech.settle()
    heard = listen(run, task, ["Return"], lambda line: re.search(r"\b\d+ Mitglieder\b", line) is not None,
                   "the new number of members")
    run.tell(task, "Return on Übernehmen: %s" % quoted(heard))
    counts = [line for line in heard if re.search(r"\b\d+ Mitglieder\b", line)]
    run.expect(task, len(counts) == 1, "the new number of members was heard %d times: %s" % (len(counts), quoted(heard)))
    now = focused_node(run)
    run.expect(task, now is not None and now.name == "Berufsgruppe" and any("Berufsgruppe" in line for line in heard),
               "after Übernehmen the keyboard is on %r, heard as %s, not on the filter Berufsgruppe"
               % (now.name if now else None, quoted(heard)))
    go_home(run, task)


def filter_ring(run):
    """Member list with "Filter" open: Tab from the filter's last control ("Nur geänderte Daten")
    comes round to the search field."""
    task = "filter_ring"
    search = open_member_list(run, task)
    filters = run.wait_find(run.named("PUSH_BUTTON", "Filter"), "(the button Filter)")
    run.focus(task, filters, "Filter")
    hear_after(run, task, ["Return"], lambda line: "expanded" in line, "the filters opening")
    last = run.wait_find(run.named("CHECK_BOX", "Nur geänderte Daten"), "(the box Nur geänderte Daten)")
    run.focus(task, last, "Nur geänderte Daten")
    _, start = tab_until(run, task, lambda n: n == search, "the search field", most=30)
    try:
        run.speech.wait(start, lambda line: "Suche" in line, "the search field", timeout=8)
    except Failure as e:
        run.expect(task, False, "Tab onto the search field: %s" % e)
    run.speech.settle()
    run.tell(task, "Tab onto the search field: %s" % quoted(run.speech.since(start)))
    go_home(run, task)


TEAM = "Team Nord"


def add_delegate(store):
    import sqlite3
    now = int(time.time())
    with sqlite3.connect(store, timeout=10) as db:
        db.execute("INSERT INTO delegates (name, data_mode, created_at, updated_at) VALUES (?, 'og', ?, ?)",
                   (TEAM, now, now))


def assign(run):
    """Telefonliste, "Zuweisung starten": the rows are ticked by keys and heard so, the first tick
    sends few events, and the assignment on the delegate's chip is heard."""
    task = "assign"
    open_phone_list(run, task)
    _, start = tab_until(run, task, run.named("PUSH_BUTTON", "Delegation"), "the menu Delegation")
    run.speech.wait_text(start, "Delegation")
    run.press(task, ["Return"], lambda line: "Zuweisung starten" in line, "the menu on its first entry")
    run.press(task, ["Return"], lambda line: True, "the assign mode")
    listing = run.wait_find(lambda n: n.getRole() == run.pyatspi.ROLE_LIST and n.name == "Mitglieder"
                            and n.childCount > 2 and "Delegiert" not in n.getChildAtIndex(0).name,
                            "(the unassigned members)", timeout=10)
    run.expect(task, listing.getChildAtIndex(0).getRole() == run.pyatspi.ROLE_CHECK_BOX,
               "a row is offered as %s, not as a check box" % listing.getChildAtIndex(0).getRoleName())
    first, second = row_names(listing, 2)
    _, start = tab_until(run, task, lambda n: n == listing, "the phone list's members")
    try:
        run.speech.wait(start, lambda line: first.split(",")[0] + "," in line and "not checked" in line,
                        "the first row as not ticked", timeout=10)
    except Failure as e:
        run.expect(task, False, "Tab onto the members: %s" % e)
    run.speech.settle()
    run.tell(task, "Tab onto the members: %s" % quoted(run.speech.since(start)))
    events = EventCount(run.speech)
    heard = listen(run, task, ["space"], lambda line: "checked" in line, "the tick of the first row")
    within, total, deluges = events.count(3.0)
    run.tell(task, "Space on the first row: %s; %d events within 3 s (%d in all), %d deluge lines"
             % (quoted(heard), within, total, deluges))
    run.expect(task, any(line.endswith("checked") and "not checked" not in line for line in heard),
               "Space on the first row was not heard as checked: %s" % quoted(heard))
    run.expect(task, total <= 30 and deluges == 0,
               "the first tick sent %d events (%d deluge lines)" % (total, deluges))
    run.press(task, ["Down"], lambda line: second.split(",")[0] + "," in line, "the second row")
    heard = listen(run, task, ["Return"], lambda line: "checked" in line, "the tick of the second row")
    run.tell(task, "Return on the second row: %s" % quoted(heard))
    run.expect(task, any(line.endswith("checked") and "not checked" not in line for line in heard),
               "Return on the second row was not heard as checked: %s" % quoted(heard))
    tab_until(run, task, lambda n: n.getRole() == run.pyatspi.ROLE_PUSH_BUTTON and n.name.startswith(TEAM),
              "the chip %s" % TEAM, most=16)
    heard = listen(run, task, ["Return"], lambda line: "2 Mitglieder an %s zugewiesen" % TEAM in line, "the assignment")
    run.tell(task, "Return on %s: %s" % (TEAM, quoted(heard)))
    go_home(run, task)


def templates(run):
    """Einstellungen, "Vorlagen & Signatur": a template field is heard by its label and its
    placeholder; "Variable einfügen" after it is a Tab stop, whose menu inserts a variable by
    keys and gives the keyboard back to the field."""
    task = "templates"
    open_from_menu(run, task, "Einstellungen")
    for title in ("Vorlagen & Signatur", "Anrede nach Geschlecht"):
        section = run.wait_find(run.named("PUSH_BUTTON", starts=title), "(the section %s)" % title)
        run.focus(task, section, title)
        run.press(task, ["space"], lambda line: "expanded" in line, "the section %s opening" % title)
    field, start = tab_until(run, task, lambda n: n.getRole() == run.pyatspi.ROLE_TEXT, "the first salutation", most=8)
    run.speech.settle()
    heard = run.speech.since(start)
    run.record[-1] = (task, "Tab", heard)
    run.tell(task, "Tab onto the first salutation: %s" % quoted(heard))
    run.expect(task, any("Anrede Männlich" in line for line in heard),
               "the salutation field was not heard by its label: %s" % quoted(heard))
    run.expect(task, any("Sehr geehrter Herr" in line for line in heard),
               "the salutation field's placeholder was not heard: %s" % quoted(heard))
    insert_by_keys(run, task, field, "Anrede Männlich", "the salutation")
    # A template of many lines, empty: its label and its placeholder.
    block = run.wait_find(run.named("PUSH_BUTTON", "Signatur"), "(the block Signatur)")
    run.focus(task, block, "Signatur")
    run.press(task, ["space"], lambda line: "expanded" in line, "the block Signatur opening")
    _, start = tab_until(run, task, lambda n: n.getRole() == run.pyatspi.ROLE_TEXT, "the signature", most=4)
    run.speech.settle()
    heard = run.speech.since(start)
    run.record[-1] = (task, "Tab", heard)
    run.tell(task, "Tab onto the signature: %s" % quoted(heard))
    run.expect(task, any("Signatur" in line for line in heard) and any("Template eingeben" in line for line in heard),
               "the signature field was not heard by its label and placeholder: %s" % quoted(heard))
    insert_by_keys(run, task, focused_node(run), "Signatur", "the signature")
    go_home(run, task)


def insert_by_keys(run, task, field, name, what):
    """From the template field `field` (named `name`, with the keyboard), Tab reaches its
    "Variable einfügen", whose menu inserts its first variable by Return and gives the keyboard
    back to the field."""
    before = field.queryText().getText(0, -1)
    _, start = tab_until(run, task, lambda n: True, "the stop after %s" % what)
    run.speech.settle()
    heard = run.speech.since(start)
    run.record[-1] = (task, "Tab", heard)
    run.tell(task, "Tab after %s: %s" % (what, quoted(heard)))
    button = focused_node(run)
    run.expect(task, button is not None and button.name == "Variable einfügen"
               and any("Variable einfügen" in line for line in heard),
               "Tab after %s went to %r, heard as %s, not to 'Variable einfügen'"
               % (what, button.name if button else None, quoted(heard)))
    if button is None or button.name != "Variable einfügen":
        return
    menu = listen(run, task, ["Return"], lambda line: line.strip() != "return", "the menu of variables")
    run.tell(task, "Return on Variable einfügen after %s: %s" % (what, quoted(menu)))
    back = listen(run, task, ["Return"], lambda line: name in line, "%s again" % what)
    run.tell(task, "Return on the first variable: %s" % quoted(back))
    after = field.queryText().getText(0, -1)
    run.expect(task, after != before and "{{" in after,
               "the variable chosen by keys was not inserted into %s: %r before, %r after" % (what, before, after))
    run.expect(task, field.getState().contains(run.pyatspi.STATE_FOCUSED),
               "after choosing a variable the keyboard is not back in %s" % what)


def add_board(store):
    import sqlite3
    now = int(time.time())
    with sqlite3.connect(store, timeout=10) as db:
        for order, (member, position) in enumerate((("M0", "Vorsitz"), ("M2", "Kasse"))):
            db.execute("INSERT INTO board_members (member_id, position, start_date, is_active, data_mode, sort_order,"
                       " created_at, updated_at) VALUES (?, ?, ?, 1, 'og', ?, ?, ?)",
                       (member, position, now, order, now, now))


def marks(run):
    """Rows that look different sound different: a member changed since the last import is heard
    with its mark, and each "Ämter-Historie" of the board says whose history it opens."""
    task = "marks"
    # "Nachname 4" has open changes (fill_review_and_changes, not acknowledged by "acknowledge"),
    # "Nachname 40" after it none.
    search = open_member_list(run, task)
    type_into(run, task, search, "Nachname 4", "the search field")
    listing = run.wait_find(lambda n: n.getRole() == run.pyatspi.ROLE_LIST and n.name == "Mitgliederliste"
                            and n.childCount > 2 and n.getChildAtIndex(0).name.startswith("Nachname 4,"),
                            "(the member list from Nachname 4 on)")
    _, start = tab_until(run, task, lambda n: n == listing, "the member list")
    try:
        run.speech.wait(start, lambda line: "Nachname 4," in line, "the member Nachname 4", timeout=10)
    except Failure as e:
        run.expect(task, False, str(e))
    run.speech.settle()
    heard = run.speech.since(start)
    run.record[-1] = (task, "Tab", heard)
    run.tell(task, "Tab onto the changed member: %s" % quoted(heard))
    run.expect(task, any("Nachname 4," in line and "seit letztem Import geändert" in line for line in heard),
               "the member changed since the last import was heard without its mark: %s" % quoted(heard))
    heard = listen(run, task, ["Down"], lambda line: "Nachname 40," in line, "the member after it")
    run.tell(task, "Down onto a member without changes: %s" % quoted(heard))
    run.expect(task, not any("geändert" in line for line in heard),
               "a member without changes was heard as changed: %s" % quoted(heard))
    go_home(run, task)
    tile = run.wait_find(lambda n: n.getRole() == run.pyatspi.ROLE_PUSH_BUTTON and n.name.startswith("Vorstand"),
                         "(the tile Vorstand)")
    run.focus(task, tile, "the tile Vorstand")
    run.press(task, ["Return"], lambda line: "Zurück" in line, "the screen Vorstand")
    run.wait_find(run.named("PUSH_BUTTON", starts="Ämter-Historie"), "(a board member's Ämter-Historie)")
    # Orca passes over a stop now and then when Tab comes quickly: every history heard says whose.
    first = run.speech.mark()
    for _ in range(2):
        _, start = tab_until(run, task, lambda n: n.name.startswith("Ämter-Historie"), "an Ämter-Historie", most=12)
        try:
            run.speech.wait(start, lambda line: "Ämter-Historie" in line, "an Ämter-Historie", timeout=5)
        except Failure:
            pass
        run.speech.settle()
    said = [line for line in run.speech.since(first) if "Ämter-Historie" in line]
    run.tell(task, "Tab onto each Ämter-Historie: %s" % quoted(said))
    run.expect(task, bool(said) and all(re.search(r"Ämter-Historie von Vorname [02] Nachname [02]", line)
                                        for line in said),
               "the board's Ämter-Historie buttons were heard as %s" % quoted(said))
    go_home(run, task)


def set_call_list(store):
    import json
    import sqlite3
    with sqlite3.connect(store, timeout=10) as db:
        if db.execute("UPDATE settings SET delegation_import_state = ?", (json.dumps(CALL_LIST),)).rowcount != 1:
            raise Failure("the store has no settings row for the call list")


def listen(run, task, keys, expect, what, timeout=15.0):
    """Presses `keys` and returns all Orca spoke until it fell quiet; a line passing `expect` not
    heard is reported (the task goes on)."""
    start = run.speech.settle()
    run.keys(*keys)
    try:
        run.speech.wait(start, expect, what, timeout)
    except Failure as e:
        run.expect(task, False, str(e))
    run.speech.settle()
    heard = run.speech.since(start)
    run.record.append((task, " ".join(keys), heard))
    return heard


def tab_round(run, task, most=25):
    """Tab from stop to stop until the focus is back where it started: (name, what Orca spoke) of
    every stop on the way."""
    first = focused_node(run)
    names, starts = [], []
    for _ in range(most):
        before = focused_node(run)
        starts.append(run.speech.mark())
        run.keys("Tab")
        deadline = time.monotonic() + 10
        while True:
            now = focused_node(run)
            if now is not None and now != before:
                break
            run.alive("(Tab round)")
            if time.monotonic() > deadline:
                raise Failure("Tab did not move the focus")
            time.sleep(0.05)
        run.speech.settle()
        names.append(now.name)
        if now == first:
            break
    # A stop's speech runs until the next Tab: a busy Orca may speak it after the quiet that
    # ended the wait, while the tree is asked where the focus is.
    ends = starts[1:] + [run.speech.mark()]
    stops = []
    for name, start, end in zip(names, starts, ends):
        heard = run.speech.since(start)[:end - start]
        run.record.append((task, "Tab", heard))
        stops.append((name, heard))
    return stops


# A request received for review, and one already countersigned (fill_review_and_changes).
APPLICANT = "Doppelt, Ilse"
REQUEST_DAYS = [(3, "le4", "früher", False), (10, "le4", "Zehn", False), (12, "gt4", "Sitzung", True)]
CATEGORY_WORDS = {"le4": "Bis 4 Std", "gt4": "Über 4 Std"}


def review(run):
    """A received request: who applied, its status and its days are heard as it opens, and each
    is a Tab stop on the way to "Prüfen & gegenzeichnen"."""
    task = "review"
    open_from_menu(run, task, "Anträge prüfen")
    card = run.wait_find(run.named("PUSH_BUTTON", starts="Februar 2025"), "(the request Februar 2025)")
    run.focus(task, card, "the request Februar 2025")
    opened = listen(run, task, ["Return"], lambda line: APPLICANT in line, "the applicant as the request opens")
    run.wait_find(run.named("PUSH_BUTTON", "Prüfen & gegenzeichnen"), "(Prüfen & gegenzeichnen)")
    run.tell(task, "Return on the request: %s" % quoted(opened))
    run.expect(task, any(APPLICANT in line for line in opened) and any("offen" in line for line in opened),
               "the request opened without its applicant and status 'offen': %s" % quoted(opened))
    stops = tab_round(run, task)
    run.tell(task, "Tab round: %s" % " / ".join("%s: %s" % (name, quoted(heard)) for name, heard in stops))
    spoken = [line for _, heard in stops for line in heard]
    run.expect(task, any(APPLICANT in line for line in spoken), "no Tab stop spoke the applicant %r" % APPLICANT)
    run.expect(task, any("offen" in line for line in spoken), "no Tab stop spoke the status 'offen'")
    for day, category, reason, _ in REQUEST_DAYS:
        run.expect(task, any(reason in line and CATEGORY_WORDS[category] in line for line in spoken),
                   "no Tab stop spoke the day %d (%s, %s)" % (day, reason, CATEGORY_WORDS[category]))
    go_home(run, task)


# A member of two words (fill_review_and_changes): a screen reader reads no loose text of fewer
# than three words.
CARD_MEMBER = ("Clara", "Zimmer", "5142")


def card(run):
    """A member card opened from the search says whose it is as it opens, and the name and number
    are a Tab stop."""
    task = "card"
    first, last, number = CARD_MEMBER
    tile = run.wait_find(lambda n: n.getRole() == run.pyatspi.ROLE_PUSH_BUTTON
                         and (n.name == "Mitglieder" or n.name.startswith("Mitglieder, ")), "(the tile Mitglieder)")
    run.focus(task, tile, "the tile Mitglieder")
    run.press(task, ["Return"], lambda line: "Zurück" in line or "Suche" in line, "the member list")
    search = run.wait_find(lambda n: n.getRole() == run.pyatspi.ROLE_TEXT and n.name == "Suche", "(the search field)")
    run.focus(task, search, "the search field")
    start = run.speech.settle()
    run.type_text(last)
    listing = run.wait_find(lambda n: n.getRole() == run.pyatspi.ROLE_LIST and n.name == "Mitgliederliste"
                            and n.childCount == 1 and n.getChildAtIndex(0).name.startswith(last + ","),
                            "(the member list holding %s alone)" % last)
    run.record.append((task, "(typed %r into Suche)" % last, run.speech.since(start)))
    tab_until(run, task, lambda n: n == listing, "the member list")
    run.speech.settle()
    opened = listen(run, task, ["Return"], lambda line: "Mitgliederkarte" in line, "the member card")
    run.tell(task, "Return on %s: %s" % (last, quoted(opened)))
    whose = "%s %s" % (first, last)
    run.expect(task, any(whose in line for line in opened) and any("Mitglieds-ID: " + number in line for line in opened),
               "the card opened without %r and 'Mitglieds-ID: %s': %s" % (whose, number, quoted(opened)))
    # The name and number are a stop: away from it and back.
    heard = listen(run, task, ["Tab"], lambda line: True, "the stop after the card's head")
    back = listen(run, task, ["shift+Tab"], lambda line: whose in line, "the card's head again")
    run.tell(task, "Tab, Shift+Tab: %s | %s" % (quoted(heard), quoted(back)))
    run.expect(task, any(whose in line and "Mitglieds-ID: " + number in line for line in back),
               "Shift+Tab back did not reach the name and number: %s" % quoted(back))
    go_home(run, task)


def page_tabs(run):
    """A page tab list says which tab is chosen when Tab reaches it and when asked where the focus
    is (Orca's "where am I")."""
    task = "page_tabs"
    open_from_menu(run, task, "Anträge prüfen")
    tabs = run.wait_find(run.named("PAGE_TAB_LIST", "Anträge prüfen"), "(the tabs of Anträge prüfen)")
    _, start = tab_until(run, task, lambda n: tabs.getState().contains(run.pyatspi.STATE_FOCUSED), "the tab list")
    try:
        run.speech.wait(start, lambda line: APPLICANT in line, "the chosen tab %r" % APPLICANT, timeout=8)
    except Failure as e:
        run.expect(task, False, "Tab onto the tab list: %s" % e)
    run.speech.settle()
    heard = run.speech.since(start)
    run.record[-1] = (task, "Tab", heard)
    run.tell(task, "Tab onto the tab list: %s" % quoted(heard))
    where = listen(run, task, ["KP_Enter"], lambda line: APPLICANT in line, "the chosen tab by 'where am I'")
    run.tell(task, "where am I: %s" % quoted(where))
    run.expect(task, any(APPLICANT in line and "page tab" in line for line in where),
               "'where am I' on the tab list did not name the chosen tab: %s" % quoted(where))
    go_home(run, task)


# Open changes of three members (fill_review_and_changes), in the screen's order by name.
CHANGED = [("M3", "Vorname 3", "Nachname 3"), ("M4", "Vorname 4", "Nachname 4"), ("M5", "Vorname 5", "Nachname 5")]


def acknowledge(run):
    """"Änderungen": the first member's button "… quittieren" pressed by Return is heard as done, and
    the keyboard is on the member that took its place. Then the member list left by Escape from a
    row's button "Nachricht": where the keyboard went is heard."""
    task = "acknowledge"
    tile = run.wait_find(lambda n: n.getRole() == run.pyatspi.ROLE_PUSH_BUTTON and n.name.startswith("Änderungen"),
                         "(the tile Änderungen)")
    run.focus(task, tile, "the tile Änderungen")
    run.press(task, ["Return"], lambda line: "Zurück" in line, "the screen Änderungen")
    names = ["%s %s" % (first, last) for _, first, last in CHANGED]
    listing = run.wait_find(lambda n: n.getRole() == run.pyatspi.ROLE_LIST and n.childCount == len(CHANGED)
                            and n.getChildAtIndex(0).name.startswith(names[0]), "(the list of changes)")
    tab_until(run, task, lambda n: n == listing, "the list of changes")
    run.speech.settle()
    button = listen(run, task, ["Right"], lambda line: "quittieren" in line, "the button of %s" % names[0])
    run.tell(task, "Right on the first member: %s" % quoted(button))
    done = listen(run, task, ["Return"], lambda line: "quittiert" in line and names[0] in line,
                  "acknowledging %s" % names[0])
    run.tell(task, "Return on the button: %s" % quoted(done))
    run.expect(task, any("quittiert" in line and names[0] in line for line in done),
               "acknowledging %s was not heard: %s" % (names[0], quoted(done)))
    run.expect(task, any(names[1] in line for line in done),
               "the member now in its place (%s) was not heard: %s" % (names[1], quoted(done)))
    now = run.find(lambda n: n.getRole() == run.pyatspi.ROLE_LIST_ITEM and n.getState().contains(run.pyatspi.STATE_FOCUSED),
                   root=listing)
    run.expect(task, listing.childCount == len(CHANGED) - 1 and now is not None and now.name.startswith(names[1]),
               "after acknowledging, the list holds %d rows and the focus is on %r, not on %s"
               % (listing.childCount, now.name if now else None, names[1]))
    go_home(run, task)
    # A row's button goes with its list: Escape from it back to the home screen is heard.
    tile = run.wait_find(lambda n: n.getRole() == run.pyatspi.ROLE_PUSH_BUTTON
                         and (n.name == "Mitglieder" or n.name.startswith("Mitglieder, ")), "(the tile Mitglieder)")
    run.focus(task, tile, "the tile Mitglieder")
    run.press(task, ["Return"], lambda line: "Zurück" in line, "the member list")
    members = run.wait_find(lambda n: n.getRole() == run.pyatspi.ROLE_LIST and n.name == "Mitgliederliste"
                            and n.childCount > 1, "(the member list)")
    tab_until(run, task, lambda n: n == members, "the member list")
    for _ in range(4):
        if any("Nachricht" in line for line in listen(run, task, ["Right"], lambda line: True, "a button of the row")):
            break
    else:
        raise Failure("Right did not reach the row's button Nachricht")
    left = listen(run, task, ["Escape"], lambda line: "Mitglieder" in line, "the tile Mitglieder after Escape", timeout=8)
    run.tell(task, "Escape from Nachricht: %s" % quoted(left))
    run.expect(task, any(line.startswith("Mitglieder") for line in left),
               "Escape from the row's button Nachricht was silent: %s" % quoted(left))


# A new member of this month (add_entry): the screen's card reads its date as "dd.MM.yyyy".
ENTRY = ("Gülşen", "Şahin", "Werk AG", "Halle 3")


def add_entry(store):
    import sqlite3
    now = int(time.time())
    first_of_month = int(time.mktime(datetime.date.today().replace(day=1).timetuple()))
    first, last, company, location = ENTRY
    with sqlite3.connect(store, timeout=10) as db:
        db.execute("INSERT INTO movements (member_id, first_name, last_name, movement_type, entry_date, company1,"
                   " location1, mobile_private, email_private, data_mode, created_at, updated_at)"
                   " VALUES ('E1', ?, ?, 'entry', ?, ?, ?, '0170 5550001', 'neu@example.org', 'og', ?, ?)",
                   (first, last, first_of_month, company, location, now, now))


def movements(run):
    """"Bewegungen": a new member's card is heard with its date and company as Tab reaches it, and
    its button "Begrüßung per E-Mail" is reached by Tab and pressed by Return."""
    task = "movements"
    first, last, company, _ = ENTRY
    person = "%s %s" % (first, last)
    date = datetime.date.today().replace(day=1).strftime("%d.%m.%Y")
    tile = run.wait_find(lambda n: n.getRole() == run.pyatspi.ROLE_PUSH_BUTTON and n.name.startswith("Neueintritte"),
                         "(the tile Neueintritte)")
    run.focus(task, tile, "the tile Neueintritte")
    run.press(task, ["Return"], lambda line: "Zurück" in line, "the screen Bewegungen")
    listing = run.wait_find(lambda n: n.getRole() == run.pyatspi.ROLE_LIST and n.childCount == 1
                            and n.getChildAtIndex(0).name.startswith(person), "(the list with the entry of %s)" % person)
    _, start = tab_until(run, task, lambda n: n == listing or n.getRole() == run.pyatspi.ROLE_LIST_ITEM,
                         "the list of new members", most=12)
    try:
        run.speech.wait(start, lambda line: person in line, "the entry of %s" % person, timeout=10)
    except Failure as e:
        run.expect(task, False, str(e))
    run.speech.settle()
    heard = run.speech.since(start)
    run.record[-1] = (task, "Tab", heard)
    run.tell(task, "Tab onto the list: %s" % quoted(heard))
    card = " ".join(heard)
    run.expect(task, "Eintritt: " + date in card and company in card,
               "the card of %s was heard without its date %s and company %s: %s" % (person, date, company, quoted(heard)))
    run.expect(task, "Begrüßung per E-Mail" in card,
               "the card of %s did not say what Tab reaches on it: %s" % (person, quoted(heard)))
    reached = []
    for _ in range(6):
        now = listen(run, task, ["Tab"], lambda line: "push button" in line, "a button of the card")
        reached += now
        if any("Begrüßung per E-Mail" in line for line in now):
            break
    run.tell(task, "Tab along the card: %s" % quoted(reached))
    run.expect(task, any("Begrüßung per E-Mail" in line and "push button" in line for line in reached),
               "Tab did not reach the card's button Begrüßung per E-Mail: %s" % quoted(reached))
    pressed = listen(run, task, ["Return"], lambda line: "Begrüßungsvorlage" in line,
                     "what Return on Begrüßung per E-Mail did", timeout=10)
    run.tell(task, "Return on Begrüßung per E-Mail: %s" % quoted(pressed))
    run.expect(task, any("Bitte zuerst eine Begrüßungsvorlage in den Einstellungen anlegen." in line for line in pressed),
               "Return on Begrüßung per E-Mail was not heard: %s" % quoted(pressed))
    go_home(run, task)


def reopened_import(run):
    """"CSV Import — Stammdaten" left after an import without "Fertig" and opened again: the
    outcome is still there to read, and Orca does not speak it as news."""
    task = "reopened_import"
    path = os.path.join(run.work, "20240115_OG Nord_all.csv")
    with open(path, "w", encoding="utf-8") as f:
        f.write(";".join(MEMBER_HEADERS) + "\n")
        for member, last, first in (("M0", "Nachname 0", "Vorname 0"), ("M1", "Nachname 1", "Vorname 1"),
                                    ("R0", "Neu", "Rosa")):
            f.write(";".join([member, last, first] + [""] * (len(MEMBER_HEADERS) - 3)) + "\n")
    open_from_menu(run, task, "Datenverwaltung")
    put_member_file(run, task, path)
    news = listen(run, task, ["Return"], lambda line: "Import erfolgreich" in line, "the import's outcome", timeout=30)
    run.wait_find(run.named("PUSH_BUTTON", "Fertig"), "(the outcome of the import)", timeout=30)
    run.tell(task, "Return in the file dialog: %s" % quoted(news))
    run.wait_active(reader.APP_NAME, "(after the import)")
    run.press(task, ["Escape"], lambda line: "CSV Import — Stammdaten" in line or "Datenverwaltung" in line,
              "Datenverwaltung again")
    entry = run.wait_find(run.named("PUSH_BUTTON", starts="CSV Import — Stammdaten"), "(CSV Import — Stammdaten)")
    run.focus(task, entry, "CSV Import — Stammdaten")
    again = listen(run, task, ["Return"], lambda line: "Zurück" in line, "the import screen opened again")
    run.tell(task, "Return on CSV Import — Stammdaten again: %s" % quoted(again))
    run.expect(task, run.find(run.named("PUSH_BUTTON", "Fertig")) is not None,
               "the import screen opened again without the outcome")
    run.expect(task, not any("notification" in line and "Import erfolgreich" in line for line in again),
               "the old outcome was spoken as news: %s" % quoted(again))
    go_home(run, task)


class BusyCores:
    """Every core of the machine kept busy beside the program, as on a machine that builds or
    renders meanwhile: one shell loop a core, ended by their ids when the block ends."""

    def __enter__(self):
        self.loops = [subprocess.Popen(["sh", "-c", "while :; do :; done"], stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL) for _ in range(os.cpu_count() or 1)]
        return self

    def __exit__(self, *_):
        for loop in self.loops:
            loop.kill()
        for loop in self.loops:
            loop.wait()


class EventCount:
    """The accessibility events Orca received from the moment it is made, read from its log: how
    many came in the first `seconds`, and whether Orca was flooded (it drops what a program
    says then)."""

    EVENT = re.compile(r"^(\d\d):(\d\d):(\d\d\.\d+) - EVENT MANAGER: \S+ for \[")
    DELUGE = re.compile(r"^(\d\d):(\d\d):(\d\d\.\d+) - EVENT MANAGER: DELUGE!")

    def __init__(self, speech):
        self.path = speech.path
        self.offset = os.path.getsize(self.path)
        now = datetime.datetime.now()
        self.start = now.hour * 3600 + now.minute * 60 + now.second + now.microsecond / 1e6

    def count(self, seconds=3.0):
        with open(self.path, encoding="utf-8", errors="replace") as f:
            f.seek(self.offset)
            lines = f.read().split("\n")

        def at(m):
            return int(m.group(1)) * 3600 + int(m.group(2)) * 60 + float(m.group(3))

        events = [at(m) - self.start for m in map(self.EVENT.match, lines) if m]
        deluges = [m for m in map(self.DELUGE.match, lines) if m]
        within = sum(1 for t in events if -0.5 <= t <= seconds)
        return within, len(events), len(deluges)


def outcome_heard(run, task, start, texts, what, timeout=25):
    """Waits until Orca has spoken every one of `texts` since `start`; one not heard within
    `timeout` is a failure of the task, which goes on."""
    try:
        run.speech.wait(start, lambda line: all(any(text in l for l in run.speech.since(start)) for text in texts),
                        what, timeout=timeout)
    except Failure as e:
        run.expect(task, False, str(e))


def to_welcome(run, task):
    """A store without members, as at the very first start: the home screen, refreshed by F5,
    shows its welcome page with "CSV Import"."""
    import sqlite3
    store = os.path.join(run.env["HOME"], "Documents", "harnwick_manager.sqlite")
    with sqlite3.connect(store, timeout=10) as db:
        for table in ("members", "member_changes", "import_records", "member_stat_snapshots"):
            db.execute("DELETE FROM %s" % table)
    go_home(run, task)
    menu = run.wait_find(run.named("PUSH_BUTTON", "Menü öffnen"), "(the menu button)")
    run.focus(task, menu, "Menü öffnen")
    deadline = time.monotonic() + 20
    while run.find(run.named("PUSH_BUTTON", "CSV Import")) is None:
        if time.monotonic() > deadline:
            raise Failure("the home screen did not show its welcome page after F5")
        run.keys("F5")
        end = time.monotonic() + 2
        while time.monotonic() < end and run.find(run.named("PUSH_BUTTON", "CSV Import")) is None:
            run.alive("(the welcome page)")
            time.sleep(0.05)


def first_import_busy(run):
    """The first import from the welcome page, by keys, the path typed fast into the file dialog
    while every core is busy: what the file name tells and the import's outcome are heard, three
    times over."""
    task = "first_import_busy"
    for number in (1, 2, 3):
        path = os.path.join(run.work, "2024%02d15_OG Nord_all.csv" % number)
        with open(path, "w", encoding="utf-8") as f:
            f.write(";".join(MEMBER_HEADERS) + "\n")
            for i in range(30):
                f.write(";".join(["F%d" % i, "Nachname %d" % i, "Vorname %d" % i] + [""] * (len(MEMBER_HEADERS) - 3))
                        + "\n")
        to_welcome(run, task)
        start_import = run.wait_find(run.named("PUSH_BUTTON", "CSV Import"), "(CSV Import on the welcome page)")
        run.focus(task, start_import, "CSV Import")
        run.press(task, ["Return"], lambda line: "Zurück" in line or "CSV-Datei auswählen" in line, "the import screen")
        field = file_name_field(run, task)
        with BusyCores():
            start = run.speech.settle()
            type_and_wait(run, field, path, "the path")
            run.record.append((task, "(typed %r into 'Dateiname:' at 30 ms a key)" % path, run.speech.since(start)))
            start = run.speech.mark()
            events = EventCount(run.speech)
            run.keys("Return")
            outcome_heard(run, task, start, ["Aus Dateiname erkannt", "Import erfolgreich"],
                          "the file name's reading and the outcome of import %d" % number)
            run.wait_find(run.named("PUSH_BUTTON", "Fertig"), "(the outcome of import %d)" % number, timeout=30)
            run.speech.settle()
        heard = run.speech.since(start)
        run.record.append((task, "Return", heard))
        within, total, deluges = events.count()
        run.tell(task, "import %d, Return in the file dialog: %s" % (number, quoted(heard)))
        run.tell(task, "import %d: %d accessibility events in the 3 s after Return, %d until Orca was quiet, "
                 "%d times flooded" % (number, within, total, deluges))
        run.wait_active(reader.APP_NAME, "(after import %d)" % number)
        done = run.wait_find(run.named("PUSH_BUTTON", "Fertig"), "(Fertig)")
        run.focus(task, done, "Fertig")
        run.press(task, ["Return"], lambda line: "push button" in line, "the focus after Fertig")
    go_home(run, task)


def pdf_export_busy(run):
    """The member list's export as PDF through the real save dialog, the file's name typed fast
    and Return pressed while every core is busy: the file is a PDF and "PDF exportiert" is heard,
    three times over."""
    task = "pdf_export_busy"
    tile = run.wait_find(lambda n: n.getRole() == run.pyatspi.ROLE_PUSH_BUTTON
                         and (n.name == "Mitglieder" or n.name.startswith("Mitglieder, ")), "(the tile Mitglieder)")
    run.focus(task, tile, "the tile Mitglieder")
    run.press(task, ["Return"], lambda line: "Zurück" in line or "Suche" in line, "the member list")
    export = run.wait_find(run.named("PUSH_BUTTON", "Liste exportieren"), "(Liste exportieren)")
    run.focus(task, export, "Liste exportieren")
    run.press(task, ["Return"], lambda line: "Zurück" in line or "Export" in line, "the export screen")
    pdf = run.wait_find(run.named("RADIO_BUTTON", "PDF"), "(the choice PDF)")
    run.focus(task, pdf, "the choice PDF")
    run.press(task, ["space"], lambda line: "selected" in line or "checked" in line, "the choice PDF taken")
    for number in (1, 2, 3):
        target = os.path.join(run.work, "liste_%d.pdf" % number)
        save = run.wait_find(run.named("PUSH_BUTTON", "Als PDF exportieren"), "(Als PDF exportieren)")
        run.focus(task, save, "Als PDF exportieren")
        run.press(task, ["Return"], lambda line: ".pd" in line, "the save dialog", timeout=30)
        field = run.wait_find(lambda n: n.getRole() == run.pyatspi.ROLE_TEXT and n.name == "Dateiname:",
                              "(the save dialog's name field)")
        if not field.getState().contains(run.pyatspi.STATE_FOCUSED):
            run.focus(task, field, "Dateiname:")
        with BusyCores():
            start = run.speech.settle()
            # The proposed name goes as the user's first key replaces it.
            run.keys("ctrl+a")
            type_and_wait(run, field, target, "the file's name")
            run.record.append((task, "(typed %r into 'Dateiname:' at 30 ms a key)" % target, run.speech.since(start)))
            start = run.speech.mark()
            events = EventCount(run.speech)
            pressed = time.monotonic()
            run.keys("Return")
            outcome_heard(run, task, start, ["PDF exportiert"], "'PDF exportiert' (export %d)" % number, timeout=45)
            waited = time.monotonic() - pressed
            written = pdf_pages(run, target, "(export %d written)" % number)
            run.speech.settle()
        heard = run.speech.since(start)
        run.record.append((task, "Return", heard))
        within, total, deluges = events.count()
        run.tell(task, "export %d, Return in the save dialog: %s" % (number, quoted(heard)))
        run.tell(task, "export %d: 'PDF exportiert' %s %.1f s after Return; %d accessibility events in the 3 s "
                 "after it, %d until Orca was quiet, %d times flooded"
                 % (number, "heard" if any("PDF exportiert" in line for line in heard) else "not heard by", waited,
                    within, total, deluges))
        run.expect(task, written, "export %d wrote no PDF to %s" % (number, target))
        run.wait_active(reader.APP_NAME, "(after export %d)" % number)
    go_home(run, task)


def pdf_pages(run, path, what, timeout=30):
    """Whether `path` becomes a PDF that poppler reads with at least one page (the start of a
    PDF where poppler is missing) within `timeout`."""
    deadline = time.monotonic() + timeout
    while True:
        if os.path.exists(path):
            if shutil.which("pdfinfo"):
                info = subprocess.run(["pdfinfo", path], capture_output=True, text=True)
                pages = re.search(r"^Pages:\s+(\d+)", info.stdout, re.M)
                if info.returncode == 0 and pages and int(pages.group(1)) > 0:
                    return True
            else:
                with open(path, "rb") as f:
                    if f.read(5) == b"%PDF-":
                        return True
        if time.monotonic() > deadline:
            return False
        run.alive(what)
        time.sleep(0.1)


def fill_review_and_changes(store):
    import json
    import sqlite3
    now = int(time.time())
    days = [{"day": d, "category": c, "reason": r, "marker": m} for d, c, r, m in REQUEST_DAYS]
    last, first = APPLICANT.split(", ")
    with sqlite3.connect(store, timeout=10) as db:
        db.execute("INSERT INTO ehrenamt_received (last_name, first_name, og_name, year, month, days_json, status,"
                   " received_at, updated_at) VALUES (?, ?, 'OG Nord', 2025, 2, ?, 'eingegangen', ?, ?)",
                   (last, first, json.dumps(days, ensure_ascii=False), now, now))
        db.execute("INSERT INTO ehrenamt_received (last_name, first_name, year, month, days_json, status, checked_date,"
                   " received_at, updated_at) VALUES ('Wagner', 'Petra', 2025, 1, '[]', 'geprueft', ?, ?, ?)",
                   (now, now, now))
        first_name, last_name, number = CARD_MEMBER
        db.execute("INSERT INTO members (member_id, last_name, first_name, birth_date, entry_date, city, imported_at,"
                   " created_at, updated_at) VALUES (?, ?, ?, ?, ?, 'Stadt', ?, ?, ?)",
                   (number, last_name, first_name, int(time.mktime((1992, 11, 3, 0, 0, 0, 0, 0, -1))),
                    int(time.mktime((2012, 11, 1, 0, 0, 0, 0, 0, -1))), now, now, now))
        for member, first_name, last_name in CHANGED:
            db.execute("INSERT INTO member_changes (member_id, first_name, last_name, data_mode, change_type, field,"
                       " old_value, new_value, import_date, acknowledged, created_at)"
                       " VALUES (?, ?, ?, 'og', 'modified', 'city', 'Stadt', 'Neustadt', ?, 0, ?)",
                       (member, first_name, last_name, now, now))

# ---------------------------------------------------------------------------------------------

def start_orca(work, env):
    """Orca with speech and braille off and its debug log on, once it listens: (process, log)."""
    orca_log = os.path.join(work, "orca.log")
    prefs = os.path.join(work, "orca-prefs")
    os.makedirs(prefs, exist_ok=True)
    errors = os.path.join(work, "orca.err")
    orca = subprocess.Popen(["/usr/bin/python3", orca_launcher(work), "-u", prefs, "-d", "speech", "-d", "braille",
                             "--debug", "--debug-file", orca_log],
                            env=dict(env, GTK_MODULES="gail:atk-bridge"), stdout=subprocess.DEVNULL,
                            stderr=open(errors, "wb"))

    def ready():
        try:
            with open(orca_log, encoding="utf-8", errors="replace") as f:
                return "ORCA: Starting registry" in f.read()
        except FileNotFoundError:
            return False

    deadline = time.monotonic() + 60
    while not ready():
        if orca.poll() is not None:
            with open(errors, errors="replace") as f:
                raise Failure("Orca ended at its start: %s" % f.read()[-2000:])
        if time.monotonic() > deadline:
            orca.kill()
            raise Failure("Orca did not start within 60 s")
        time.sleep(0.1)
    return orca, orca_log


def start_program_late_bridge(program_path, env, work, children, timeout=30):
    """The program started as on a busy desktop that answers its accessibility bridge late: the
    bus's launcher is held until the X server (not the accessibility bus) has the program's window
    active; Orca must greet the window all the same."""
    launcher = next(c for c in children if c.args[0] == reader.LAUNCHER)
    os.kill(launcher.pid, signal.SIGSTOP)
    try:
        program, app_log = reader.start_program(program_path, env, work, children)
        deadline = time.monotonic() + timeout
        while True:
            r = subprocess.run(["xdotool", "getactivewindow", "getwindowname"], env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, timeout=10)
            if r.stdout.decode(errors="replace").strip() == reader.APP_NAME:
                return program, app_log
            if program.poll() is not None:
                raise Failure("the program %s before its window was active" % reader.describe_end(program.returncode))
            if time.monotonic() > deadline:
                raise Failure("the window %r was not active within %d s" % (reader.APP_NAME, timeout))
            time.sleep(0.1)
    finally:
        os.kill(launcher.pid, signal.SIGCONT)


def orca_log_tail(orca_log, lines=8):
    try:
        with open(orca_log, "rb") as f:
            return "".join("\n    " + line[:200] for line in reader.log_tail(f, lines))
    except FileNotFoundError:
        return "(no log)"


def add_custom_value(store):
    import sqlite3
    with sqlite3.connect(store, timeout=10) as db:
        field = db.execute("SELECT id FROM custom_field_definitions WHERE field_name = ?", (reader.CUSTOM_FIELD,)).fetchone()[0]
        now = int(time.time())
        db.execute("INSERT INTO custom_field_values (member_id, data_mode, field_definition_id, value, created_at,"
                   " updated_at) SELECT member_id, 'og', ?, '42', ?, ? FROM members", (field, now, now))


def inside_bus(args):
    children = []
    work = tempfile.mkdtemp(prefix="velun-orca-")
    run = None
    started = time.monotonic()
    try:
        env, home, display = reader.start_desktop(work, children)
        # A window manager: a closing dialog gives the keyboard back as on a desktop.
        openbox = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        children.append(openbox)

        store = reader.make_store(args.program, home, args.members, env)
        add_custom_value(store)
        set_call_list(store)
        if NEEDS_REVIEW_AND_CHANGES & set(args.only.split(",")):
            fill_review_and_changes(store)
        if "marks" in args.only.split(","):
            add_board(store)
        if "assign" in args.only.split(","):
            add_delegate(store)
        if "movements" in args.only.split(","):
            add_entry(store)

        orca, orca_log = start_orca(work, env)
        children.append(orca)

        if args.late_bridge:
            program, app_log = start_program_late_bridge(args.program, env, work, children)
        else:
            program, app_log = reader.start_program(args.program, env, work, children)

        def alive(what=""):
            if orca.poll() is not None:
                raise Failure("Orca %s %s" % (reader.describe_end(orca.returncode), what))
            if program.poll() is not None:
                tail = reader.log_tail(app_log)
                raise Failure("the program %s %s%s" % (reader.describe_end(program.returncode), what,
                                                        (":\n    " + "\n    ".join(tail)) if tail else ""))

        speech = Speech(orca_log, alive)
        run = Run(env, speech, alive, display, work)
        # Orca greets the window once it is active: from then on keys reach the program.
        try:
            speech.wait(0, lambda line: reader.APP_NAME in line, "greeting of the program's window", timeout=60)
        except Failure as e:
            # What the desktop showed, so that a slow start can be told from a lost greeting.
            raise Failure("%s\n  active window: %r\n  the program's log ends: %s\n  Orca's log ends: %s"
                          % (e, run.window_active(), reader.log_tail(app_log, 5), orca_log_tail(orca_log)))
        run.wait_active(reader.APP_NAME, "(at the start)")
        failures = []
        for name in args.only.split(","):
            if not name:
                continue
            try:
                globals()[name](run)
            except Failure as e:
                failures.append("%s: %s" % (name, e))
                log("FAILED %s: %s" % (name, e))
                try:
                    go_home(run, name)
                except Failure:
                    break
        log("keys pressed and what Orca spoke:")
        for task, keys, heard in run.record:
            print("  [%s] %s -> %s" % (task, keys, quoted(heard) or "(nothing)"), flush=True)
        alive("(at the end)")
        failures = run.failures + failures
        if failures:
            log("FAILED: " + "; ".join(failures))
            return 1
        log("every task heard as it should (%.1f s)" % (time.monotonic() - started))
        return 0
    except Failure as e:
        if run is not None:
            for task, keys, heard in run.record:
                print("  [%s] %s -> %s" % (task, keys, quoted(heard) or "(nothing)"), flush=True)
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
    parser.add_argument("--only", default=",".join(TASKS))
    parser.add_argument("--members", type=int, default=50)
    parser.add_argument("--keep", action="store_true")
    parser.add_argument("--late-bridge", action="store_true",
                        help="start the program while the accessibility bus answers late")
    parser.add_argument("--deadline", type=int, default=240)
    args = parser.parse_args()
    args.program = os.path.abspath(args.program)

    if os.environ.get(PRIVATE_BUS) != "1":
        missing = missing_tools()
        if missing:
            log("SKIPPED: %s missing (scripts/setup installs Orca, openbox and xdotool); nothing was checked"
                % ", ".join(missing))
            return SKIPPED
    return reader.run_on_own_bus(args, PRIVATE_BUS, os.path.abspath(__file__), inside_bus, log, Failure)


if __name__ == "__main__":
    sys.exit(main())
