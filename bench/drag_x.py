#!/usr/bin/env python3
"""A joint drag through the built program under Xvfb, with real X input,
timed move by move, against the drag steps of two plain programs taken in
the same run.

For each size the program opens a document holding the character of
BM_ProgramDrag (bench/render_views.cpp writes it: the generated character as
the program imports it, the benchmark's skeleton, every vertex weighed), on
Direct3D (the program's first device) or on OpenGL (VESK_NO_D3D=1). The
script then takes the user's way: ジョイント in the mode panel, the wire
frame ticked in each view's render options (the plain programs draw every
edge), a joint in the middle of the column chosen in the joint tree,
ジョイント設置 (MOVE) in the mode panel; the press lands on the centre of
that joint's gizmo, where the document's writer found it with the program's
own hit test (a press on one of its rings would turn the joint, which weighs
no vertex); then paced moves with the button held, each timed from the
moment the X server took the motion until the program next reports itself
idle. The program reports that through VESK_IDLE_MARKS (the file the
journeys' session names): "idle <monotonic ns> <frames drawn>" each time its
queue runs dry, so a step
ends when the program has handled everything the move left behind, and the
frames drawn in between are counted (one four-view redraw is four frames).

Between two drags the plain programs (bench_render_views --serve-plain, the
same four views drawn on four threads, each with a context of one share
group) take as many steps each, in alternating order: one skins the
character on eight threads and uploads the posed vertices once for the four
contexts; the other, the rasteriser's floor, skips the skinning (positions
uploaded once) and only draws. Each takes its steps one at a time with the
drag's pause between them, so that all take turns under the same load and
each step starts from the same rest (steps back to back find the threads
awake and the caches warm: a plain program's median step was 44 ms so,
against 47-56 ms paced, at 50,000 positions on a quiet machine).

    python3 bench/drag_x.py --build build --sizes 200000,800000 --devices gl,dx --rounds 3

Prints per round the median step of the drag and of each plain program and
the drag's ratio to the better of them (the floor's median counted 1.2
times), the frames drawn per move and the machine's load (1-minute
average); per size and device the round with the best ratio, the best
medians of each side over the rounds with their ratio, and the median of
the rounds' ratios.
"""
import argparse
import ctypes
import os
import queue
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from xsession import MAIN_TITLE, Display, Program, StepFailed, missing_tools  # noqa: E402
from layout import Layout  # noqa: E402

# The edit view's background (render/VeskView.cpp).
BACKGROUND = (0x37, 0x61, 0x1E)
FRAMES_PER_MOVE = 4
# The plain programs of bench_render_views --serve-plain: skinned on eight
# threads and uploaded once for the four views' contexts; the rasteriser's
# floor (no skinning, the positions uploaded once), which the drag is allowed
# FLOOR_ALLOWANCE times.
PLAIN_PROGRAMS = ("skinned", "floor")
FLOOR_ALLOWANCE = 1.2
# Seconds without an idle report after which a move that drew less than a
# redraw of the four views counts as handled; in the search for the press
# on the gizmo, after which an event drew nothing.
STEP_SETTLE = 2.0
HIT_SETTLE = 1.0


def load():
    return os.getloadavg()[0]


class Pointer:
    """The pointer through the XTEST extension (as xdotool sends it), without
    a process started per move: the time of a move is the time the server
    took it."""

    def __init__(self, display_name):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.dpy = self.x11.XOpenDisplay(display_name.encode())
        if not self.dpy:
            raise StepFailed("cannot open display %s" % display_name)

    def move(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.dpy, -1, x, y, 0)
        self.x11.XSync(self.dpy, 0)

    def button(self, number, down):
        self.xtst.XTestFakeButtonEvent(self.dpy, number, 1 if down else 0, 0)
        self.x11.XSync(self.dpy, 0)

    def close(self):
        self.x11.XCloseDisplay(self.dpy)


class IdleMarks:
    """The program's idle reports, read as the program appends them to the
    file the session names (xsession.Program's idle_marks), on a thread of
    their own. Each report carries its own time, so how soon it is read
    does not change a step's time."""

    def __init__(self, path):
        self.path = path
        self.marks = queue.Queue()
        self.last = (0, 0)
        self.stopped = threading.Event()
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        while not os.path.exists(self.path):
            if self.stopped.wait(0.01):
                return
        with open(self.path) as marks:
            partial = ""
            while not self.stopped.is_set():
                line = marks.readline()
                if not line:
                    self.stopped.wait(0.002)
                    continue
                partial += line
                if not partial.endswith("\n"):
                    continue
                parts = partial.split()
                partial = ""
                if len(parts) == 3 and parts[0] == "idle":
                    self.marks.put((int(parts[1]), int(parts[2])))

    def close(self):
        self.stopped.set()
        self.thread.join(5)

    def next(self, timeout):
        try:
            self.last = self.marks.get(timeout=timeout)
        except queue.Empty:
            raise StepFailed("the program reported no idle within %d s" % timeout)
        return self.last

    def drain(self):
        while True:
            try:
                self.last = self.marks.get_nowait()
            except queue.Empty:
                return self.last

    def step_end(self, start_ns, frames, settle, timeout):
        """The end of a step begun at start_ns: the first idle report with at
        least `frames` frames drawn, or else the last report after start_ns
        once the program has stayed idle for `settle` seconds (a move that
        drew fewer frames, or none, still ends where its work ended)."""
        end = time.monotonic() + timeout
        last = None
        while True:
            wait = settle if last else max(0.1, end - time.monotonic())
            try:
                ns, drawn = self.next(wait)
            except StepFailed:
                if last:
                    return last
                raise
            if ns <= start_ns:
                continue
            last = (ns, drawn)
            if drawn >= frames:
                return last

    def after(self, start_ns, timeout):
        """The first idle report the program made after start_ns."""
        end = time.monotonic() + timeout
        while True:
            ns, drawn = self.next(max(0.1, end - time.monotonic()))
            if ns > start_ns:
                return ns, drawn

    def quiet(self, seconds, timeout):
        """Waits until no report has come for `seconds`."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            try:
                self.last = self.marks.get(timeout=seconds)
            except queue.Empty:
                return self.last
        raise StepFailed("the program did not settle within %d s" % timeout)


class PlainPrograms:
    """bench_render_views --serve-plain: the plain programs the drag is held
    against, stepping on request."""

    def __init__(self, bench, positions):
        self.proc = subprocess.Popen([bench, "--serve-plain", str(positions)], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True,
                                     env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        for line in self.proc.stdout:
            if line.strip() == "ready":
                return
        raise StepFailed("the plain programs did not start")

    def steps(self, program, count):
        self.proc.stdin.write("%s %d\n" % (program, count))
        self.proc.stdin.flush()
        return [float(self.proc.stdout.readline()) for _ in range(count)]

    def paced_steps(self, program, count, pace):
        """Steps one at a time with the drag's pause between them, so that
        both sides start each step from the same rest."""
        times = []
        for _ in range(count):
            times += self.steps(program, 1)
            time.sleep(pace)
        return times

    def close(self):
        self.proc.stdin.close()
        self.proc.wait(60)


class RoundResult:
    """A round's medians in milliseconds: the drag's and the plain programs'."""

    def __init__(self, drag, skinned, floor):
        self.drag, self.skinned, self.floor = drag, skinned, floor

    def target(self):
        """The better of the two plain programs, the floor with its allowance."""
        return min(self.skinned, self.floor * FLOOR_ALLOWANCE)

    def ratio(self):
        return self.drag / self.target()


def quadrant_picture(display, rect):
    """The pixels of a screen rectangle, row by row."""
    x, y, w, h = rect
    sw, sh, pixels = display.grab()
    return [[tuple(pixels[((y + r) * sw + x + c) * 3:((y + r) * sw + x + c) * 3 + 3]) for c in range(w)]
            for r in range(h)]


def is_background(p):
    return max(abs(a - b) for a, b in zip(p, BACKGROUND)) <= 8


def render_square(picture):
    """The box of the view's background colour in a picture: the render
    target shown in the view."""
    rows = [r for r, row in enumerate(picture) if sum(map(is_background, row)) > 20]
    cols = [c for c in range(len(picture[0])) if sum(is_background(row[c]) for row in picture) > 20]
    if not rows or not cols:
        return None
    return cols[0], rows[0], cols[-1], rows[-1]


# 描画オプション (resources/program/render.rc, dialog units): its size, the
# wire frame's check box and OK.
OPTIONS_TEMPLATE = (255, 215)
OPTIONS_WIRE_FRAME = (16, 112, 120, 10)
OPTIONS_OK = (136, 194, 50, 14)
# The option button at the left of a view's controller strip.
OPTION_BUTTON = (18, 17)


def dialog_point(geometry, unit_x, unit_y):
    """A screen point of the options dialog from its template's units."""
    x, y, w, h = geometry
    return x + int(unit_x * w / OPTIONS_TEMPLATE[0]), y + int(unit_y * h / OPTIONS_TEMPLATE[1])


def wire_frame_on(program, marks, quadrant):
    """The view's render options (its option button): the wire frame
    ticked, OK, as the plain programs draw every edge. The view cannot show it
    (every vertex mark is drawn over the edges), so the check box itself
    must show the tick before OK; a click that did not take (the dialog not
    yet laid out) is made once more."""
    program.click_at(quadrant[0] + OPTION_BUTTON[0], quadrant[1] + OPTION_BUTTON[1])
    wid = program.wait_window("描画オプション")
    marks.quiet(0.3, 60)
    geometry = program.geometry(wid)
    cx, cy, cw, ch = OPTIONS_WIRE_FRAME
    left, top = dialog_point(geometry, cx, cy)
    box = (left, top, int(ch * geometry[2] / OPTIONS_TEMPLATE[0]) + 2, int(ch * geometry[3] / OPTIONS_TEMPLATE[1]))
    before = quadrant_picture(program.display, box)
    for _ in range(2):
        program.click_at(*dialog_point(geometry, cx + cw / 2, cy + ch / 2))
        marks.quiet(0.3, 60)
        if quadrant_picture(program.display, box) != before:
            break
    else:
        raise StepFailed("the wire frame's check box in 描画オプション did not take the click")
    program.click_at(*dialog_point(geometry, OPTIONS_OK[0] + OPTIONS_OK[2] / 2, OPTIONS_OK[1] + OPTIONS_OK[3] / 2))
    program.wait_closed(wid)
    marks.quiet(0.5, 120)


def pick_joint(program, layout, marks, pointer, quadrant, gizmo):
    """Selects joint 40 (at 40 % of the character's height, in view) in the
    joint tree of the information pane: a click on NewJoint_1 under Root,
    then Right six times (each expands a joint, then steps to its first
    child: 1, 4, 13, 40); then MOVE (ジョイント設置). The gizmo's centre lies
    inside the character, under its faces and vertex marks: its place in
    the render target, as the document's writer worked it out with the
    program's own hit test, is mapped onto the square the view shows its
    picture in, and a press there (or a pixel beside it, for the rounding)
    must start a drag. Returns that screen point."""
    square = render_square(quadrant_picture(program.display, quadrant))
    if square is None:
        raise StepFailed("no view in the top-left quarter")
    root = layout.JOINT_TREE_ROOT
    layout.click_pane("info", (root[0] + 25, root[1] + 18))
    marks.quiet(0.5, 120)
    program.key(*["Right"] * 6)
    marks.quiet(0.5, 120)
    layout.mode("place", changes=False)
    marks.quiet(0.5, 120)

    def hits(x, y):
        # A press, a move beside it and back (a drag that comes back to its
        # press leaves the joint where it was): only a press on the gizmo has
        # both moves draw the views (a first press may draw them once, as the
        # view takes the focus). Each event is waited out until the program
        # has drawn the four views after it, or has stayed idle for
        # HIT_SETTLE seconds: on a busy machine a redraw of a large
        # character keeps the program from reporting for longer than a
        # short pause, which would count its frames to the next event.
        pointer.move(x, y)
        marks.quiet(0.15, 120)

        def waited(send):
            before = marks.drain()[1]
            start = time.monotonic_ns()
            send()
            return marks.step_end(start, before + FRAMES_PER_MOVE, HIT_SETTLE, 120)[1] - before

        waited(lambda: pointer.button(1, True))
        moved = all(waited(lambda: pointer.move(x + dx, y)) >= FRAMES_PER_MOVE for dx in (2, 0))
        pointer.button(1, False)
        marks.quiet(0.15, 120)
        return moved

    gx, gy, target = gizmo
    left, top, right, _ = square
    edge = right - left + 1
    cx = quadrant[0] + left + (gx * edge + target // 2) // target
    cy = quadrant[1] + top + (gy * edge + target // 2) // target
    around = sorted(((dx, dy) for dx in range(-2, 3) for dy in range(-2, 3)), key=lambda d: d[0] ** 2 + d[1] ** 2)
    for dx, dy in around:
        if hits(cx + dx, cy + dy):
            marks.quiet(0.5, 120)
            return cx + dx, cy + dy
    raise StepFailed("no press near %d, %d starts a drag of the gizmo" % (cx, cy))


def drag(pointer, marks, press, moves, pace, shot=None):
    """One drag: the press, `moves` paced moves beside it, back to the
    press, the release; `shot` is called in the middle, the button held.
    Returns each move's time in milliseconds, the frames drawn per move and
    each move's start and end (monotonic nanoseconds)."""
    pointer.move(*press)
    marks.quiet(0.3, 60)
    pointer.button(1, True)
    marks.quiet(0.3, 60)
    steps, frames, spans = [], [], []
    for k in range(1, moves + 1):
        dx, dy = (3 if k % 2 else -3) + k // 4, (k % 3) - 1
        drawn = marks.drain()[1]
        start = time.monotonic_ns()
        pointer.move(press[0] + dx, press[1] + dy)
        ns, _ = marks.step_end(start, drawn + FRAMES_PER_MOVE, STEP_SETTLE, 120)
        steps.append((ns - start) / 1e6)
        spans.append((start, ns))
        if shot and k == moves // 2:
            shot()
        time.sleep(pace)
        frames.append(marks.drain()[1] - drawn)
    # Back to the press before the release: the joint ends where it began,
    # and the next drag's press finds the gizmo where this one did.
    pointer.move(*press)
    marks.quiet(0.3, 60)
    pointer.button(1, False)
    marks.quiet(0.3, 60)
    return steps, frames, spans


# A move's phases from the program's frame marks (render/FrameMarks.h): the
# name, and the marks it runs between (the move's start and end stand for
# the pointer's motion sent and the idle report that ended the step; a
# step's first mark is taken, or its last with "last ").
TIMELINE = (("to the view", "start", "move"), ("drag step", "move", "gather"), ("gather", "gather", "views"),
            ("drawing", "views", "last drawn"), ("finishing", "last drawn", "last ended"),
            ("pictures", "together", "shown"), ("to idle", "shown", "end"))


def read_frame_marks(path):
    marks = []
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 4 and parts[0] == "mark":
                marks.append((int(parts[1]), parts[2]))
    return marks


def timeline(marks, spans):
    """The median of each phase over the moves that went through them all,
    in milliseconds, and how many moves those were."""
    phases = {name: [] for name, _, _ in TIMELINE}
    counted = 0
    for start, end in spans:
        first, last = {"start": start, "end": end}, {}
        for ns, step in marks:
            if start <= ns <= end:
                first.setdefault(step, ns)
                last["last " + step] = ns
        at = dict(last, **first)
        if not all(a in at and b in at for _, a, b in TIMELINE):
            continue
        counted += 1
        for name, a, b in TIMELINE:
            phases[name].append((at[b] - at[a]) / 1e6)
    return {name: statistics.median(v) for name, v in phases.items() if v}, counted


def redrawn_steps(steps, frames):
    """The steps of the moves that redrew the four views: a move the program
    merged with the next, or one that moved nothing, is no drag step."""
    return [s for s, f in zip(steps, frames) if f >= FRAMES_PER_MOVE]


def run_size(args, display, positions, device, document, gizmo):
    run = tempfile.mkdtemp(prefix="drag-%d-%s-" % (positions, device), dir=args.work)
    base_env = display.env
    frame_marks = os.path.join(run, "frame-marks.txt")
    if args.timeline:
        display.env = dict(display.env, VESK_FRAME_MARKS=frame_marks)
    if device == "gl":
        display.env = dict(display.env, VESK_NO_D3D="1")
    try:
        program = Program(display, os.path.join(args.program_build, "bin"), run, args=[document])
    finally:
        display.env = base_env
    marks = IdleMarks(program.idle_marks)
    pointer = Pointer(display.name)
    plain = None
    load_before = load()
    try:
        program.wait_window(MAIN_TITLE, timeout=600, exact=False)
        marks.step_end(0, FRAMES_PER_MOVE, 5.0, 600)
        marks.quiet(1.0, 600)
        layout = Layout(program)
        layout.mode("joint", changes=False)
        marks.quiet(0.5, 120)
        x, y, w, h = layout.views
        quadrants = [(x + i * (w // 2), y + j * (h // 2), w // 2, h // 2) for j in (0, 1) for i in (0, 1)]
        if args.wire_frame:
            for quadrant in quadrants:
                wire_frame_on(program, marks, quadrant)
        press = pick_joint(program, layout, marks, pointer, quadrants[0], gizmo)
        if args.plain:
            plain = PlainPrograms(os.path.join(args.build, "bin", "bench_render_views"), positions)
        rounds = []
        for round_number in range(args.rounds):
            shot = None
            if args.shots and round_number == 0:
                picture = os.path.join(args.work, "drag-%d-%s.png" % (positions, device))
                shot = lambda: display.screenshot(picture)  # noqa: E731
            steps, frames, spans = drag(pointer, marks, press, args.moves, args.pace, shot)
            if args.timeline:
                phases, counted = timeline(read_frame_marks(frame_marks), spans)
                print("  %s round %d timeline, medians of %d moves: %s" % (
                    device, round_number + 1, counted, ", ".join("%s %.1f ms" % p for p in phases.items())),
                      flush=True)
            steps = redrawn_steps(steps, frames)
            if len(steps) < args.moves // 2:
                raise StepFailed("only %d of %d moves redrew the views: %s" % (len(steps), args.moves, frames))
            if not plain:
                survived = (round_number + 1) * args.moves
                print("  %s round %d: drag median %.1f ms (min %.1f, max %.1f), frames per move %s, load %.1f;"
                      " %d moves survived" % (device, round_number + 1, statistics.median(steps), min(steps), max(steps),
                                              sorted(set(frames)), load(), survived), flush=True)
                continue
            # The plain programs take their turns in alternating order, so
            # that neither always follows the drag.
            order = PLAIN_PROGRAMS if round_number % 2 == 0 else PLAIN_PROGRAMS[::-1]
            medians = {name: statistics.median(plain.paced_steps(name, args.moves, args.pace)) for name in order}
            result = RoundResult(statistics.median(steps), medians["skinned"], medians["floor"])
            rounds.append(result)
            print("  round %d: drag median %.1f ms (min %.1f, max %.1f); skinned on eight threads %.1f ms,"
                  " floor %.1f ms (x%.1f: %.1f ms); ratio to the better %.2f; frames per move %s, load %.1f"
                  % (round_number + 1, result.drag, min(steps), max(steps), result.skinned, result.floor,
                     FLOOR_ALLOWANCE, result.floor * FLOOR_ALLOWANCE, result.ratio(), sorted(set(frames)), load()),
                  flush=True)
            if any(f != FRAMES_PER_MOVE for f in frames):
                print("  (frames per move %s, not all %d; the median is of the %d moves that redrew the views)"
                      % (frames, FRAMES_PER_MOVE, len(steps)), flush=True)
        if not plain:
            return None
        best = min(rounds, key=RoundResult.ratio)
        fastest = RoundResult(min(r.drag for r in rounds), min(r.skinned for r in rounds),
                              min(r.floor for r in rounds))
        print("%d positions, %s: best round: drag %.1f ms, skinned %.1f ms, floor x%.1f %.1f ms, ratio %.2f;"
              " best medians: drag %.1f ms, skinned %.1f ms, floor x%.1f %.1f ms, ratio %.2f;"
              " median of the rounds' ratios %.2f; load %.1f-%.1f"
              % (positions, device, best.drag, best.skinned, FLOOR_ALLOWANCE, best.floor * FLOOR_ALLOWANCE,
                 best.ratio(), fastest.drag, fastest.skinned, FLOOR_ALLOWANCE, fastest.floor * FLOOR_ALLOWANCE,
                 fastest.ratio(), statistics.median(r.ratio() for r in rounds), load_before, load()), flush=True)
        return best
    except StepFailed:
        shot = os.path.join(args.work, "drag-%d-%s-failure.png" % (positions, device))
        display.screenshot(shot)
        print("failed; the screen is in %s" % shot, flush=True)
        raise
    finally:
        if plain:
            plain.close()
        marks.close()
        pointer.close()
        program.stop()
        if not args.keep:
            shutil.rmtree(run, ignore_errors=True)


def write_document(bench, positions, document, work):
    """The drag's document of this size, written unless kept from an earlier
    run, and where its gizmo's centre stands in a view's render target:
    (x, y, target size), kept beside it."""
    note = document + ".gizmo"
    if not (os.path.exists(document) and os.path.exists(note)):
        result = subprocess.run([bench, "--write-drag-document", str(positions), document], check=True, cwd=work,
                                env=dict(os.environ, QT_QPA_PLATFORM="offscreen"), capture_output=True, text=True)
        found = re.search(r"^gizmo centre (\d+) (\d+) of (\d+)", result.stdout, re.M)
        if not found:
            raise StepFailed("the document's writer found no gizmo centre:\n%s" % result.stdout)
        with open(note, "w") as f:
            f.write(" ".join(found.groups()) + "\n")
    with open(note) as f:
        return tuple(int(v) for v in f.read().split())


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build")
    parser.add_argument("--sizes", default="50000,200000,800000")
    parser.add_argument("--devices", default="gl,dx", help="gl (OpenGL), dx (Direct3D)")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--moves", type=int, default=20)
    parser.add_argument("--pace", type=float, default=0.1, help="seconds between a move's end and the next")
    parser.add_argument("--no-wire-frame", dest="wire_frame", action="store_false",
                        help="leave the views' wire frame off (the plain programs draw the edges regardless)")
    parser.add_argument("--display", default=None)
    parser.add_argument("--program-build", default=None,
                        help="the build folder whose program is dragged (a sanitizer build without the"
                             " benchmarks); the documents and the plain programs come from --build")
    parser.add_argument("--no-plain", "--no-anchor", dest="plain", action="store_false",
                        help="drag only, round after round in one run of the program (a survival run:"
                             " --rounds 10 makes 200 moves)")
    parser.add_argument("--keep", action="store_true", help="keep the run folders and documents")
    parser.add_argument("--timeline", action="store_true",
                        help="per round, the medians of a move's phases from the program's frame marks"
                             " (VESK_FRAME_MARKS): from the pointer's motion to the view, the drag's own step,"
                             " the shared gather, the views' drawing and finishing, the pictures, to idle")
    parser.add_argument("--shots", action="store_true",
                        help="a picture of the screen in the middle of the first drag of each size and device,"
                             " drag-<positions>-<device>.png in the build's drag-x folder")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    args.program_build = os.path.abspath(args.program_build or args.build)
    missing = missing_tools()
    if missing:
        sys.exit("missing tools: %s" % ", ".join(missing))
    args.work = os.path.join(args.build, "drag-x")
    os.makedirs(args.work, exist_ok=True)
    bench = os.path.join(args.build, "bin", "bench_render_views")
    display = Display(args.display, args.work)
    try:
        for positions in [int(s) for s in args.sizes.split(",")]:
            document = os.path.join(args.work, "drag_%d.vko" % positions)
            gizmo = write_document(bench, positions, document, args.work)
            for device in args.devices.split(","):
                run_size(args, display, positions, device, document, gizmo)
            if not args.keep:
                os.remove(document)
                os.remove(document + ".gizmo")
    finally:
        display.close()


if __name__ == "__main__":
    main()
