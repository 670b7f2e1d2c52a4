#!/usr/bin/env python3
"""The program ended by SIGTERM or SIGHUP, as the session ends it at logout, or by SIGINT, as
Ctrl+C in the terminal it was started from ends it, ends cleanly with any kind of modal dialog
open, and leaves nothing in the temporary folder. For each signal and each kind of dialog, the
real program under Xvfb with its own temporary folder and a store of a few members gets the
signal while the dialog is open:

  save dialog       the board printed as a PDF through its save dialog (its fonts are
                    embedded from memory: no folder of them appears), then the save dialog
                    opened once more;
  file picker       the file dialog of the workbook import, "XLSX-Datei auswählen";
  column dialog     the program's own dialog "Spalten zuordnen", for a workbook of 16,384 columns
                    chosen in that file dialog;
  date picker       the statistics' "Zeitraum wählen".

It must end by itself, with exit code 0, and take its folders along.

    termination_check.py PROGRAM [--keep] [--only KIND,...]

Drives the program through its accessible actions (python3-pyatspi on a private bus), with the
screen reader check's helpers. VELUN_XVFB_DISPLAYS ("60-69") keeps Xvfb to those displays.
"""

import glob
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "screen_reader"))
import screen_reader_check as reader  # noqa: E402

PRIVATE_BUS = "VELUN_TERMINATION_BUS"
KINDS = ("save dialog", "file picker", "column dialog", "date picker")
# The widest sheet a workbook may have.
WIDE_COLUMNS = 16384


def log(*parts):
    print("termination check:", *parts, flush=True)


def as_from_a_terminal():
    """Started as from a terminal's foreground, where none of the signals is ignored, whatever
    this run inherited (the program keeps a signal ignored that it found ignored)."""
    for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        signal.signal(sig, signal.SIG_DFL)


def wide_workbook(folder):
    """A member workbook, named as the import expects, whose headers match none of the mapping."""
    from openpyxl import Workbook
    path = os.path.join(folder, "20240115_OG Nord_all.xlsx")
    book = Workbook(write_only=True)
    sheet = book.create_sheet("Mitglieder")
    sheet.append(["Spalte %d" % i for i in range(1, WIDE_COLUMNS + 1)])
    sheet.append(["Wert %d" % i for i in range(1, WIDE_COLUMNS + 1)])
    book.save(path)
    return path


def run_once(program, work, sig, kind, pyatspi, store, workbook):
    """One start of the program, ended by `sig` while a dialog of `kind` is open."""
    name = "%s-%s" % (sig.name, kind.replace(" ", "-"))
    tmp = os.path.join(work, "tmp-" + name)
    os.makedirs(tmp)
    home = os.path.join(work, "home-" + name)
    os.makedirs(os.path.join(home, "Documents"))
    shutil.copy(store, os.path.join(home, "Documents", os.path.basename(store)))
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
               TMPDIR=tmp)
    left = lambda: os.listdir(tmp)  # noqa: E731
    fonts = lambda: glob.glob(os.path.join(tmp, "velun-fonts-*"))  # noqa: E731
    app_log = open(os.path.join(work, "program-%s.log" % name), "w+b")
    proc = subprocess.Popen([program], env=dict(env, QT_QPA_PLATFORM="xcb", QT_ACCESSIBILITY="1",
                                                QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"),
                            stdout=app_log, stderr=subprocess.STDOUT, preexec_fn=as_from_a_terminal)
    try:
        def alive(what=""):
            if proc.poll() is not None:
                app_log.seek(0)
                raise reader.Failure("the program %s %s: %s" % (reader.describe_end(proc.returncode), what,
                                                                 app_log.read().decode(errors="replace")[-2000:]))

        app = reader.find_app(pyatspi, time.monotonic() + 30, alive)

        def wait_for(test, what, root=None, timeout=15.0):
            return reader.wait_showing(pyatspi, root or app, test, what, alive, timeout)

        def press(name, role=pyatspi.ROLE_PUSH_BUTTON, root=None, counted=False):
            # A home tile that shows a count reads it after a comma.
            named = (lambda n: n.name == name or n.name.startswith(name + ", ")) if counted else (lambda n: n.name == name)
            node = wait_for(lambda n: named(n) and n.getRole() == role, "showing %r" % name, root)
            action = node.queryAction()
            names = [action.getName(i) for i in range(action.nActions)]
            action.doAction(names.index("Press") if "Press" in names else 0)

        def open_save_dialog():
            press("Exportieren")
            dialog = wait_for(lambda n: n.name == "Vorstand exportieren" and n.getRole() == pyatspi.ROLE_DIALOG,
                              "export dialog")
            press("PDF", pyatspi.ROLE_RADIO_BUTTON, dialog)
            press("Exportieren", root=dialog)
            return wait_for(lambda n: n.name == "Dateiname:" and n.getRole() == pyatspi.ROLE_TEXT, "save dialog")

        def open_file_picker():
            press("Menü öffnen")
            press("Datenverwaltung")
            press("XLSX Import", counted=True)
            press("XLSX-Datei auswählen")
            return wait_for(lambda n: n.name == "Dateiname:" and n.getRole() == pyatspi.ROLE_TEXT, "file dialog")

        if kind == "save dialog":
            press("Vorstand", counted=True)
            target = os.path.join(home, "Documents", "vorstand.pdf")
            open_save_dialog().queryEditableText().setTextContents(target)
            press("Speichern")
            deadline = time.monotonic() + 20
            while not os.path.exists(target):
                alive("(saving the PDF)")
                if time.monotonic() > deadline:
                    raise reader.Failure("no PDF saved within 20 s")
                time.sleep(0.1)
            if fonts():
                raise reader.Failure("the PDF copied its fonts into the temporary folder: %s" % fonts())
            open_save_dialog()
        elif kind == "file picker":
            open_file_picker()
        elif kind == "column dialog":
            open_file_picker().queryEditableText().setTextContents(workbook)
            press("Öffnen")
            # However wide the file, the dialog is there within moments.
            wait_for(lambda n: n.name == "Spalten zuordnen" and n.getRole() == pyatspi.ROLE_DIALOG,
                     "dialog Spalten zuordnen", timeout=90)
        elif kind == "date picker":
            press("Statistik", counted=True)
            press("Zeitraum wählen (aktuell: Alle)")
            wait_for(lambda n: n.name == "Zeitraum wählen" and n.getRole() == pyatspi.ROLE_DIALOG,
                     "dialog Zeitraum wählen")
        proc.send_signal(sig)
        try:
            code = proc.wait(20)
        except subprocess.TimeoutExpired:
            raise reader.Failure("the program did not end within 20 s of %s with the %s open" % (sig.name, kind))
        if code != 0:
            app_log.seek(0)
            raise reader.Failure("%s with the %s open: the program %s: %s"
                                 % (sig.name, kind, reader.describe_end(code),
                                    app_log.read().decode(errors="replace")[-2000:]))
        if left():
            raise reader.Failure("%s with the %s open left %s" % (sig.name, kind, left()))
        log("%s with the %s open: ended with exit code 0, nothing left in its temporary folder" % (sig.name, kind))
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


def inside_bus(args):
    work = tempfile.mkdtemp(prefix="velun-termination-")
    children = []
    try:
        xvfb, display = reader.start_xvfb(os.path.join(work, "xvfb.log"))
        children.append(xvfb)
        runtime = os.path.join(work, "runtime")
        os.makedirs(runtime, mode=0o700)
        os.environ.update(XDG_RUNTIME_DIR=runtime, DISPLAY=display)
        for key in ("QT_QPA_PLATFORM", "QT_ACCESSIBILITY", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON"):
            os.environ.pop(key, None)
        children.append(subprocess.Popen([reader.LAUNCHER, "--launch-immediately"], stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL))
        reader.wait_for_a11y_bus(time.monotonic() + 15)
        pyatspi = reader.atspi()
        kinds = KINDS
        if "--only" in args:
            kinds = [k for k in args[args.index("--only") + 1].split(",") if k]
        # One store for every start, made once: a few members, a board, statistics.
        first = os.path.join(work, "first")
        os.makedirs(os.path.join(first, "Documents"))
        env = dict(os.environ, HOME=first, XDG_CONFIG_HOME=os.path.join(first, ".config"),
                   XDG_DATA_HOME=os.path.join(first, ".local", "share"),
                   XDG_CACHE_HOME=os.path.join(first, ".cache"), TMPDIR=work)
        store = reader.make_store(args[0], first, 3, env)
        workbook = wide_workbook(work) if "column dialog" in kinds else None
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            for kind in kinds:
                run_once(args[0], work, sig, kind, pyatspi, store, workbook)
        return 0
    except reader.Failure as e:
        log("FAILED:", e)
        return 1
    finally:
        for child in reversed(children):
            child.terminate()
            try:
                child.wait(5)
            except subprocess.TimeoutExpired:
                child.kill()
                child.wait()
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
    # A session bus of our own, gone with the run.
    env = dict(os.environ, **{PRIVATE_BUS: "1"})
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    env.pop("AT_SPI_BUS_ADDRESS", None)
    proc = subprocess.Popen(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__)] + args, env=env,
                            start_new_session=True)
    try:
        return proc.wait(500)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()
        log("FAILED: the run did not end within 500 s")
        return 1


if __name__ == "__main__":
    sys.exit(main())
