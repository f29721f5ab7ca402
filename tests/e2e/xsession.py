"""A display of the suite's own (Xvfb and openbox), the program run in a
working folder of its own, and the user's hands: xdotool clicks and keys
aimed at places computed from the windows' geometry.

Windows are found by title among the program's own top-level windows;
controls by their place inside a window, from its client rectangle as
xwininfo reports it (xdotool's own geometry counts the window manager's
frame twice)."""
import os
import re
import shutil
import signal
import subprocess
import time

TOOLS = ["Xvfb", "openbox", "xdotool", "xwininfo", "xkbcomp", "import"]
SCREEN = (1400, 900)
MAIN_TITLE = "モーションエディター -Vesk-"
MODE_PANEL_TITLE = "モードパネル"
# The caption of the program's message boxes (the application title).
BOX_TITLE = "Vesk"


class StepFailed(Exception):
    pass


def missing_tools():
    return [t for t in TOOLS if shutil.which(t) is None]


class Display:
    """Xvfb on a free display number (or the one given) with openbox."""

    def __init__(self, number=None, log_folder="."):
        self.procs = []
        args = ["Xvfb", "-screen", "0", "%dx%dx24" % SCREEN, "-nolisten", "tcp", "-noreset"]
        err = open(os.path.join(log_folder, "xvfb.log"), "wb")
        # Xvfb writes the display's number once it is ready for clients, or
        # ends without a word when it cannot take the display (another server
        # holds it: its keymap and windows are not the run's).
        read, write = os.pipe()
        wanted = [] if number is None else [":%s" % number]
        proc = subprocess.Popen(args + wanted + ["-displayfd", str(write)], pass_fds=(write,), stdout=err, stderr=err)
        os.close(write)
        with os.fdopen(read) as f:
            told = f.readline().strip()
        self.procs.append(proc)
        if not told:
            raise StepFailed("Xvfb could not take display :%s (see xvfb.log)" % number if number is not None
                             else "Xvfb did not start")
        number = told
        self.name = ":%s" % number
        self.env = dict(os.environ, DISPLAY=self.name)
        self.wait_until(lambda: subprocess.run(["xwininfo", "-root"], env=self.env, capture_output=True).returncode == 0,
                        10, "the X server answers")
        wm_log = open(os.path.join(log_folder, "openbox.log"), "wb")
        self.procs.append(subprocess.Popen(["openbox", "--sm-disable"], env=self.env, stdout=wm_log, stderr=wm_log))
        self.wait_until(lambda: b"_NET_SUPPORTING_WM_CHECK(WINDOW)" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env, capture_output=True).stdout
            if shutil.which("xprop") else True, 10, "the window manager runs")

    def preload_keysyms(self, text, folder):
        """Binds every non-ASCII character of text to a spare key of the
        server's keymap before the program connects. xdotool types such a
        character by remapping a key for one press, and a client that has not
        yet read the changed map sees an empty key: the first character of a
        session was lost that way. With the characters on keys of their own,
        typing them is as plain as typing ASCII."""
        wanted = sorted({c for c in text if ord(c) > 0x7e})
        if not wanted:
            return
        source = os.path.join(folder, "keymap.xkb")
        subprocess.run(["xkbcomp", "-xkb", self.name, source], env=self.env, capture_output=True, check=True)
        with open(source) as f:
            keymap = f.read()
        codes = re.search(r"xkb_keycodes[^{]*\{(.*?)\n\};", keymap, re.S).group(1)
        symbols = re.search(r"xkb_symbols[^{]*\{(.*?)\n\};", keymap, re.S)
        defined = re.findall(r"^\s*<(\w+)>\s*=\s*(\d+);", codes, re.M)
        used = set(re.findall(r"key\s+<(\w+)>", symbols.group(1)))
        spare = [name for name, code in sorted(defined, key=lambda d: -int(d[1])) if name not in used]
        if len(spare) < len(wanted):
            raise StepFailed("the keymap has %d spare keys for %d characters" % (len(spare), len(wanted)))
        lines = "".join("\n    key <%s> { [ U%04X ] };" % (name, ord(c)) for name, c in zip(spare, wanted))
        keymap = keymap[:symbols.end(1)] + lines + keymap[symbols.end(1):]
        target = os.path.join(folder, "keymap-typed.xkb")
        with open(target, "w") as f:
            f.write(keymap)
        result = subprocess.run(["xkbcomp", "-w", "0", target, self.name], env=self.env, capture_output=True)
        if result.returncode != 0:
            raise StepFailed("xkbcomp refused the keymap: %s" % result.stderr.decode(errors="replace"))

    def close(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()

    @staticmethod
    def wait_until(condition, timeout, what, interval=0.1):
        end = time.monotonic() + timeout
        while True:
            value = condition()
            if value:
                return value
            if time.monotonic() > end:
                raise StepFailed("timed out waiting until %s" % what)
            time.sleep(interval)

    def x(self, *args, check=True):
        result = subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, capture_output=True)
        if check and result.returncode != 0:
            raise StepFailed("xdotool %s: %s" % (" ".join(map(str, args)), result.stderr.decode(errors="replace")))
        return result.stdout.decode(errors="replace")

    def screenshot(self, path):
        subprocess.run(["import", "-display", self.name, "-window", "root", path], capture_output=True)

    def grab(self):
        """The screen as (width, height, RGB bytes)."""
        data = subprocess.run(["import", "-display", self.name, "-window", "root", "-depth", "8", "ppm:-"],
                              capture_output=True, check=True).stdout
        magic, size, maxval, pixels = data.split(b"\n", 3)
        w, h = map(int, size.split())
        return w, h, pixels


class Program:
    """The built program run from a folder of its own: the binary is linked
    in there so its program folder (Log/, Export/, Weight/) is the run's, and
    the working folder (profile Vesk.INI) is the run's too."""

    def __init__(self, display, bin_dir, run_folder, args=(), locale="C.UTF-8"):
        self.display = display
        self.folder = run_folder
        self.prog = os.path.join(run_folder, "prog")
        self.work = os.path.join(run_folder, "work")
        self.log = os.path.join(self.prog, "Log")
        for sub in ("Log", "Export", "Weight"):
            os.makedirs(os.path.join(self.prog, sub), exist_ok=True)
        os.makedirs(self.work, exist_ok=True)
        binary = os.path.join(self.prog, "Vesk")
        if not os.path.exists(binary):
            try:
                os.link(os.path.join(bin_dir, "Vesk"), binary)
            except OSError:
                shutil.copy2(os.path.join(bin_dir, "Vesk"), binary)
            for entry in os.listdir(bin_dir):
                source = os.path.join(bin_dir, entry)
                if entry.endswith(".so") and os.path.isfile(source):
                    os.symlink(source, os.path.join(self.prog, entry))
            for sub in ("Export", "Weight"):
                for entry in os.listdir(os.path.join(bin_dir, sub)):
                    os.symlink(os.path.join(bin_dir, sub, entry), os.path.join(self.prog, sub, entry))
        self.out = open(os.path.join(run_folder, "vesk-output.txt"), "ab")
        # The reports go to the run's Log/ whatever the caller's environment
        # names (the program honours VESK_LOG_FOLDER).
        env = dict(display.env, QT_QPA_PLATFORM="xcb", LANG=locale, LC_ALL=locale, VESK_LOG_FOLDER=self.log)
        # No program opens the guide here, whatever the machine has: no
        # browser named and nothing on the search path (the program needs
        # none), so the help commands must say they could not.
        for name in ("BROWSER", "DEFAULT_BROWSER"):
            env.pop(name, None)
        env["PATH"] = self.prog
        # The program notes each time its message queue runs dry (its own
        # idle step): what a step waits for when it must know the program has
        # handled the input sent so far.
        self.idle_marks = os.path.join(run_folder, "idle-marks.txt")
        env["VESK_IDLE_MARKS"] = self.idle_marks
        self.proc = subprocess.Popen([binary] + list(args), cwd=self.work, env=env, stdout=self.out,
                                     stderr=self.out)
        self.main = None

    # -- the process -------------------------------------------------------
    def check_alive(self):
        code = self.proc.poll()
        if code is not None:
            how = "killed by signal %d" % -code if code < 0 else "exit status %d" % code
            raise StepFailed("the program ended (%s)" % how)

    def error_report(self):
        path = os.path.join(self.log, "Error.txt")
        if os.path.exists(path):
            with open(path, "rb") as f:
                return f.read().decode("cp932", errors="replace")
        return None

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.out.close()

    def last_idle(self):
        """The time (monotonic nanoseconds) of the program's last idle mark."""
        try:
            with open(self.idle_marks, "rb") as f:
                f.seek(0, os.SEEK_END)
                f.seek(max(0, f.tell() - 256))
                lines = f.read().split(b"\n")
        except OSError:
            return 0
        for line in reversed(lines):
            parts = line.split()
            if len(parts) == 3 and parts[0] == b"idle":
                return int(parts[1])
        return 0

    # -- windows -----------------------------------------------------------
    def windows(self):
        """The program's visible top-level windows: {id: title}."""
        self.check_alive()
        found = self.display.x("search", "--onlyvisible", "--pid", self.proc.pid, check=False).split()
        result = {}
        for wid in found:
            name = self.display.x("getwindowname", wid, check=False).rstrip("\n")
            geometry = self.geometry(int(wid), check=False)
            if geometry and geometry[2] > 1 and geometry[3] > 1:
                result[int(wid)] = name
        return result

    def find(self, title, exact=True):
        for wid, name in self.windows().items():
            if (name == title) if exact else name.startswith(title):
                return wid
        return None

    def wait_window(self, title, timeout=15, exact=True, what=None):
        try:
            return Display.wait_until(lambda: self.find(title, exact), timeout, what or "window '%s' opens" % title)
        except StepFailed:
            raise StepFailed("window '%s' did not open (open: %s)" % (title, self.titles()))

    def wait_closed(self, wid, timeout=15, what="the window closes"):
        def closed():
            return wid not in self.windows()
        Display.wait_until(closed, timeout, what)

    def titles(self):
        return sorted(set(self.windows().values()))

    def geometry(self, wid, check=True):
        """Client rectangle (x, y, width, height) on the screen."""
        result = subprocess.run(["xwininfo", "-id", str(wid)], env=self.display.env, capture_output=True)
        if result.returncode != 0:
            if check:
                raise StepFailed("window %s is gone" % wid)
            return None
        text = result.stdout.decode(errors="replace")
        values = [int(re.search(key + r":\s+(-?\d+)", text).group(1))
                  for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")]
        return tuple(values)

    def only_windows(self, *allowed):
        """Fails on any window of the program but the main window, the mode
        panel and the ones allowed: a message box nobody expected."""
        extra = [name for name in self.windows().values()
                 if not name.startswith(MAIN_TITLE) and name != MODE_PANEL_TITLE and name not in allowed]
        if extra:
            raise StepFailed("unexpected window(s): %s" % ", ".join("'%s'" % e for e in extra))

    # -- input -------------------------------------------------------------
    def point(self, wid, dx, dy):
        """A place in a window's client area; negative offsets count from
        the right or bottom edge."""
        x, y, w, h = self.geometry(wid)
        return (x + (dx if dx >= 0 else w + dx), y + (dy if dy >= 0 else h + dy))

    def click(self, wid, dx, dy, button=1, repeat=1):
        x, y = self.point(wid, dx, dy)
        self.click_at(x, y, button, repeat)

    # Each input returns once the program has handled it (its idle report
    # after the input was sent), or has ended.
    def settled(self, send, what="the program has handled the input"):
        since = time.monotonic_ns()
        send()
        Display.wait_until(lambda: self.proc.poll() is not None or self.last_idle() > since, 15, what,
                           interval=0.02)

    def click_at(self, x, y, button=1, repeat=1):
        self.settled(lambda: self.display.x("mousemove", "--sync", x, y), "the program has taken the move")
        self.settled(lambda: self.display.x("click", "--repeat", repeat, "--delay", 80, button),
                     "the program has taken the click")

    def click_for_popup(self, x, y, button=1, what="the pop-up menu"):
        """A click that opens a pop-up window; returns once it is open."""
        before = set(self.windows())
        self.click_at(x, y, button)
        return Display.wait_until(lambda: next(iter(set(self.windows()) - before), None), 5, "%s opens" % what)

    def drag(self, start, end, steps=8):
        self.settled(lambda: self.display.x("mousemove", "--sync", *start), "the program has taken the move")
        self.settled(lambda: self.display.x("mousedown", 1), "the program has taken the press")
        for i in range(1, steps + 1):
            point = (start[0] + (end[0] - start[0]) * i // steps, start[1] + (end[1] - start[1]) * i // steps)
            self.settled(lambda: self.display.x("mousemove", "--sync", *point), "the program has taken the move")
        self.settled(lambda: self.display.x("mouseup", 1), "the program has taken the release")

    def type(self, text):
        # "--" ends the options: a text such as "-15" is typed, not read as one.
        self.settled(lambda: self.display.x("type", "--delay", 40, "--", text), "the program has taken the typing")

    def key(self, *keys):
        self.settled(lambda: self.display.x("key", "--delay", 60, *keys), "the program has taken the keys")
