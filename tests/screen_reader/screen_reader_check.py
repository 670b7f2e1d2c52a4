#!/usr/bin/env python3
"""The program as a screen reader meets it: Qt's accessibility bridge on a private AT-SPI bus
under Xvfb, one client reading the whole tree over and over (name, role, state, actions), as a
screen reader's cache does (--walkers of them), and a second client opening every home tile
and side-menu entry through their accessible actions and going back, several rounds. That
client then does what a screen reader user must be able to do (--checks), while a third client
listens as a screen reader listens, keeping AT-SPI's cache: pick a day through a calendar
cell's action; read a drop-down's choice and hear it change, and hear the chart's new
description; read a phone-list row like its card and the name of its search field; hear two
messages in one window with their own texts; open a file dialog through an action that answers
at once; choose a column in "Spalten zuordnen" by keyboard without hidden items taking the
focus; read a delegate's opened call list and open an entry's sheet with Return; find the
custom field's button and value field named; move a home-screen card by its grip and hide it by
keyboard with the focus kept. Fails when the program dies or stops answering, or when a screen
or one of these points cannot be reached or read.

    screen_reader_check.py PROGRAM [--members N] [--rounds N] [--walkers N] [--checks A,B] [--showing-only]
                           [--orca] [--keep] [--gdb]

--showing-only lets the reading client skip what is not shown; --orca runs the screen reader Orca
beside them; --gdb runs the program under gdb and prints its back trace when it dies;
VELUN_VERBOSE=1 prints each screen as it opens.

Needs Xvfb, dbus-run-session, at-spi-bus-launcher, python3-pyatspi and libXtst (scripts/setup).
Every wait is bounded; the whole run stops after --deadline seconds.
"""

import argparse
import json
import os
import select
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

PRIVATE_BUS = "VELUN_SCREEN_READER_BUS"
APP_NAME = "Velun Manager"
HOME_TILES = ["Telefonliste", "Vorstand", "Jugend", "Statistik", "Meine Monate", "Änderungen"]
# Buttons of the side menu that do not lead to a screen.
MENU_CONTROLS = {"OG", "WB", "Sidebar", "Sidebar – fertig", "Standard wiederherstellen", "Menü schließen"}
LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


START = time.monotonic()


class Failure(Exception):
    pass


class NoDisplay(Failure):
    """The X server took no connection: the run is tried again on another display."""


def log(*parts):
    print("screen reader check:", *parts, flush=True)


# ---------------------------------------------------------------------------------------------
# The store: the program makes its schema at the first start; members are added behind it.

def run_on_own_bus(args, private_var, script, inside_bus, log, failure):
    """Runs `script` again on a session bus of its own, gone with the run, so that nothing reaches
    the caller's session; there (`private_var` set) runs `inside_bus(args)` within args.deadline,
    trying three X servers at most. Returns the exit code."""
    if os.environ.get(private_var) != "1":
        cmd = ["dbus-run-session", "--", "/usr/bin/python3", script] + sys.argv[1:]
        env = dict(os.environ, **{private_var: "1"})
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        env.pop("AT_SPI_BUS_ADDRESS", None)
        proc = subprocess.Popen(cmd, env=env, start_new_session=True)
        try:
            return proc.wait(args.deadline + 10)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
            log("FAILED: the run did not end within %d s" % (args.deadline + 10))
            return 1

    signal.signal(signal.SIGALRM, lambda *_: (_ for _ in ()).throw(
        failure("the run did not end within %d s" % args.deadline)))
    signal.alarm(args.deadline)
    for _ in range(3):
        try:
            return inside_bus(args)
        except NoDisplay as e:
            log(e)
    log("FAILED: no X server took connections")
    return 1


def stop_children(children):
    """Ends what a run started, the last first; kills what has not ended after 5 s."""
    for child in reversed(children):
        if child.poll() is None:
            child.terminate()
    for child in reversed(children):
        try:
            child.wait(5)
        except subprocess.TimeoutExpired:
            child.kill()
            child.wait()


def make_store(program, home, members, env):
    store = os.path.join(home, "Documents", "harnwick_manager.sqlite")
    first = subprocess.Popen([program], env=dict(env, QT_QPA_PLATFORM="offscreen", QT_ACCESSIBILITY="0"),
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if first.poll() is not None:
                raise Failure("the program ended at its first start: " + first.stderr.read().decode(errors="replace"))
            if os.path.exists(store) and has_members_table(store):
                break
            time.sleep(0.1)
        else:
            raise Failure("the program made no store within 20 s")
        time.sleep(0.5)
    finally:
        first.terminate()
        try:
            first.wait(10)
        except subprocess.TimeoutExpired:
            first.kill()
            first.wait()
    if members:
        fill_members(store, members)
    return store


def has_members_table(store):
    try:
        with sqlite3.connect(store, timeout=1) as db:
            return db.execute("SELECT count(*) FROM sqlite_master WHERE name = 'members'").fetchone()[0] == 1
    except sqlite3.Error:
        return False


GROUPS = ["Vollzeit", "Teilzeit", "Beamte", "Rentner", "Auszubildende"]
CUSTOM_FIELD = "Schuhgröße"


def fill_members(store, count):
    now = int(time.time())
    year = time.localtime().tm_year
    rows = []
    for i in range(count):
        # A fifth of them young enough for the youth group, the rest spread over the ages.
        born_year = year - 18 - i % 7 if i % 5 == 0 else 1950 + i % 55
        born = int(time.mktime((born_year, 1 + i % 12, 1 + i % 28, 0, 0, 0, 0, 0, -1)))
        entry = int(time.mktime((1975 + i % 45, 1 + (i // 7) % 12, 1 + i % 27, 0, 0, 0, 0, 0, -1)))
        rows.append((
            "M%d" % i, "Nachname %d" % (i % 997), "Vorname %d" % (i % 400), born, entry,
            "weiblich" if i % 2 else "männlich", GROUPS[i % len(GROUPS)], "Stadt",
            "m%d@example.org" % i, "0170 %d" % i, "0301 %d" % i, "Werk AG", "Schlosser" if i % 3 else "Pflegerin",
            now, now, now))
    with sqlite3.connect(store, timeout=10) as db:
        db.executemany(
            "INSERT INTO members (member_id, last_name, first_name, birth_date, entry_date, gender,"
            " contribution_group, city, email_private, mobile_private, phone_private, company1, activity,"
            " imported_at, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            rows)
        # The first member in the phone list has been reached and has sent documents.
        db.execute("INSERT INTO phone_list_entries (member_id, data_mode, has_documents, created_at, updated_at)"
                   " SELECT member_id, data_mode, 1, ?, ? FROM members WHERE member_id = 'M0'", (now, now))
        db.execute("INSERT INTO phone_call_records (member_id, data_mode, call_date, reached, created_at)"
                   " SELECT member_id, data_mode, ?, 1, ? FROM members WHERE member_id = 'M0'", (now, now))
        # Two imports with statistics by job, for the chart; a custom field for the member card.
        for year, month, total, by_job in ((2024, 1, 200, (("Schlosser", 120), ("Pflegerin", 80))),
                                           (2024, 7, 300, (("Schlosser", 200), ("Pflegerin", 100)))):
            day = int(time.mktime((year, month, 15, 0, 0, 0, 0, 0, -1)))
            db.execute("INSERT INTO import_records (import_type, file_name, og_name, import_date, record_count,"
                       " status, data_mode) VALUES ('stammdaten', ?, 'OG Nord', ?, ?, 'success', 'og')",
                       ("%d%02d15_OG Nord_all.csv" % (year, month), day, total))
            db.executemany("INSERT INTO member_stat_snapshots (import_date, data_mode, dimension, bucket, member_count)"
                           " VALUES (?, 'og', 'activity', ?, ?)", [(day, job, n) for job, n in by_job])
        db.execute("INSERT INTO custom_field_definitions (field_name, field_type, mode, sort_order, is_visible,"
                   " created_at, updated_at) VALUES (?, 'text', 'both', 0, 1, ?, ?)", (CUSTOM_FIELD, now, now))


# ---------------------------------------------------------------------------------------------
# The clients.

def atspi():
    import pyatspi  # noqa: the module needs the bus set up by the parent
    return pyatspi


def find_app(pyatspi, deadline, alive=lambda what: None):
    while time.monotonic() < deadline:
        alive("(starting)")
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            try:
                app = desktop.getChildAtIndex(i)
                if app is not None and app.name == APP_NAME:
                    return app
            except Exception:
                pass
        time.sleep(0.2)
    raise Failure("the program did not show up on the accessibility bus")


def walk_forever(showing_only):
    """The reading client: visits every node again and again until it is stopped."""
    pyatspi = atspi()
    from gi.repository import Atspi
    app = find_app(pyatspi, time.monotonic() + (150 if os.environ.get("VELUN_SLOW_START") else 30))
    try:
        # Every read goes to the program, as with a fresh screen reader cache.
        Atspi.Accessible.set_cache_mask(app, Atspi.Cache.NONE)
    except Exception:
        pass
    walks = nodes = 0
    stop = []
    signal.signal(signal.SIGTERM, lambda *_: stop.append(1))

    def visit(node, depth):
        nonlocal nodes
        if stop or node is None or depth > 60:
            return
        try:
            node.name
            node.getRoleName()
            states = node.getState()
            if showing_only and depth > 1 and not states.contains(pyatspi.STATE_SHOWING):
                return
            try:
                action = node.queryAction()
                for a in range(action.nActions):
                    action.getName(a)
            except NotImplementedError:
                pass
            count = node.childCount
        except Exception:
            return
        nodes += 1
        for i in range(min(count, 400)):
            try:
                child = node.getChildAtIndex(i)
            except Exception:
                continue
            visit(child, depth + 1)

    while not stop:
        visit(app, 0)
        walks += 1
    print("read the tree %d times (%d nodes in all)" % (walks, nodes), flush=True)


# What a screen reader listens to. Qt's bridge sends an event only to clients that asked for it.
LISTENED = ["object:state-changed:showing", "object:state-changed:focused",
            "object:property-change:accessible-name", "object:property-change:accessible-description"]


def listen():
    """The screen reader's ear, in a process of its own: pyatspi's main loop with AT-SPI's cache
    kept as a screen reader keeps it. It prints each event with what the cache then tells of the
    node (and of its parent, for a focus), as the reader would speak it."""
    pyatspi = atspi()

    def heard(event):
        try:
            source = event.source
            record = [time.monotonic(), event.type, event.detail1, source.getRoleName(), source.name,
                      source.description]
        except Exception:
            return
        if event.type.startswith("object:state-changed:focused"):
            try:
                parent = source.parent
                record += [parent.getRoleName(), parent.getState().contains(pyatspi.STATE_SHOWING)]
            except Exception:
                record += ["", False]
        print(json.dumps(record, ensure_ascii=False), flush=True)

    pyatspi.Registry.registerEventListener(heard, *LISTENED)
    print(json.dumps([time.monotonic(), "ready", 0, "", "", ""]), flush=True)
    pyatspi.Registry.start()


class Stream:
    """What comes in while the program runs (events heard, lines spoken), read as it comes and
    counted from the start. A subclass's pump() adds what is new to `events`."""

    failure = Failure
    quiet = 0.3
    settle_timeout = 10.0
    wait_timeout = 10.0
    catching_up = "(the listener catching up)"

    def __init__(self, alive):
        self.alive = alive
        self.events = []

    def pump(self):
        raise NotImplementedError

    def nothing(self, what, timeout, items):
        """The failure's text when no item passed the test in time."""
        raise NotImplementedError

    def mark(self):
        self.pump()
        return len(self.events)

    def since(self, start):
        self.pump()
        return self.events[start:]

    def settle(self, quiet=None, timeout=None):
        """Where nothing new came for `quiet` seconds: what comes later follows what was done
        before."""
        quiet = self.quiet if quiet is None else quiet
        deadline = time.monotonic() + (self.settle_timeout if timeout is None else timeout)
        count, since = -1, time.monotonic()
        while time.monotonic() < deadline:
            now = self.mark()
            if now != count:
                count, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                break
            self.alive(self.catching_up)
            time.sleep(0.05)
        return self.mark()

    def wait(self, start, test, what, timeout=None):
        """The first item since `start` that passes `test`; fails after `timeout`."""
        timeout = self.wait_timeout if timeout is None else timeout
        deadline = time.monotonic() + timeout
        while True:
            for item in self.since(start):
                if test(item):
                    return item
            self.alive(what)
            if time.monotonic() > deadline:
                raise self.failure(self.nothing(what, timeout, self.since(start)))
            time.sleep(0.05)


class Heard(Stream):
    """What the listening process heard, read as it comes: (time, type, detail, role, name,
    description[, parent's role, parent showing]), counted from the start."""

    def __init__(self, env, alive):
        super().__init__(alive)
        self.proc = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--listen"],
                                     env=dict(env, PYTHONWARNINGS="ignore"), stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL)
        self.rest = b""
        self.wait(0, lambda e: e[1] == "ready", "(the listener starting)", timeout=30)

    def pump(self):
        fd = self.proc.stdout.fileno()
        while select.select([fd], [], [], 0)[0]:
            chunk = os.read(fd, 1 << 16)
            if not chunk:
                raise Failure("the listening client ended")
            lines = (self.rest + chunk).split(b"\n")
            self.rest = lines.pop()
            self.events += [json.loads(line) for line in lines if line.strip()]

    def nothing(self, what, timeout, items):
        return "the listener heard no %s within %.0f s; it heard: %s" % (what, timeout, [e[1:6] for e in items][-8:])

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def heard_as(event):
    return "%s %d from %s %r (description %r)" % (event[1], event[2], event[3], event[4], event[5])


class Keyboard:
    """Keys as the user types them (XTest). The test's display has no window manager: the window
    a closed dialog leaves behind is given the input focus as a window manager would give it."""

    DOWN, UP, RETURN, SPACE, ALT = 0xff54, 0xff52, 0xff0d, 0x20, 0xffe9

    def __init__(self, display):
        import ctypes
        import ctypes.util
        self.ctypes = ctypes
        self.x = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.xtest = ctypes.CDLL(ctypes.util.find_library("Xtst"))
        x = self.x
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
        x.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XFree.argtypes = [ctypes.c_void_p]
        self.xtest.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

        class Attributes(ctypes.Structure):
            _fields_ = [(n, t) for n, t in (
                ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p))]
        self.Attributes = Attributes
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(Attributes)]
        # A window that goes away under a request is no reason to end the run.
        self.on_error = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda display, error: 0)
        x.XSetErrorHandler(self.on_error)
        self.display = x.XOpenDisplay(display.encode())
        if not self.display:
            raise Failure("no connection to the display %s for the keyboard" % display)

    def focus_window(self, title):
        ctypes, x = self.ctypes, self.x
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        x.XQueryTree(self.display, x.XDefaultRootWindow(self.display), ctypes.byref(root), ctypes.byref(parent),
                     ctypes.byref(children), ctypes.byref(count))
        windows = [children[i] for i in range(count.value)]
        if children:
            x.XFree(children)
        for window in reversed(windows):
            name, attributes = ctypes.c_char_p(), self.Attributes()
            viewable = x.XGetWindowAttributes(self.display, window, ctypes.byref(attributes)) \
                and attributes.map_state == 2
            if viewable and x.XFetchName(self.display, window, ctypes.byref(name)) and name.value \
                    and name.value.decode(errors="replace") == title:
                x.XSetInputFocus(self.display, window, 1, 0)  # RevertToParent, CurrentTime
                x.XSync(self.display, 0)
                return
        raise Failure("no window %r to type into" % title)

    def press(self, keysym, modifiers=()):
        codes = [self.x.XKeysymToKeycode(self.display, m) for m in modifiers]
        key = self.x.XKeysymToKeycode(self.display, keysym)
        for c in codes:
            self.xtest.XTestFakeKeyEvent(self.display, c, 1, 0)
        self.xtest.XTestFakeKeyEvent(self.display, key, 1, 0)
        self.xtest.XTestFakeKeyEvent(self.display, key, 0, 0)
        for c in reversed(codes):
            self.xtest.XTestFakeKeyEvent(self.display, c, 0, 0)
        self.x.XSync(self.display, 0)


class Presser:
    """The client that moves between screens through accessible actions."""

    def __init__(self, program_alive):
        self.pyatspi = atspi()
        self.alive = program_alive
        self.app = find_app(self.pyatspi, time.monotonic() + (150 if os.environ.get("VELUN_SLOW_START") else 30),
                            program_alive)
        try:
            from gi.repository import Atspi
            Atspi.Accessible.set_cache_mask(self.app, Atspi.Cache.NONE)
            # A loaded machine (two clients reading the whole tree) is slower to answer than
            # the library's 0.8 s allow; a press that waits for a dialog to close still fails.
            Atspi.set_timeout(10000, 15000)
        except Exception:
            pass

    def search(self, root, name, role, max_depth):
        """The first showing node below `root` (breadth first) with that name and role."""
        return find_showing(self.pyatspi, root, lambda n: n.name == name and (role is None or n.getRole() == role), max_depth)

    def tile(self, label, max_depth=30):
        """The showing home tile of that label; a tile that shows a count reads it after a comma."""
        return find_showing(self.pyatspi, self.home, lambda n: (n.name == label or n.name.startswith(label + ", "))
                            and n.getRole() == self.pyatspi.ROLE_PUSH_BUTTON, max_depth)

    def wait_for(self, root, name, what, max_depth=8, timeout=10.0, role="button", find=None):
        role = self.pyatspi.ROLE_PUSH_BUTTON if role == "button" else role
        deadline = time.monotonic() + timeout
        while True:
            self.alive(what)
            found = find() if find else self.search(root, name, role, max_depth)
            if found is not None:
                return found
            if time.monotonic() > deadline:
                raise Failure("no showing %r within %.0f s %s" % (name, timeout, what))
            time.sleep(0.05)

    def wait_for_screens(self, count, what, timeout=10.0):
        deadline = time.monotonic() + timeout
        while True:
            self.alive(what)
            try:
                if self.navigator.childCount == count:
                    return
            except Exception:
                pass
            if time.monotonic() > deadline:
                raise Failure("the screen stack did not reach %d screens within %.0f s %s" % (count, timeout, what))
            time.sleep(0.05)

    def press(self, node, what):
        self.alive(what)
        try:
            action = node.queryAction()
            names = [action.getName(i) for i in range(action.nActions)]
            index = names.index("Press") if "Press" in names else 0
            if not action.doAction(index):
                raise Failure("the accessible action of %s reported failure" % what)
        except Failure:
            raise
        except Exception as e:
            # A program that dies under the call ends the call first: give it a moment.
            for _ in range(20):
                self.alive(what)
                time.sleep(0.1)
            raise Failure("the accessible action of %s failed: %s" % (what, e))
        self.alive(what)

    def open_and_back(self, open_node, label):
        what = "(opening %s)" % label
        if os.environ.get("VELUN_VERBOSE"):
            log("%.1f s: %s" % (time.monotonic() - START, label))
        self.press(open_node, label)
        self.wait_for_screens(2, what)
        screen = self.navigator.getChildAtIndex(1)
        back = self.wait_for(screen, "Zurück", what, max_depth=5)
        # A moment on the new screen, for the reading client to meet it.
        time.sleep(0.1)
        self.press(back, "Zurück on " + label)
        self.wait_for_screens(1, "(back from %s)" % label)

    def open_menu(self, what):
        self.press(self.menu_button, "Menü öffnen " + what)
        # The menu lies on a scrim, the home screen's last child, beside its closing button.
        deadline = time.monotonic() + 10
        while True:
            self.alive(what)
            try:
                scrim = self.home.getChildAtIndex(self.home.childCount - 1)
                if self.search(scrim, "Menü schließen", self.pyatspi.ROLE_PUSH_BUTTON, 1) is not None:
                    return scrim
            except Exception:
                pass
            if time.monotonic() > deadline:
                raise Failure("the side menu did not open within 10 s %s" % what)
            time.sleep(0.05)

    def menu_entries(self):
        scrim = self.open_menu("(to list its entries)")
        entries = []
        stack = [scrim]
        while stack:
            node = stack.pop()
            try:
                if (node.getRole() == self.pyatspi.ROLE_PUSH_BUTTON and node.name
                        and node.name not in MENU_CONTROLS):
                    entries.append(node.name)
                stack.extend(node.getChildAtIndex(i) for i in reversed(range(min(node.childCount, 400))))
            except Exception:
                pass
        self.press(self.wait_for(scrim, "Menü schließen", "(side menu)", max_depth=2), "Menü schließen")
        return entries

    def run(self, rounds, menu_limit):
        tiles = {}
        deadline = time.monotonic() + 30
        while True:
            self.alive("(starting)")
            self.menu_button = self.search(self.app, "Menü öffnen", self.pyatspi.ROLE_PUSH_BUTTON, 30)
            if self.menu_button is not None:
                break
            if time.monotonic() > deadline:
                raise Failure("the home screen did not show within 30 s")
            time.sleep(0.1)
        # The screen stack: the outermost panel above the home screen's menu button.
        self.navigator = self.home = None
        node = self.menu_button
        while node is not None and node != self.app:
            parent = node.parent
            if parent is not None and parent.getRole() in (self.pyatspi.ROLE_PANEL, self.pyatspi.ROLE_LAYERED_PANE):
                self.navigator, self.home = parent, node
            node = parent
        if self.navigator is None:
            raise Failure("no screen stack above the home screen")
        for name in HOME_TILES:
            tiles[name] = self.wait_for(self.home, name, "(home screen)", timeout=20, find=lambda: self.tile(name))
        self.tiles = tiles
        entries = self.menu_entries()
        if not entries:
            raise Failure("the side menu offers no entries")
        if menu_limit:
            entries = entries[:menu_limit]
        opened = 0
        for round_ in range(rounds):
            for name in HOME_TILES:
                self.open_and_back(tiles[name], "the tile " + name)
                opened += 1
            for name in entries:
                scrim = self.open_menu("(round %d)" % (round_ + 1))
                entry = self.wait_for(scrim, name, "(side menu, round %d)" % (round_ + 1), max_depth=8)
                self.open_and_back(entry, "the menu entry " + name)
                opened += 1
        return opened, entries


# ---------------------------------------------------------------------------------------------
# What a screen reader user must be able to do and to know, read back over the bus.

class Events:
    """Events the program sends, as a screen reader's listener receives them."""

    def __init__(self, kinds):
        from gi.repository import Atspi, GLib
        self.context = GLib.MainContext.default()
        self.seen = []

        def heard(event):
            try:
                source = event.source
                self.seen.append((event.type, event.detail1, source.getRoleName(), source.name))
            except Exception:
                self.seen.append((event.type, event.detail1, None, None))

        self.listener = Atspi.EventListener.new(heard)
        for kind in kinds:
            self.listener.register(kind)

    def pump(self):
        while self.context.pending():
            self.context.iteration(False)

    def wait(self, test, what, alive, timeout=10.0):
        deadline = time.monotonic() + timeout
        while True:
            self.pump()
            found = [e for e in self.seen if test(e)]
            if found:
                return found[0]
            alive(what)
            if time.monotonic() > deadline:
                raise Failure("no event %s within %.0f s; heard: %s" % (what, timeout, self.seen[-12:]))
            time.sleep(0.05)


class Checks:
    """Points a screen reader user relies on, each through the user's own means: accessible
    actions and what the tree and its events tell."""

    def __init__(self, presser, wait, heard, keyboard, work):
        self.p = presser
        self.wait = wait
        self.heard = heard
        self.keys = keyboard
        self.work = work
        self.pyatspi = presser.pyatspi
        self.events = Events(["object:text-changed", "object:selection-changed"])
        self.told = []

    def tell(self, point, text):
        self.told.append("%s: %s" % (point, text))
        log("%s: %s" % (point, text))

    def find(self, root, test, max_depth=40):
        """The first showing node below `root` (breadth first) that passes `test`."""
        return find_showing(self.pyatspi, root, test, max_depth)

    def wait_find(self, root, test, what, timeout=None):
        timeout = timeout or self.wait
        deadline = time.monotonic() + timeout
        while True:
            self.p.alive(what)
            found = self.find(root, test)
            if found is not None:
                return found
            if time.monotonic() > deadline:
                raise Failure("nothing showing %s within %.0f s" % (what, timeout))
            time.sleep(0.05)

    def role_named(self, role, name=None, starts=None):
        def test(node):
            if node.getRole() != role:
                return False
            if name is not None:
                return node.name == name
            return node.name.startswith(starts)
        return test

    def act(self, node, action, what):
        self.p.alive(what)
        try:
            actions = node.queryAction()
            names = [actions.getName(i) for i in range(actions.nActions)]
        except NotImplementedError:
            raise Failure("%s has no actions" % what)
        if action not in names:
            raise Failure("%s offers no %r action (it offers %s)" % (what, action, names))
        started = time.monotonic()
        try:
            done = actions.doAction(names.index(action))
        except Exception as e:
            raise Failure("the %r action of %s failed after %.1f s: %s" % (action, what, time.monotonic() - started, e))
        if not done:
            raise Failure("the %r action of %s reported failure" % (action, what))
        return time.monotonic() - started

    def button(self, root, name, what, timeout=None):
        return self.wait_find(root, self.role_named(self.pyatspi.ROLE_PUSH_BUTTON, name), what + " (" + name + ")",
                              timeout)

    def close_dialogs(self, count):
        """Leaves `count` dialogs through their closing buttons, topmost first."""
        for _ in range(count):
            frames = [self.p.app.getChildAtIndex(i) for i in range(self.p.app.childCount)]
            top = [f for f in frames if f is not None and f.getRole() == self.pyatspi.ROLE_DIALOG
                   and f.getState().contains(self.pyatspi.STATE_SHOWING)]
            if not top:
                return
            closing = None
            for name in ("Cancel", "Abbrechen", "Schließen", "Close"):
                closing = self.find(top[-1], self.role_named(self.pyatspi.ROLE_PUSH_BUTTON, name))
                if closing is not None:
                    break
            if closing is None:
                raise Failure("the dialog %r offers no button to close it" % top[-1].name)
            self.p.press(closing, "closing " + top[-1].name)
            deadline = time.monotonic() + 10
            while top[-1].getState().contains(self.pyatspi.STATE_SHOWING):
                self.p.alive("(closing %s)" % top[-1].name)
                if time.monotonic() > deadline:
                    raise Failure("the dialog %r did not close" % top[-1].name)
                time.sleep(0.05)

    def open_screen(self, tile):
        # The home screen builds its tiles anew when the settings change.
        node = self.p.tile(tile) or self.p.tiles[tile]
        self.p.press(node, "the tile " + tile)
        self.p.wait_for_screens(2, "(opening %s)" % tile)
        return self.p.navigator.getChildAtIndex(1)

    def open_from_menu(self, entry, screens=2):
        scrim = self.p.open_menu("(for %s)" % entry)
        self.p.press(self.p.wait_for(scrim, entry, "(side menu)", max_depth=8), entry)
        self.p.wait_for_screens(screens, "(opening %s)" % entry)
        return self.p.navigator.getChildAtIndex(screens - 1)

    def back(self, screen, what):
        self.p.press(self.p.wait_for(screen, "Zurück", what, max_depth=5), "Zurück from " + what)
        self.p.wait_for_screens(1, "(back from %s)" % what)

    def back_home(self, what):
        """Leaves every screen above the home screen through its "Zurück"."""
        while self.p.navigator.childCount > 1:
            count = self.p.navigator.childCount
            top = self.p.navigator.getChildAtIndex(count - 1)
            self.p.press(self.p.wait_for(top, "Zurück", what, max_depth=5), "Zurück from " + what)
            self.p.wait_for_screens(count - 1, "(back from %s)" % what)

    def press_closing(self, node, what):
        """Presses a button whose dialog closes under the call (the answer may not come back) and
        waits until it is gone: the window behind takes no action while it is open."""
        pyatspi = self.pyatspi
        dialog = node.parent
        while dialog is not None and dialog.getRole() != pyatspi.ROLE_DIALOG:
            dialog = dialog.parent
        try:
            self.p.press(node, what)
        except Failure:
            self.p.alive(what)
        deadline = time.monotonic() + self.wait
        while dialog is not None:
            self.p.alive("(closing %s)" % what)
            try:
                if not dialog.getState().contains(pyatspi.STATE_SHOWING):
                    break
            except Exception:
                break
            if time.monotonic() > deadline:
                raise Failure("the dialog closed by %s did not go" % what)
            time.sleep(0.05)

    def choose_file(self, path):
        """Types the path into the open file dialog and opens it, as the user does."""
        pyatspi = self.pyatspi
        field = self.wait_find(self.p.app, lambda n: n.getRole() == pyatspi.ROLE_TEXT and n.name == "Dateiname:",
                               "(the file dialog's name field)")
        field.queryEditableText().setTextContents(path)
        dialog = field.parent
        while dialog is not None and dialog.getRole() != pyatspi.ROLE_DIALOG:
            dialog = dialog.parent
        self.press_closing(self.button(dialog, "Öffnen", "(the file dialog)"), "Öffnen")
        deadline = time.monotonic() + self.wait
        while dialog.getState().contains(pyatspi.STATE_SHOWING):
            self.p.alive("(the file dialog closing)")
            if time.monotonic() > deadline:
                raise Failure("the file dialog did not take %s" % path)
            time.sleep(0.05)

    def activate(self, title):
        """Gives `title` the keyboard, as a window manager does, once its window is active."""
        pyatspi = self.pyatspi
        self.keys.focus_window(title)
        deadline = time.monotonic() + self.wait
        while True:
            frames = [self.p.app.getChildAtIndex(i) for i in range(self.p.app.childCount)]
            if any(f is not None and f.name == title and f.getState().contains(pyatspi.STATE_ACTIVE) for f in frames):
                return
            self.p.alive("(activating %s)" % title)
            if time.monotonic() > deadline:
                raise Failure("the window %r did not become active" % title)
            time.sleep(0.05)

    def focused_list_items(self, start):
        """List items the listener heard take the focus since `start` (while every list is
        closed: hidden ones)."""
        return [e[4] for e in self.heard.since(start)
                if e[1] == "object:state-changed:focused" and e[2] == 1 and e[3] == "list item"]

    def picked_day(self):
        """A day toggled on in the calendar through the cell's action is the day taken by OK."""
        pyatspi = self.pyatspi
        self.p.press(self.p.wait_for(self.p.home, "Geburtstage im Zeitraum", "(home)", max_depth=30),
                     "Geburtstage im Zeitraum")
        self.p.press(self.button(self.p.app, "Zeitraum wählen", "(birthday overview)"), "Zeitraum wählen")
        for label in ("Von", "Bis"):
            field = self.wait_find(self.p.app, self.role_named(pyatspi.ROLE_PUSH_BUTTON, starts=label + ": "),
                                   "(the %s field)" % label)
            before = field.name
            day, month, year = before[len(label) + 2:].split(".")
            wanted = "14" if day == "15" else "15"
            self.p.press(field, before)
            calendar = self.wait_find(self.p.app, lambda n: n.getRole() == pyatspi.ROLE_TABLE and n.name.startswith("Kalender, "),
                                      "(the date picker)")
            # A day is named by its whole date: "Montag, 14. Dezember 2026".
            cell = self.wait_find(calendar, lambda n: n.getRole() == pyatspi.ROLE_TABLE_CELL
                                  and n.name.split(", ")[1:2] == ["%s. %s" % (wanted, calendar.name.split(", ")[1])],
                                  "(the day %s)" % wanted)
            self.act(cell, "Toggle", "the day cell %s" % wanted)
            selected = cell.getState().contains(pyatspi.STATE_SELECTED)
            self.p.press(self.button(self.p.app, "OK", "(the date picker)"), "OK")
            expected = "%s: %s.%s.%s" % (label, wanted, month, year)
            deadline = time.monotonic() + 5
            while True:
                field = self.find(self.p.app, self.role_named(pyatspi.ROLE_PUSH_BUTTON, starts=label + ": "))
                if field is not None and field.name == expected:
                    break
                self.p.alive("(after OK)")
                if time.monotonic() > deadline:
                    raise Failure("the day %s picked through its cell's action was dropped: the field reads %r "
                                  "(the cell said selected: %s)" % (wanted, field.name if field else None, selected))
                time.sleep(0.05)
            self.tell("1", "%r, Toggle on the cell %r (selected: %s), OK: the field reads %r"
                      % (before, wanted, selected, field.name))
        self.close_dialogs(2)

    def dropdown(self):
        """The evaluation box tells its field as name and its choice as text and as the selected
        item of its list, and tells a change."""
        pyatspi = self.pyatspi
        screen = self.open_screen("Statistik")
        box = self.wait_find(screen, self.role_named(pyatspi.ROLE_COMBO_BOX, "Auswertung"), "(the box Auswertung)")

        def choice():
            try:
                text = box.queryText()
                shown = text.getText(0, -1)
            except NotImplementedError:
                shown = None
            selected = []
            for i in range(box.childCount):
                listing = box.getChildAtIndex(i)
                if listing is None or listing.getRole() != pyatspi.ROLE_LIST:
                    continue
                for j in range(min(listing.childCount, 400)):
                    item = listing.getChildAtIndex(j)
                    if item is not None and item.getState().contains(pyatspi.STATE_SELECTED):
                        selected.append(item.name)
            return shown, selected

        first = choice()
        if first != ("Gesamt", ["Gesamt"]):
            raise Failure("the box Auswertung tells (text, selected items) %r, not the choice 'Gesamt'" % (first,))
        listing = [box.getChildAtIndex(i) for i in range(box.childCount)]
        listing = [n for n in listing if n is not None and n.getRole() == pyatspi.ROLE_LIST][0]
        entry = None
        for j in range(listing.childCount):
            item = listing.getChildAtIndex(j)
            if item is not None and item.name == "Berufsgruppe":
                entry = item
        if entry is None:
            raise Failure("the list of the box Auswertung has no entry Berufsgruppe")
        chart = self.wait_find(screen, lambda n: n.getRole() == pyatspi.ROLE_CHART, "(the chart)")
        self.heard.wait(0, lambda e: e[3] == "chart" and "Gesamt: von 200" in e[5], "chart telling the total")
        self.events.pump()
        self.events.seen.clear()
        t0 = self.heard.settle()
        self.act(entry, "Toggle", "the entry Berufsgruppe")
        self.events.wait(lambda e: e[0].startswith("object:text-changed:insert") and e[2] == "combo box"
                         and e[3] == "Auswertung", "text-changed on the box Auswertung", self.p.alive)
        deadline = time.monotonic() + 5
        while choice() != ("Berufsgruppe", ["Berufsgruppe"]):
            self.p.alive("(after choosing Berufsgruppe)")
            if time.monotonic() > deadline:
                raise Failure("the box Auswertung tells %r after choosing Berufsgruppe" % (choice(),))
            time.sleep(0.05)
        self.tell("2", "combo box %r: text and selected item %r, then after Toggle on the list item: %r; events %s"
                  % (box.name, first, choice(), sorted({e[0] for e in self.events.seen if e[3] == "Auswertung"})))
        # The chart comes back with the new breakdown: what the listener holds of it is the new one.
        shown = self.heard.wait(t0, lambda e: e[1] == "object:state-changed:showing" and e[2] == 1 and e[3] == "chart",
                                "showing of the chart after the new Auswertung")
        if "Schlosser: von 120" not in shown[5] or "Gesamt" in shown[5]:
            raise Failure("after Berufsgruppe the listener holds the chart as %r (the tree: %r)"
                          % (shown[5], chart.description))
        self.heard.settle()
        hidden = self.focused_list_items(t0)
        if hidden:
            raise Failure("choosing Berufsgruppe moved the focus to hidden list items %s" % hidden)
        self.tell("7", "after Berufsgruppe: %s; no hidden item focused" % heard_as(shown))
        self.back(screen, "Statistik")

    def phone_row(self):
        """A phone-list row reads like its card; the search field has a name."""
        pyatspi = self.pyatspi
        screen = self.open_screen("Telefonliste")
        row = self.wait_find(screen, lambda n: n.getRole() == pyatspi.ROLE_LIST_ITEM
                             and n.name.startswith("Nachname 0, Vorname 0"), "(the first phone-list row)")
        for part in ("0170 0", "erreicht", "Unterlagen"):
            if ", " + part not in row.name:
                raise Failure("the phone-list row reads %r, without %r" % (row.name, part))
        if ", Keine Unterlagen" in row.name or ", nicht erreicht" in row.name:
            raise Failure("the phone-list row of a reached member with documents reads %r" % row.name)
        self.tell("5", "list item %r" % row.name)
        self.p.press(self.button(screen, "Filter", "(phone list)"), "Filter")
        search = self.wait_find(screen, lambda n: n.getRole() in (pyatspi.ROLE_ENTRY, pyatspi.ROLE_TEXT)
                                and n.name == "Name suchen",
                                "(the search field named Name suchen)")
        self.tell("3", "%s %r, description %r" % (search.getRoleName(), search.name, search.description))
        self.back(screen, "Telefonliste")

    def message(self):
        """Messages show as a notification named by their text; a second message in the same window is
        heard with its own text, not the first one's."""
        pyatspi = self.pyatspi
        first, second = "Benachrichtigungs-Berechtigung wurde verweigert", "Einstellungen gespeichert"
        screen = self.open_from_menu("Einstellungen")
        section = self.wait_find(screen, self.role_named(pyatspi.ROLE_PUSH_BUTTON, starts="Geburtstags-Benachrichtigungen"),
                                 "(the birthday notification section)")
        self.p.press(section, section.name)
        switch = self.wait_find(screen, self.role_named(pyatspi.ROLE_CHECK_BOX, "Ortsgruppe (OG) aktivieren"),
                                "(the birthday switch)")
        t0 = self.heard.settle()
        self.act(switch, "Toggle", "the switch " + switch.name)
        showing = lambda e: e[1] == "object:state-changed:showing" and e[2] == 1 and e[3] == "notification"
        # A listener that keeps asking looks like a screen reader working through a backlog, for
        # which a message waits up to 30 s.
        one = self.heard.wait(t0, showing, "showing of a notification", timeout=40)
        # Saving needs the group's name, typed into its field.
        personal = self.wait_find(screen, self.role_named(pyatspi.ROLE_PUSH_BUTTON, starts="Persönliche Daten"),
                                  "(the section Persönliche Daten)")
        self.p.press(personal, personal.name)
        name = self.wait_find(screen, lambda n: n.getRole() == pyatspi.ROLE_TEXT and n.name == "Ortsgruppen-Name",
                              "(the field Ortsgruppen-Name)")
        name.queryEditableText().setTextContents("OG Nord")
        t1 = self.heard.settle()
        self.p.press(self.button(screen, "Speichern", "(settings)"), "Speichern")
        # The second shows once the first has had its time.
        two = self.heard.wait(t1, showing, "showing of a second notification", timeout=40)
        if (one[4], two[4]) != (first, second):
            raise Failure("two messages in one window were heard as %r and %r, not %r and %r"
                          % (one[4], two[4], first, second))
        self.tell("6", "%s, then %s" % (heard_as(one), heard_as(two)))
        self.back(screen, "Einstellungen")

    def file_dialog(self):
        """An action that opens a file dialog answers at once."""
        pyatspi = self.pyatspi
        scrim = self.p.open_menu("(for Anträge prüfen)")
        self.p.press(self.p.wait_for(scrim, "Anträge prüfen", "(side menu)", max_depth=8), "Anträge prüfen")
        self.p.wait_for_screens(2, "(opening Anträge prüfen)")
        screen = self.p.navigator.getChildAtIndex(1)
        button = self.button(screen, "Importieren", "(Anträge prüfen)")
        took = self.act(button, "Press", "Importieren")
        if took > 2:
            raise Failure("the action of Importieren answered after %.1f s" % took)
        dialog = self.wait_find(self.p.app, lambda n: n.getRole() == pyatspi.ROLE_DIALOG, "(the file dialog)")
        self.tell("4", "Press on %r answered after %.2f s; then showing: dialog %r" % (button.name, took, dialog.name))
        self.close_dialogs(1)
        self.back(screen, "Anträge prüfen")

    def column_mapping(self):
        """A keyboard choice in one box of "Spalten zuordnen" refills the other boxes and leaves
        the focus where it is: no hidden list item is heard taking it."""
        pyatspi = self.pyatspi
        path = os.path.join(self.work, "20240115_OG Nord_all.csv")
        with open(path, "w", encoding="utf-8") as f:
            f.write("Nr;Nachname;Vorname\n1;Neuname;Anna\n")
        screen = self.open_from_menu("Datenverwaltung")
        self.p.press(self.wait_find(screen, self.role_named(pyatspi.ROLE_PUSH_BUTTON, starts="CSV Import — Stammdaten"),
                                    "(CSV Import — Stammdaten)"), "CSV Import — Stammdaten")
        self.p.wait_for_screens(3, "(opening the import)")
        self.p.press(self.button(self.p.navigator.getChildAtIndex(2), "CSV-Datei auswählen", "(import)"),
                     "CSV-Datei auswählen")
        self.choose_file(path)
        dialog = self.wait_find(self.p.app, lambda n: n.getRole() == pyatspi.ROLE_DIALOG and n.name == "Spalten zuordnen",
                                "(the dialog Spalten zuordnen)")
        box = self.wait_find(dialog, self.role_named(pyatspi.ROLE_COMBO_BOX, "Mitglieds-ID"), "(the box Mitglieds-ID)")
        self.activate("Spalten zuordnen")
        if not box.getState().contains(pyatspi.STATE_FOCUSED):
            box.queryComponent().grabFocus()
        t0 = self.heard.settle()
        self.keys.press(Keyboard.DOWN)
        deadline = time.monotonic() + self.wait
        while box.queryText().getText(0, -1) != "Nr":
            self.p.alive("(choosing Nr)")
            if time.monotonic() > deadline:
                raise Failure("Down on the box Mitglieds-ID chose %r, not Nr" % box.queryText().getText(0, -1))
            time.sleep(0.05)
        focused = []
        stack = [dialog]
        while stack:
            node = stack.pop()
            for i in range(min(node.childCount, 400)):
                child = node.getChildAtIndex(i)
                if child is None:
                    continue
                if child.getState().contains(pyatspi.STATE_FOCUSED):
                    focused.append("%s %r" % (child.getRoleName(), child.name))
                stack.append(child)
        # What the refilled boxes said, also when read.
        self.heard.settle()
        hidden = self.focused_list_items(t0)
        if hidden or focused != ["combo box 'Mitglieds-ID'"]:
            raise Failure("after Down chose Nr, the listener heard %d hidden list items take the focus (%s, the last "
                          "%r) and the tree has %d nodes focused (%s ...)"
                          % (len(hidden), hidden[:3], hidden[-1] if hidden else None, len(focused), focused[:3]))
        self.tell("8", "Down on combo box %r (description %r): text %r, focused in the tree: %s, hidden items "
                  "heard focused: none" % (box.name, box.description, box.queryText().getText(0, -1), focused))
        self.press_closing(self.button(dialog, "Abbrechen", "(Spalten zuordnen)"), "Abbrechen")
        self.back_home("the import")

    def call_list(self):
        """A delegate's opened call list is named, its rows read like the phone list's, and Return
        on a row opens its sheet, named, with "Erreicht" and "Nicht erreicht"."""
        pyatspi = self.pyatspi
        path = os.path.join(self.work, "anrufliste_vada.json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump({"version": 1, "exportDate": "2024-03-01T10:00:00.000", "exportedBy": "OG Nord",
                       "delegate": {"name": "Vada", "color": None}, "fields": ["name", "mobile", "landline", "ogName"],
                       "members": [{"memberId": "9001", "lastName": "Neuname", "firstName": "Anna",
                                    "mobile": "0171 2000", "landline": None, "ogName": None},
                                   {"memberId": "9002", "lastName": "Altname", "firstName": "Bert",
                                    "mobile": None, "landline": "030 1234", "ogName": "OG Süd"}]}, f)
        screen = self.open_from_menu("Datenverwaltung")
        self.p.press(self.wait_find(screen, self.role_named(pyatspi.ROLE_PUSH_BUTTON, starts="Nur Telefonliste importieren"),
                                    "(Nur Telefonliste importieren)"), "Nur Telefonliste importieren")
        self.p.wait_for_screens(3, "(opening Delegation importieren)")
        top = self.p.navigator.getChildAtIndex(2)
        self.p.press(self.button(top, "Datei öffnen", "(Delegation importieren)"), "Datei öffnen")
        self.choose_file(path)
        listing = self.wait_find(top, lambda n: n.getRole() == pyatspi.ROLE_LIST and n.name == "Anrufliste",
                                 "(the call list named Anrufliste)")
        rows = [listing.getChildAtIndex(i).name for i in range(listing.childCount)]
        if rows != ["Neuname, Anna, 0171 2000, nicht angerufen", "Altname, Bert, 030 1234, OG: OG Süd, nicht angerufen"]:
            raise Failure("the call list's rows read %r" % rows)
        self.activate(APP_NAME)
        listing.queryComponent().grabFocus()
        t0 = self.heard.settle()
        self.keys.press(Keyboard.RETURN)
        sheet = self.heard.wait(t0, lambda e: e[1] == "object:state-changed:showing" and e[2] == 1 and e[3] == "dialog",
                                "sheet opened by Return")
        dialog = self.wait_find(self.p.app, lambda n: n.getRole() == pyatspi.ROLE_DIALOG and n.name == sheet[4],
                                "(the sheet)")
        reached = self.button(dialog, "Erreicht", "(the sheet)")
        self.button(dialog, "Nicht erreicht", "(the sheet)")
        if sheet[4] != "Neuname, Anna":
            raise Failure("Return on the first row opened %s" % heard_as(sheet))
        t1 = self.heard.settle()
        self.press_closing(reached, "Erreicht")
        marked = self.heard.wait(t1, lambda e: e[1] == "object:property-change:accessible-name" and e[3] == "list item",
                                 "new name of the marked row")
        if marked[4] != "Neuname, Anna, 0171 2000, erreicht":
            raise Failure("after Erreicht the listener holds the row as %r" % marked[4])
        self.tell("9", "list %r with rows %s; Return: %s with Erreicht and Nicht erreicht; after Erreicht: %s"
                  % (listing.name, rows, heard_as(sheet), heard_as(marked)))
        self.back_home("Delegation importieren")

    def custom_field(self):
        """The edit button of a custom field says which field it edits and its value; its dialog's
        value field has a name."""
        pyatspi = self.pyatspi
        screen = self.open_screen("Mitglieder")
        row = self.wait_find(screen, lambda n: n.getRole() == pyatspi.ROLE_LIST_ITEM and n.name.startswith("Nachname 0,"),
                             "(the first member)")
        self.p.press(row, row.name)
        self.p.wait_for_screens(3, "(opening the member card)")
        card = self.p.navigator.getChildAtIndex(2)
        # The button says the field and its value (the member has none).
        wanted = CUSTOM_FIELD + ": kein Wert, bearbeiten"
        # Further down the card than the window shows, as a screen reader reaches it.
        deadline = time.monotonic() + self.wait
        while True:
            edit = find_node(self.pyatspi, card, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                             and (n.name.startswith(CUSTOM_FIELD) or n.name == "Bearbeiten"), 40)
            if edit is not None:
                break
            self.p.alive("(the member card)")
            if time.monotonic() > deadline:
                raise Failure("the member card has no button %r" % wanted)
            time.sleep(0.05)
        if edit.name != wanted:
            raise Failure("the custom field's button is named %r, not %r" % (edit.name, wanted))
        self.p.press(edit, edit.name)
        dialog = self.wait_find(self.p.app, lambda n: n.getRole() == pyatspi.ROLE_DIALOG and n.name == CUSTOM_FIELD,
                                "(the dialog %s)" % CUSTOM_FIELD)
        field = self.wait_find(dialog, lambda n: n.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY), "(its field)")
        if field.name != CUSTOM_FIELD:
            raise Failure("the value field of the dialog %r is named %r (description %r)"
                          % (dialog.name, field.name, field.description))
        self.tell("10", "push button %r opens dialog %r with %s %r (description %r)"
                  % (edit.name, dialog.name, field.getRoleName(), field.name, field.description))
        self.close_dialogs(1)
        self.back_home("the member card")

    def dashboard(self):
        """"Dashboard anpassen": a card moves a place down through its grip's action and the
        listener hears its new place; hiding it by keyboard keeps the focus on its toggle."""
        pyatspi = self.pyatspi
        home = self.p.home
        self.p.press(self.button(home, "Dashboard anpassen", "(home)"), "Dashboard anpassen")
        grip = self.wait_find(home, self.role_named(pyatspi.ROLE_PUSH_BUTTON, "Geburtstage verschieben"),
                              "(the grip of Geburtstage)")
        before, named = grip.description, grip.name
        self.activate(APP_NAME)
        grip.queryComponent().grabFocus()
        t0 = self.heard.settle()
        self.act(grip, "Nach unten verschieben", grip.name)
        moved = self.heard.wait(t0, lambda e: e[1] == "object:state-changed:focused" and e[2] == 1
                                and e[5] != before, "focus after the move")
        if moved[4] != "Geburtstage verschieben" or not moved[5].startswith("Platz 2 von"):
            raise Failure("after moving Geburtstage down the listener heard %s" % heard_as(moved))
        eye = self.wait_find(home, self.role_named(pyatspi.ROLE_PUSH_BUTTON, "Geburtstage ausblenden"),
                             "(the toggle of Geburtstage)")
        eye.queryComponent().grabFocus()
        t1 = self.heard.settle()
        self.keys.press(Keyboard.SPACE)
        hidden = self.heard.wait(t1, lambda e: e[1] == "object:state-changed:focused" and e[2] == 1
                                 and e[4] != "Geburtstage ausblenden", "focus after hiding")
        if hidden[4] != "Geburtstage einblenden":
            raise Failure("after hiding Geburtstage by keyboard the focus went to %s" % heard_as(hidden))
        self.tell("11", "grip %r (%r), Nach unten verschieben: %s; Space on the toggle: %s"
                  % (named, before, heard_as(moved), heard_as(hidden)))
        # As it was.
        self.keys.press(Keyboard.SPACE)
        self.wait_find(home, self.role_named(pyatspi.ROLE_PUSH_BUTTON, "Geburtstage ausblenden"), "(shown again)")
        grip = self.wait_find(home, self.role_named(pyatspi.ROLE_PUSH_BUTTON, "Geburtstage verschieben"), "(the grip)")
        self.act(grip, "Nach oben verschieben", grip.name)
        self.wait_find(home, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "Geburtstage verschieben"
                       and n.description.startswith("Platz 1 von"), "(Geburtstage first again)")
        self.p.press(self.button(home, "Fertig", "(home)"), "Fertig")
        self.button(home, "Dashboard anpassen", "(home)")

    def run(self, which):
        for name in which:
            getattr(self, name)()
        return self.told


def find_showing(pyatspi, root, test, max_depth):
    """The first showing node below `root` (breadth first) that passes `test`."""
    return find_node(pyatspi, root, test, max_depth, showing=True)


def wait_showing(pyatspi, root, test, what, alive, timeout=15.0):
    """The first showing node below root that passes test, waited for while the program lives."""
    deadline = time.monotonic() + timeout
    while True:
        alive(what)
        found = find_showing(pyatspi, root, test, 40)
        if found is not None:
            return found
        if time.monotonic() > deadline:
            raise Failure("no %s within %.0f s" % (what, timeout))
        time.sleep(0.05)


def find_node(pyatspi, root, test, max_depth, showing=False):
    """The first node below `root` (breadth first, only through showing ones when `showing`)
    that passes `test`."""
    level = [root]
    for _ in range(max_depth):
        below = []
        for node in level:
            try:
                count = node.childCount
            except Exception:
                continue
            for i in range(min(count, 400)):
                try:
                    child = node.getChildAtIndex(i)
                    if child is None or (showing and not child.getState().contains(pyatspi.STATE_SHOWING)):
                        continue
                    if test(child):
                        return child
                    below.append(child)
                except Exception:
                    pass
        level = below
    return None


def actions_of(node):
    try:
        actions = node.queryAction()
        return [actions.getName(i) for i in range(actions.nActions)]
    except NotImplementedError:
        return []


CHECKS = ["picked_day", "dropdown", "phone_row", "message", "file_dialog", "column_mapping", "call_list",
          "custom_field", "dashboard"]


# ---------------------------------------------------------------------------------------------
# The run inside the private bus.

def start_xvfb(log_path):
    """An X server on a free display, found at run time: parallel runs take different ones.
    VELUN_XVFB_DISPLAYS ("60-69") keeps the search to a range of display numbers."""
    import random
    low, high = [int(n) for n in os.environ.get("VELUN_XVFB_DISPLAYS", "300-939").split("-")]
    first = random.randrange(low, high + 1)
    for number in [low + (first - low + i) % (high + 1 - low) for i in range(min(40, high + 1 - low))]:
        if os.path.exists("/tmp/.X%d-lock" % number) or os.path.exists("/tmp/.X11-unix/X%d" % number):
            continue
        read_end, write_end = os.pipe()
        # Without auto-repeat: on a busy machine a typed key's release can come later than the
        # repeat delay, and the server would type the letter twice.
        xvfb = subprocess.Popen(["Xvfb", ":%d" % number, "-displayfd", str(write_end), "-screen", "0", "1280x800x24",
                                 "-nolisten", "tcp", "-noreset", "-r"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                                stderr=open(log_path, "ab"))
        os.close(write_end)
        ready, _, _ = select.select([read_end], [], [], 15)
        told = os.read(read_end, 32).decode().strip() if ready else ""
        if told == str(number) and xvfb.poll() is None:
            # Left open: the server writes its number again when it starts anew and ends
            # when nobody reads it.
            return xvfb, ":%d" % number
        os.close(read_end)
        xvfb.kill()
        xvfb.wait()
    raise Failure("Xvfb found no free display")


def a11y_bus_has_owner():
    """Whether the launcher started here owns the bus name yet; asking the name itself before
    then would have the session bus start a second launcher, which knows neither this run's
    runtime folder nor its display and so shares its bus with every other run on the machine."""
    r = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                        "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"], stdout=subprocess.PIPE,
                       stderr=subprocess.DEVNULL, timeout=10)
    return r.returncode == 0 and b"boolean true" in r.stdout


def wait_for_a11y_bus(deadline):
    while time.monotonic() < deadline:
        if not a11y_bus_has_owner():
            time.sleep(0.1)
            continue
        r = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                            "org.a11y.Bus.GetAddress"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=10)
        if r.returncode == 0 and b"unix:" in r.stdout:
            # The registry starts when first asked, and a client's first call gives up after
            # less than a second: on a busy machine it is started and awaited here.
            address = r.stdout.split(b'"')[1].decode()
            left = max(1.0, deadline - time.monotonic())
            subprocess.run(["dbus-send", "--bus=" + address, "--print-reply", "--reply-timeout=%d" % (left * 1000),
                            "--dest=org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                            "org.freedesktop.DBus.Peer.Ping"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=left + 5)
            return
        time.sleep(0.1)
    raise Failure("the accessibility bus did not start")


def start_desktop(work, children):
    """An X server, a home of the run's own and the accessibility bus, all in `work`: the
    environment for the program and the tools, and the home and the display."""
    xvfb, display = start_xvfb(os.path.join(work, "xvfb.log"))
    children.append(xvfb)
    runtime = os.path.join(work, "runtime")
    os.makedirs(runtime, mode=0o700)
    home = os.path.join(work, "home")
    os.makedirs(os.path.join(home, "Documents"))
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
               XDG_RUNTIME_DIR=runtime, DISPLAY=display, LANG="C.UTF-8", LANGUAGE="", LC_ALL="C.UTF-8")
    for key in ("QT_QPA_PLATFORM", "QT_ACCESSIBILITY", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON"):
        env.pop(key, None)
    os.environ.update(XDG_RUNTIME_DIR=runtime, DISPLAY=display)
    children.append(subprocess.Popen([LAUNCHER, "--launch-immediately"], env=env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL))
    wait_for_a11y_bus(time.monotonic() + 15)
    return env, home, display


def start_program(program, env, work, children):
    """The program on the X server with its accessibility bridge on; its output goes to a log
    in `work`, open for reading."""
    app_log = open(os.path.join(work, "program.log"), "w+b")
    proc = subprocess.Popen([program], env=dict(env, QT_QPA_PLATFORM="xcb", QT_ACCESSIBILITY="1",
                                                QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"),
                            stdout=app_log, stderr=subprocess.STDOUT)
    children.append(proc)
    return proc, app_log


def log_tail(app_log, lines=15):
    app_log.seek(0)
    return app_log.read().decode(errors="replace").strip().splitlines()[-lines:]


def describe_end(code):
    if code is None:
        return "still running"
    if code < 0:
        try:
            return "killed by %s" % signal.Signals(-code).name
        except ValueError:
            return "killed by signal %d" % -code
    return "ended with exit code %d" % code


def inside_bus(args):
    children = []
    work = tempfile.mkdtemp(prefix="velun-screen-reader-")
    started = time.monotonic()
    try:
        xvfb, display = start_xvfb(os.path.join(work, "xvfb.log"))
        children.append(xvfb)
        # The accessibility bus's socket goes into the runtime folder: one of the run's own, so
        # that runs side by side do not take each other's bus.
        runtime = os.path.join(work, "runtime")
        os.makedirs(runtime, mode=0o700)
        os.environ["XDG_RUNTIME_DIR"] = runtime
        launcher = subprocess.Popen([LAUNCHER, "--launch-immediately"], stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
        children.append(launcher)
        wait_for_a11y_bus(time.monotonic() + 15)

        home = os.path.join(work, "home")
        os.makedirs(os.path.join(home, "Documents"))
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local", "share"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
                   DISPLAY=display)
        for key in ("QT_QPA_PLATFORM", "QT_ACCESSIBILITY", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "XDG_RUNTIME_DIR"):
            env.pop(key, None)
        env["XDG_RUNTIME_DIR"] = runtime
        make_store(args.program, home, args.members, env)
        if args.orca:
            # The screen reader itself listens too (no window manager: the keyboard of the
            # points read back gives windows the input focus itself).
            import orca_check
            try:
                orca, _ = orca_check.start_orca(work, env)
            except orca_check.Failure as e:
                raise Failure(str(e))
            children.append(orca)

        app_log = open(os.path.join(work, "program.log"), "w+b")
        wrap = ["gdb", "-q", "-batch", "-ex", "run", "-ex", "thread apply all bt 30", "--args"] if args.gdb else []
        program = subprocess.Popen(wrap + [args.program], env=dict(env, QT_QPA_PLATFORM="xcb", QT_ACCESSIBILITY="1",
                                                            QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"),
                                   stdout=app_log, stderr=subprocess.STDOUT)
        children.append(program)

        def log_bytes():
            app_log.flush()
            with open(app_log.name, "rb") as f:
                return f.read()

        def alive(what=""):
            if program.poll() is not None or (args.gdb and b"received signal" in log_bytes()):
                if args.gdb:
                    program.wait(60)
                app_log.seek(0)
                tail = app_log.read().decode(errors="replace").strip().splitlines()[-(400 if args.gdb else 15):]
                if any("could not connect to display" in line for line in tail):
                    with open(os.path.join(work, "xvfb.log"), errors="replace") as f:
                        said = " ".join(f.read().split()[-40:])
                    raise NoDisplay("the program could not connect to display %s (Xvfb %s: %s)" % (
                        display, describe_end(xvfb.poll()), said))
                raise Failure("the program %s %s while a screen reader read it%s" % (
                    describe_end(program.returncode), what,
                    (":\n    " + "\n    ".join(tail)) if tail else ""))

        walkers = []
        ended = []

        def start_walker():
            walker = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--walk"]
                                      + (["--showing-only"] if args.showing_only else []),
                                      env=dict(env, PYTHONWARNINGS="ignore"), stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE)
            children.append(walker)
            walkers.append(walker)

        def reading(what=""):
            """The program lives, and so does the reading client: one that could not reach the
            bus of a slow machine is started again, a few times."""
            alive(what)
            for walker in list(walkers):
                if walker.poll() is not None and walker not in ended:
                    ended.append(walker)
                    out, err = walker.communicate()
                    if len(ended) >= 3 * args.walkers:
                        raise Failure("the reading client failed: " + (out + err).decode(errors="replace")[-2000:])
                    start_walker()

        for _ in range(args.walkers):
            start_walker()
        presser = Presser(reading)
        opened, entries = presser.run(args.rounds, args.menu_limit)
        told = []
        if args.checks:
            heard = Heard(env, reading)
            children.append(heard.proc)
            checks = Checks(presser, args.wait, heard, Keyboard(display), work)
            told = checks.run([c for c in args.checks.split(",") if c])
            heard.stop()
        # The reading client gets a last walk over the home screen.
        time.sleep(0.5)
        reading("(after the last screen)")
        said = []
        for walker in walkers:
            if walker in ended:
                continue
            walker.terminate()
            try:
                out, err = walker.communicate(timeout=10)
            except subprocess.TimeoutExpired:
                walker.kill()
                out, err = walker.communicate()
            if walker.returncode not in (0, -signal.SIGTERM) or b"read the tree" not in out:
                raise Failure("the reading client failed: " + (out + err).decode(errors="replace")[-2000:])
            said.append(out.decode().strip())
        alive("(at the end)")
        log("%d screens opened and left through accessible actions in %d rounds (tiles %s; menu entries %s); "
            "%d points read back; the reading clients: %s; %.1f s"
            % (opened, args.rounds, ", ".join(HOME_TILES), ", ".join(entries), len(told), "; ".join(said),
               time.monotonic() - started))
        return 0
    except NoDisplay as e:
        log(e)
        return 2
    except Failure as e:
        log("FAILED:", e)
        return 1
    finally:
        stop_children(children)
        if args.keep:
            log("kept", work)
        else:
            shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program", nargs="?")
    parser.add_argument("--members", type=int, default=300)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--menu-limit", type=int, default=0)
    parser.add_argument("--walkers", type=int, default=1)
    # How long the points read back wait for what they opened to show.
    parser.add_argument("--wait", type=float, default=10.0)
    # What a screen reader user must be able to do, checked after the rounds (comma-separated,
    # empty for none).
    parser.add_argument("--checks", default=",".join(CHECKS))
    parser.add_argument("--showing-only", action="store_true")
    # Runs the screen reader Orca beside the clients (by hand: it needs orca and openbox).
    parser.add_argument("--orca", action="store_true")
    parser.add_argument("--keep", action="store_true")
    # Runs the program under gdb and prints its back trace when it dies (by hand only).
    parser.add_argument("--gdb", action="store_true")
    parser.add_argument("--deadline", type=int, default=100)
    parser.add_argument("--walk", action="store_true")
    parser.add_argument("--listen", action="store_true")
    args = parser.parse_args()

    if args.gdb:
        os.environ["VELUN_SLOW_START"] = "1"
    if args.walk:
        walk_forever(args.showing_only)
        return 0
    if args.listen:
        listen()
        return 0
    if not args.program:
        parser.error("PROGRAM is missing")
    args.program = os.path.abspath(args.program)

    if os.environ.get(PRIVATE_BUS) != "1":
        for tool in ("Xvfb", "dbus-run-session", "dbus-send"):
            if not shutil.which(tool):
                log("FAILED: %s is missing (scripts/setup installs it)" % tool)
                return 1
        if not os.path.exists(LAUNCHER):
            log("FAILED: %s is missing (scripts/setup installs at-spi2-core)" % LAUNCHER)
            return 1
        # A session bus of our own, gone with the run: nothing reaches the caller's session.
        cmd = ["dbus-run-session", "--", sys.executable, os.path.abspath(__file__)] + sys.argv[1:]
        env = dict(os.environ, **{PRIVATE_BUS: "1"})
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        env.pop("AT_SPI_BUS_ADDRESS", None)
        proc = subprocess.Popen(cmd, env=env, start_new_session=True)
        try:
            return proc.wait(args.deadline + 10)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
            log("FAILED: the run did not end within %d s (a client or the program stopped answering)"
                % (args.deadline + 10))
            return 1

    signal.signal(signal.SIGALRM, lambda *_: (_ for _ in ()).throw(
        Failure("the run did not end within %d s (a client or the program stopped answering)" % args.deadline)))
    signal.alarm(args.deadline)
    for _ in range(3):
        code = inside_bus(args)
        if code != 2:
            return code
    log("FAILED: no X server took connections")
    return 1


if __name__ == "__main__":
    sys.exit(main())
