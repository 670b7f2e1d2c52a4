#!/usr/bin/env python3
"""One store, one running program. The real program under Xvfb, started twice on one home as a
double click on the desktop entry starts it:

  - the second start ends by itself with exit code 0, and there is one window;
  - a strike leader's note edited in the window that stays is stored and shown;
  - with the running program stopped (it cannot answer), a further start says that the store is
    in use, in a message that names it, opens nothing and ends once the message is answered;
  - once the first program has ended, a start opens the window again.

    single_instance_check.py PROGRAM [--keep]

Drives the program through its accessible actions (python3-pyatspi on a private bus), with the
screen reader check's helpers. VELUN_XVFB_DISPLAYS ("60-69") keeps Xvfb to those displays.
"""

import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "screen_reader"))
import screen_reader_check as reader  # noqa: E402

PRIVATE_BUS = "VELUN_SINGLE_INSTANCE_BUS"
NOTE = "Schlüssel für das Streiklokal bei Ayşe"


def log(*parts):
    print("single instance check:", *parts, flush=True)


def windows_named(display, name):
    """The X windows of that title that are mapped."""
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % name],
                       env=dict(os.environ, DISPLAY=display), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return r.stdout.split()


def app_of(pyatspi, pid, deadline, alive):
    """The accessible application of the process `pid`; asks no other process anything (one of
    them may be stopped)."""
    while time.monotonic() < deadline:
        alive("(waiting for its accessible application)")
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            try:
                app = desktop.getChildAtIndex(i)
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:
                pass
        time.sleep(0.2)
    raise reader.Failure("process %d did not show up on the accessibility bus" % pid)


def inside_bus(args):
    work = tempfile.mkdtemp(prefix="velun-single-instance-")
    children = []
    try:
        env, home, display = reader.start_desktop(work, children)
        pyatspi = reader.atspi()
        store = reader.make_store(args[0], home, 3, env)
        now = int(time.time())
        with sqlite3.connect(store) as db:
            db.execute("INSERT INTO strike_leaders (member_id, is_active, sort_order, created_at, updated_at)"
                       " VALUES ('M0', 1, 1, ?, ?)", (now, now))
        run_env = dict(env, QT_QPA_PLATFORM="xcb", QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")

        def start(name):
            out = open(os.path.join(work, name + ".log"), "w+b")
            proc = subprocess.Popen([args[0]], env=run_env, stdout=out, stderr=subprocess.STDOUT)
            children.append(proc)
            return proc, out

        def ended(proc, out, what, timeout):
            try:
                return proc.wait(timeout)
            except subprocess.TimeoutExpired:
                out.seek(0)
                raise reader.Failure("%s did not end within %.0f s: %s"
                                     % (what, timeout, out.read().decode(errors="replace")[-2000:]))

        first, first_log = start("first")

        def alive(what=""):
            if first.poll() is not None:
                first_log.seek(0)
                raise reader.Failure("the first program %s %s: %s" % (reader.describe_end(first.returncode), what,
                                     first_log.read().decode(errors="replace")[-2000:]))

        app = reader.find_app(pyatspi, time.monotonic() + 60, alive)

        def wait_for(test, what, root=None, timeout=15.0):
            return reader.wait_showing(pyatspi, root or app, test, what, alive, timeout)

        def press(node):
            action = node.queryAction()
            names = [action.getName(i) for i in range(action.nActions)]
            action.doAction(names.index("Press") if "Press" in names else 0)

        def button(name, counted=False, root=None):
            named = (lambda n: n.name == name or n.name.startswith(name + ", ")) if counted else (lambda n: n.name == name)
            return wait_for(lambda n: named(n) and n.getRole() == pyatspi.ROLE_PUSH_BUTTON, "button %r" % name, root)

        # The home screen is up; a second start on the same home hands over and ends.
        button("Streikleiter", counted=True)
        second, second_log = start("second")
        code = ended(second, second_log, "the second start", 30)
        if code != 0:
            second_log.seek(0)
            raise reader.Failure("the second start %s: %s" % (reader.describe_end(code),
                                 second_log.read().decode(errors="replace")[-2000:]))
        alive("(after the second start)")
        shown = windows_named(display, "Velun Manager")
        if len(shown) != 1:
            raise reader.Failure("%d windows after the second start, not one" % len(shown))
        log("the second start ended with exit code 0; one window")

        # A note edited in the window that stays is stored and shown.
        press(button("Streikleiter", counted=True))
        press(button("Bearbeiten"))
        press(button("Notizen"))
        field = wait_for(lambda n: n.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY)
                         and "editable" in [pyatspi.stateToString(s) for s in n.getState().getStates()],
                         "the note field")
        field.queryEditableText().setTextContents(NOTE)
        press(button("Notizen speichern"))
        deadline = time.monotonic() + 20
        while True:
            alive("(saving the note)")
            with sqlite3.connect(store, timeout=5) as db:
                stored = db.execute("SELECT notes FROM strike_leaders").fetchone()[0]
            if stored == NOTE:
                break
            if time.monotonic() > deadline:
                raise reader.Failure("the note was not stored within 20 s (stored: %r)" % stored)
            time.sleep(0.1)
        button("Notizen (1)")
        log("the note is stored and shown")

        # The running program cannot answer: a further start says so and opens nothing.
        first.send_signal(signal.SIGSTOP)
        try:
            third, third_log = start("third")

            def third_alive(what=""):
                if third.poll() is not None:
                    third_log.seek(0)
                    raise reader.Failure("the third start %s %s: %s" % (reader.describe_end(third.returncode), what,
                                         third_log.read().decode(errors="replace")[-2000:]))

            third_app = app_of(pyatspi, third.pid, time.monotonic() + 60, third_alive)
            expected = ("Die Datenbank „%s“ wird schon von einem anderen Fenster von Velun Manager benutzt"
                        % store)
            deadline = time.monotonic() + 60
            message = None
            while message is None:
                third_alive("(waiting for its message)")
                message = reader.find_showing(pyatspi, third_app, lambda n: expected in (n.name or "")
                                              or expected in (n.description or ""), 12)
                if message is None:
                    # The text may stand in a label below the dialog.
                    message = reader.find_showing(
                        pyatspi, third_app,
                        lambda n: n.getRole() == pyatspi.ROLE_LABEL and expected in n.queryText().getText(0, -1), 12)
                if message is None and time.monotonic() > deadline:
                    raise reader.Failure("the third start showed no message naming the store within 60 s")
                time.sleep(0.2)
            ok = reader.find_showing(pyatspi, third_app, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                                     and n.name in ("OK", "&OK"), 12)
            if ok is None:
                raise reader.Failure("the message has no OK button")
            press(ok)
            code = ended(third, third_log, "the third start after its message", 20)
            if code != 1:
                raise reader.Failure("the third start %s, not with exit code 1" % reader.describe_end(code))
            log("with the running program stopped, a start said the store is in use and ended")
        finally:
            first.send_signal(signal.SIGCONT)

        # The first one ends; the next start opens the window.
        first.terminate()
        code = ended(first, first_log, "the first program", 20)
        if code != 0:
            raise reader.Failure("the first program %s at SIGTERM" % reader.describe_end(code))
        fourth, fourth_log = start("fourth")
        deadline = time.monotonic() + 60
        while not windows_named(display, "Velun Manager"):
            if fourth.poll() is not None:
                raise reader.Failure("the start after the first ended %s" % reader.describe_end(fourth.returncode))
            if time.monotonic() > deadline:
                raise reader.Failure("no window within 60 s of a start after the first ended")
            time.sleep(0.2)
        log("after the first ended, a start opened its window")
        return 0
    except reader.Failure as e:
        log("FAILED:", e)
        return 1
    finally:
        reader.stop_children(children)
        if "--keep" in args:
            log("kept", work)
        else:
            shutil.rmtree(work, ignore_errors=True)


def main():
    args = sys.argv[1:]
    if not args:
        print(__doc__)
        return 2
    args[0] = os.path.abspath(args[0])
    if os.environ.get(PRIVATE_BUS) == "1":
        return inside_bus(args)
    env = dict(os.environ, **{PRIVATE_BUS: "1"})
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    env.pop("AT_SPI_BUS_ADDRESS", None)
    proc = subprocess.Popen(["dbus-run-session", "--", "/usr/bin/python3", os.path.abspath(__file__)] + args, env=env,
                            start_new_session=True)
    try:
        return proc.wait(300)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()
        log("FAILED: the run did not end within 300 s")
        return 1


if __name__ == "__main__":
    sys.exit(main())
