#!/usr/bin/env python3
"""The user's main journeys through the real program: Vesk built in
<build>/bin, run under Xvfb with openbox and driven by xdotool, checked
through the files it writes and its Log/ reports.

  journeys.py [--build DIR] [--display N] [--only NAME] [--repeat N] [--keep]

Exit status: 0 all journeys passed (or failed only at the steps listed in
EXPECTED_TO_FAIL), 1 a journey failed, 77 a tool is missing (the test is
skipped)."""
import argparse
import os
import re
import shutil
import signal
import sys
import subprocess
import tempfile
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import fixtures  # noqa: E402
import journey_lists as journey_lists_module  # noqa: E402
import journey_pending as journey_pending_module  # noqa: E402
from layout import Layout  # noqa: E402
from xsession import BOX_TITLE, MAIN_TITLE, MODE_PANEL_TITLE, Display, Program, StepFailed, missing_tools  # noqa: E402

# Steps still failing on a fault of the program: journey -> {step title:
# the fault}. A journey that fails only at its listed steps does not fail the
# run (XFAIL); a listed step that passes is reported so it can leave the
# list; a failure anywhere else fails the run.
EXPECTED_TO_FAIL = {}

OPEN_TITLE = "開く"
SAVE_TITLE = "名前を付けて保存"
SAMPLE = os.path.join(HERE, "..", "..", "samples", "figure.vko")


class Journey:
    """One journey: its own working folder, its own program runs, a
    numbered list of named steps; a failing step leaves a screenshot."""

    def __init__(self, name, display, bin_dir, shots, root):
        self.name = name
        self.display = display
        self.bin_dir = bin_dir
        self.shots = shots
        self.folder = os.path.join(root, name)
        os.makedirs(self.folder, exist_ok=True)
        self.count = 0
        self.began = time.monotonic()
        self.program = None
        self.current = None
        # (step title, message) of every failed step.
        self.failures = []
        self.ran = []

    def start(self, *args, locale="C.UTF-8"):
        self.program = Program(self.display, self.bin_dir, self.folder, args, locale)
        self.program.wait_window(MAIN_TITLE, 30, exact=False)
        # The start-up work (the loading progress) is over when only the
        # main window and the mode panel are left.
        Display.wait_until(lambda: self._settled(), 30, "the start-up windows close")
        self.layout = Layout(self.program)
        return self.program

    def _settled(self):
        try:
            self.program.only_windows()
            return True
        except StepFailed:
            return False

    def step(self, title, soft=False):
        """A named step. A failing step ends the journey; a soft one (a
        check of a result the next steps do not need) is recorded and the
        journey goes on, to fail at its end."""
        journey = self

        class Step:
            def __enter__(self):
                journey.ran.append(title)
                journey.count += 1
                journey.current = "%s step %d: %s" % (journey.name, journey.count, title)
                print("  %5.1fs %s" % (time.monotonic() - journey.began, journey.current), flush=True)

            def __exit__(self, kind, value, tb):
                if kind is None:
                    journey.after_step()
                    return False
                if kind is not StepFailed:
                    return False
                journey.screenshot()
                message = "%s: %s" % (journey.current, value)
                journey.failures.append((title, message))
                if soft and journey.program and journey.program.proc.poll() is None:
                    print("    failed: %s" % value, flush=True)
                    return True
                raise StepFailed(message) from None

        return Step()

    def after_step(self):
        """Every step ends with the program alive and without an error
        report."""
        if self.program:
            self.program.check_alive()
            report = self.program.error_report()
            if report:
                raise StepFailed("%s: error report in Log/Error.txt:\n%s" % (self.current, report))

    def screenshot(self):
        path = os.path.join(self.shots, "%s-step%02d.png" % (self.name, self.count))
        self.display.screenshot(path)
        print("    screenshot: %s" % path, flush=True)

    def close_program(self):
        """The main window's close button (the window manager's), answering
        いいえ to any question about saving; the program must end with
        status 0."""
        p = self.program
        self.layout.close_window(self.layout.main)
        end = time.monotonic() + 15
        while p.proc.poll() is None and time.monotonic() < end:
            box = p.find(BOX_TITLE)
            if box:
                self.layout.answer_box(box, "no", ("yes", "no", "cancel"))
                p.wait_closed(box) if p.proc.poll() is None else None
            time.sleep(0.2)
        if p.proc.poll() is None:
            raise StepFailed("the program did not end after its window was closed")
        if p.proc.returncode != 0:
            raise StepFailed("the program ended with status %d" % p.proc.returncode)
        report = p.error_report()
        p.stop()
        self.program = None
        if report:
            raise StepFailed("error report in Log/Error.txt:\n%s" % report)


def expect(condition, message):
    if not condition:
        raise StepFailed(message)


# -- pieces of the journeys -----------------------------------------------
def file_dialog(j, title, path):
    """Answers the program's file dialog: the file name field takes the full
    path, the accept button is clicked."""
    p, lay = j.program, j.layout
    wid = p.wait_window(title, 15)
    lay.file_dialog_accept(wid, path)
    p.wait_closed(wid, 15, "the file dialog closes")


def answer_unexpected_boxes(j, timeout):
    """While the program works on, every message box that appears is one
    nobody expected: each is named, answered with OK so the journey can go
    on, and the journey fails at its end."""
    p, lay = j.program, j.layout
    seen = 0
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        box = p.find(BOX_TITLE)
        if box:
            seen += 1
            j.screenshot()
            lay.answer_box(box, "ok")
            p.wait_closed(box)
            end = time.monotonic() + timeout
        else:
            time.sleep(0.2)
    return seen


def import_model(j, model, objects, space_rows=()):
    """メッシュ tab → 追加 → the model → (several objects: the message and the
    object list, every object ticked: with the mouse on its box, or for the
    rows in space_rows a click on the name and the Space key) → import
    options OK."""
    p, lay = j.program, j.layout
    with j.step("メッシュ tab, 追加 opens the file dialog"):
        lay.info_tab(2)
        lay.click_pane("info", lay.INFO_ADD_BUTTON)
        wid = p.wait_window(OPEN_TITLE, 10)
    with j.step("the file dialog takes the model"):
        lay.file_dialog_accept(wid, model)
        p.wait_closed(wid, 10)
    if len(objects) > 1:
        with j.step("'複数のオブジェクトが存在します' answered with OK"):
            box = p.wait_window(BOX_TITLE, 10)
            p.only_windows(BOX_TITLE)
            lay.answer_box(box, "ok")
            p.wait_closed(box)
        how = " (Space on rows %s)" % ", ".join(map(str, space_rows)) if space_rows else ""
        with j.step("メッシュリスト: tick every object%s and 決定" % how):
            wid = p.wait_window("メッシュリスト", 10)
            if len(objects) > 5:
                # Tall enough for every row: the dialog sizes its list with it.
                j.display.x("windowsize", "--sync", wid, 260, 27 + 14 * len(objects) + 70, check=False)
                Display.wait_until(lambda: p.geometry(wid)[3] >= 27 + 14 * len(objects) + 60, 5,
                                   "the object list grows")
            for row in range(len(objects)):
                if row in space_rows:
                    lay.mesh_list_tick(wid, row, key=True)
                else:
                    lay.mesh_list_tick(wid, row)
            lay.mesh_list(wid, "ok")
            p.wait_closed(wid)
    with j.step("インポートオプション answered with OK"):
        wid = p.wait_window("インポートオプション", 10)
        p.only_windows("インポートオプション", "ファイル読み込み")
        lay.dialog(wid, "インポートオプション", "ok")
        p.wait_closed(wid)
    with j.step("the import ends without a message", soft=True):
        boxes = answer_unexpected_boxes(j, 2)
        Display.wait_until(lambda: p.find("ファイル読み込み") is None, 20, "the import ends")
        expect(boxes == 0, "%d unexpected message box(es) during the import" % boxes)
        p.only_windows()


def save_as(j, path):
    p, lay = j.program, j.layout
    lay.menu("file", "save_as")
    file_dialog(j, SAVE_TITLE, path)
    Display.wait_until(lambda: os.path.exists(path), 10, "%s is written" % os.path.basename(path))
    p.only_windows()


def open_file(j, path, item="open", sub=None):
    lay = j.layout
    lay.menu("file", item, sub)
    file_dialog(j, OPEN_TITLE, path)


def same_document(a, b):
    """The parts of two saved documents a round trip must keep."""
    for key in ("joints", "meshes", "textures", "motions", "keys"):
        expect(a[key] == b[key], "the reopened document's %s differ from the saved ones" % key)


# -- the journeys -------------------------------------------------------------
NEW_JOINT = "腕関節"
# The generated character of the input journey, the rows of its object list
# ticked with Space, and the small main window.
PARTS = 8
SPACE_ROWS = (2, 5)
SMALL = (880, 590)


def journey_model(j):
    """Sample → import a multi-object model with the mouse → add and rename
    a joint in the pane → pose it → bind vertices with the band → save →
    reopen and compare."""
    files = os.path.join(j.folder, "files")
    os.makedirs(files, exist_ok=True)
    model, objects = fixtures.write_mqo(files)
    p, lay = import_pose_and_bind(j, model, objects, "30")
    saved = os.path.join(files, "model.vko")
    with j.step("名前を付けて保存 writes the document"):
        save_as(j, saved)
    s = fixtures.vko_summary(saved)
    with j.step("the saved document holds every imported object", soft=True):
        names = [m["name"] for m in s["meshes"]]
        for o in objects:
            expect(o["name"] in names, "mesh '%s' missing (meshes: %s)" % (o["name"], names))
            mesh = s["meshes"][names.index(o["name"])]
            expect(mesh["vertices"] == o["vertices"],
                   "mesh '%s' has %d vertices, %d expected" % (o["name"], mesh["vertices"], o["vertices"]))
    with j.step("the saved document keeps the texture of the sub-folder", soft=True):
        expect(any(t.replace("\\", "/").endswith(fixtures.TEXTURE_FOLDER + "/" + fixtures.TEXTURE_NAME)
                   for t in s["textures"]), "no material keeps the texture (textures: %s)" % s["textures"])
    new = [i for i, joint in s["joints"].items() if i >= 18]
    with j.step("the added joint is saved with the name typed in the pane", soft=True):
        expect(new, "no joint was added (joints: %d)" % len(s["joints"]))
        expect(s["joints"][new[0]]["name"] == NEW_JOINT,
               "the added joint is named '%s', '%s' expected" % (s["joints"][new[0]]["name"], NEW_JOINT))
    with j.step("the added joint is saved with the base rotation typed in the pane", soft=True):
        expect(new and s["joints"][new[0]]["rot"] != (0.0, 0.0, 0.0, 1.0),
               "the added joint keeps the identity rotation")
    with j.step("the band's vertices are saved bound to the added joint", soft=True):
        bound = sum(m["binds"].count(new[0]) for m in s["meshes"]) if new else 0
        expect(bound > 0, "no vertex is bound to the added joint")
    again = os.path.join(files, "model-again.vko")
    with j.step("開く reopens the saved document"):
        open_file(j, saved)
        Display.wait_until(lambda: p.find(MAIN_TITLE + " - [model.vko]"), 10, "the document opens")
        p.only_windows()
    with j.step("the reopened document saves the same"):
        save_as(j, again)
        same_document(s, fixtures.vko_summary(again))
    with j.step("the program ends through its close button"):
        j.close_program()


def add_joint(j):
    p, lay = j.program, j.layout
    with j.step("ジョイント tab: Root's menu 追加 adds a joint"):
        lay.info_tab(0)
        root = lay.pane_point("info", *lay.JOINT_TREE_ROOT)
        # A click on the selected Root would start its label edit: the
        # right button alone selects the item and opens its menu.
        p.click_for_popup(*root, button=3, what="Root's menu")
        p.click_at(root[0] + 40, root[1] + 10)
        p.only_windows()
    with j.step("the joint is renamed by typing in the edit pane"):
        lay.type_into(lay.pane_field("edit", 0, lay.JOINT_NAME), NEW_JOINT)
        p.only_windows()


def import_pose_and_bind(j, model, objects, rotation, space_rows=(), undo=False, sample=SAMPLE, after_rename=None):
    """Sample → the model imported → a joint added, renamed (then
    after_rename, when given) and posed by typing its base rotation (over the
    field's text) → 頂点割付: a band in the view, 割り当て (and with undo, Ctrl+Z
    right after it, the keyboard still on the pane's button)."""
    with j.step("start on the sample" + ("" if sample == SAMPLE else " at %s" % os.path.basename(sample))):
        p = j.start(os.path.abspath(sample))
        lay = j.layout
        title = "%s - [%s]" % (MAIN_TITLE, os.path.basename(sample))
        expect(p.find(title), "the main window's title is not '%s' (windows: %s)" % (title, p.titles()))
    import_model(j, model, objects, space_rows)
    add_joint(j)
    if after_rename:
        after_rename(j)
    with j.step("the joint is posed by typing its base rotation %s over the field's text" % rotation):
        lay.type_into(lay.pane_field("edit", lay.JOINT_MOVE_TOP, lay.JOINT_ROT_X), rotation)
        p.only_windows()
    with j.step("頂点割付: a band in the view selects vertices, 割り当て binds them%s"
                % (", Ctrl+Z at once undoes it" if undo else "")):
        lay.mode("bind")
        p.drag(*lay.view_band())
        lay.click_pane("edit", lay.BIND_ASSIGN)
        if undo:
            p.key("ctrl+z")
        p.only_windows()
    return p, lay


def bound_to(summary, joint):
    return sum(m["binds"].count(joint) for m in summary["meshes"])


def help_box(j, what):
    """F1 where no program opens the guide: the message says so."""
    p, lay = j.program, j.layout
    p.key("F1")
    box = p.wait_window(BOX_TITLE, 10, what="the help message after F1 %s" % what)
    p.only_windows(BOX_TITLE)
    lay.answer_box(box, "ok")
    p.wait_closed(box)
    p.only_windows()


def undo_typing_in_field(j):
    """An X typed at the end of the renamed joint's name, then Ctrl+Z in the
    field: the field's own undo takes the X back; the rename stays (the
    saved name tells)."""
    p, lay = j.program, j.layout
    with j.step("X typed into the name field, Ctrl+Z there undoes the typing"):
        p.click_at(*lay.pane_field("edit", 0, lay.JOINT_NAME))
        p.key("End")
        p.type("X")
        p.key("ctrl+z")
        p.only_windows()


def overlap(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


VIEW_BACKGROUND = (55, 97, 30)


def distance_arrow(p, lay):
    """The distance pane (↕) of the top left view, found by the program's
    own strip rule (panes of view width / 11 pixels, 12 to 32, the distance
    pane fourth from the right): its cell (x, y, w, h) on the screen and the
    longest vertical run of ink in it."""
    w, h, pixels = p.display.grab()

    def rgb(x, y):
        return tuple(pixels[(y * w + x) * 3:(y * w + x) * 3 + 3])

    def background(x, y):
        return all(abs(a - b) <= 8 for a, b in zip(rgb(x, y), VIEW_BACKGROUND))
    vx, vy, vw, vh = lay.views
    row = vy + vh // 4
    greens = [x for x in range(vx, vx + vw // 2) if background(x, row)]
    if not greens:
        raise StepFailed("no view background at row %d of the views %s" % (row, lay.views))
    left, right = min(greens), max(greens) + 1
    size = max(12, min(32, (right - left) // 11))
    top = next((y for y in range(vy, row) if background(right - 3, y)), None)
    if top is None:
        raise StepFailed("the top left view's picture is not found")
    cell = (right - 4 * size, top - size, size, size)
    cx, cy, cw, ch = cell

    def ink(x, y):
        # The arrow is dark blue, faded where scaled; the pane's frame grey.
        r, g, b = rgb(x, y)
        return r + g + b < 560 and b - r >= 20
    best = 0
    for x in range(cx, cx + cw):
        length = 0
        # From half a pane higher: the strip's frame may lift the pane.
        for y in range(max(cy - size // 2, 0), cy + ch):
            length = length + 1 if ink(x, y) else 0
            best = max(best, length)
    return best, cell


def journey_input(j):
    """A generated character of many parts with Japanese names, driven the
    other ways a user takes: started on a copy of the sample whose path has
    Japanese names and spaces, a row ticked with Space among mouse ticks,
    Ctrl+Z in a text field after a rename, a negative number typed over a
    field's text, Ctrl+Z right after 割り当て with the keyboard on the pane's
    button, F1 without a browser, a small main window checked by picture."""
    files = os.path.join(j.folder, "files")
    os.makedirs(files, exist_ok=True)
    model, objects = fixtures.write_mqo(files, "parts.mqo", fixtures.many_objects(PARTS))
    # What a file manager's "open with" hands the program.
    sample = os.path.join(files, "保存 先 フォルダ", "作品 二.vko")
    os.makedirs(os.path.dirname(sample), exist_ok=True)
    shutil.copyfile(SAMPLE, sample)
    p, lay = import_pose_and_bind(j, model, objects, "-30", SPACE_ROWS, undo=True, sample=sample,
                                  after_rename=undo_typing_in_field)
    undone = os.path.join(files, "undone.vko")
    with j.step("名前を付けて保存 writes the document"):
        save_as(j, undone)
    with j.step("割り当て again binds the band's vertices"):
        lay.click_pane("edit", lay.BIND_ASSIGN)
        p.only_windows()
    bound = os.path.join(files, "bound.vko")
    with j.step("名前を付けて保存 writes the bound document"):
        save_as(j, bound)
    with j.step("F1 with the keyboard in the main window says the guide cannot open"):
        help_box(j, "in the main window")
    with j.step("F1 again, in the key-frame pane's frame field, says so too"):
        p.click_at(*lay.pane_point("keys", *lay.TIMETABLE["frame_field"]))
        help_box(j, "in the key-frame pane")
    s, t = fixtures.vko_summary(undone), fixtures.vko_summary(bound)
    with j.step("every part is imported, the one ticked with Space too", soft=True):
        names = [m["name"] for m in s["meshes"]]
        missing = [o["name"] for o in objects if o["name"] not in names]
        expect(not missing, "parts missing: %s" % missing)
    new = [i for i, joint in s["joints"].items() if joint["name"] == NEW_JOINT]
    with j.step("Ctrl+Z in the name field kept the rename and dropped the X", soft=True):
        names = sorted(joint["name"] for i, joint in s["joints"].items() if i >= 18)
        expect(names == [NEW_JOINT], "the added joint is saved as %s, '%s' expected" % (names, NEW_JOINT))
    with j.step("the typed negative rotation is saved", soft=True):
        expect(new, "no joint named '%s'" % NEW_JOINT)
        rot = s["joints"][new[0]]["rot"]
        expect(rot and rot[0] < -0.2, "the joint's rotation %s is not -30 degrees about X" % (rot,))
    with j.step("Ctrl+Z undid the binding, which 割り当て then made again", soft=True):
        expect(new and bound_to(s, new[0]) == 0, "vertices stay bound to the joint after Ctrl+Z")
        expect(new and bound_to(t, new[0]) > 0, "the band selected no vertex to bind")
    with j.step("a small main window keeps the mode panel inside it"):
        main = lay.main
        j.display.x("windowsize", "--sync", main, SMALL[0], SMALL[1], check=False)
        j.display.x("windowmove", "--sync", main, 300, 200, check=False)
        panel = p.find(MODE_PANEL_TITLE)

        def inside():
            mx, my, mw, mh = p.geometry(main)
            x, y, w, h = p.geometry(panel)
            return (mw, mh) == SMALL and mx <= x and my <= y and x + w <= mx + mw and y + h <= my + mh
        Display.wait_until(inside, 10, "the mode panel lies inside the %dx%d main window (main %s, panel %s)"
                           % (SMALL + (p.geometry(main), p.geometry(panel))))
        p.only_windows()
    with j.step("the small window: the mode panel covers no pane, the information pane's rows are readable",
                soft=True):
        small = Layout(p)
        # The time table's pane runs the client's whole width (its caption's
        # left end may lie under the panel).
        mx, my, mw, mh = p.geometry(main)
        kx, ky, kw, kh = small.panes["keys"]
        panes = dict(small.panes, keys=(mx, ky, mw, kh))
        covered = [name for name, rect in panes.items() if overlap(p.geometry(panel), rect)]
        expect(not covered, "the mode panel %s covers the %s pane(s) %s"
               % (p.geometry(panel), covered, [panes[n] for n in covered]))
    with j.step("the small window: the views' distance pane shows its whole arrow", soft=True):
        run, cell = distance_arrow(p, small)
        expect(run * 3 >= cell[3], "the arrow's longest stroke is %d of the pane's %d pixels (pane at %s)"
               % (run, cell[3], cell))
    with j.step("the program ends through its close button"):
        j.close_program()


def journey_motion(j):
    """Sample → a key on the time table → a value typed in the key editor →
    a curve from the catalogue → preview played and stopped → joint and
    motion files saved and loaded into a new document."""
    files = os.path.join(j.folder, "files")
    os.makedirs(files, exist_ok=True)
    with j.step("start on the sample"):
        p = j.start(os.path.abspath(SAMPLE))
        lay = j.layout
    with j.step("モーション mode, motion '歩く' chosen in the list"):
        # The program may start in this mode: the click may change nothing.
        lay.mode("motion", changes=False)
        lay.info_tab(1)
        row = lay.pane_point("info", *lay.MOTION_ROW(0))
        p.click_at(*row)
        Display.wait_until(lambda: lay.row_selected(row), 5, "the motion's row is selected")
        p.only_windows()
    with j.step("time table: joint '腰', frame 20, キー追加"):
        p.click_at(*lay.timetable_row(1))
        p.click_at(*lay.timetable_frame(20))
        lay.click_pane("keys", lay.TIMETABLE["add_key"])
        p.only_windows()
    with j.step("the key editor takes a typed move value"):
        lay.type_into(lay.pane_point("edit", *lay.KEY_MOVE_Y), "0.25")
        p.only_windows()
    with j.step("キー補間変更 opens the catalogue, a curve is chosen"):
        lay.click_pane("keys", lay.TIMETABLE["curve"])
        wid = p.wait_window("補間カタログ", 10)
        lay.catalogue(wid, 1)
        p.wait_closed(wid, 10)
        p.only_windows()
    with j.step("the preview plays, then stops"):
        x, y, w, h = p.geometry(lay.main)
        p.click_at(x + lay.PREVIEW_BUTTON[0], y + lay.PREVIEW_BUTTON[1])
        wid = p.wait_window("モーションプレビュー", 15)
        strip = lay.PREVIEW_STRIP_ROWS
        Display.wait_until(lambda: lay.window_changes(wid, strip), 10, "the preview plays")
        p.click(wid, *lay.PREVIEW_STOP)
        Display.wait_until(lambda: not lay.window_changes(wid, strip), 10, "the preview stops")
        expect(not lay.window_changes(wid, strip, 1.0), "the preview still plays after stop")
        lay.close_window(wid)
        p.wait_closed(wid)
        p.only_windows()
    saved = os.path.join(files, "motion.vko")
    with j.step("名前を付けて保存 writes the document"):
        save_as(j, saved)
    s = fixtures.vko_summary(saved)
    waist = s["keys"].get((1, 0), [])
    with j.step("the key added at frame 20 is saved", soft=True):
        expect(any(k[0] == 20 for k in waist), "no key at frame 20 (frames: %s)" % [k[0] for k in waist])
    with j.step("the key keeps the move value typed in the editor", soft=True):
        expect(any(k[0] == 20 and abs(k[1][1] - 0.25) < 1e-4 for k in waist),
               "the key at frame 20 does not move y by 0.25 (%s)" % [k for k in waist if k[0] == 20])
    with j.step("the segment keeps the curve chosen in the catalogue", soft=True):
        expect(any(k[3] != 0 for k in waist), "every key of '腰' keeps curve 0")
    joints = os.path.join(files, "joints.VKJ")
    motions = os.path.join(files, "motions.VKM")
    with j.step("ジョイント書き込み writes the joint file"):
        lay.menu("file", "joint_save")
        file_dialog(j, SAVE_TITLE, joints)
        Display.wait_until(lambda: os.path.exists(joints), 10, "the joint file is written")
        p.only_windows()
    with j.step("モーション書き込み writes the motion file"):
        lay.menu("file", "motion_save")
        file_dialog(j, SAVE_TITLE, motions)
        Display.wait_until(lambda: os.path.exists(motions), 10, "the motion file is written")
        p.only_windows()
    with j.step("新規作成 opens a new document"):
        lay.menu("file", "new")
        Display.wait_until(lambda: p.find(MAIN_TITLE + " - [新規", exact=False), 10, "the new document opens")
        p.only_windows()
    with j.step("ジョイント読み込み: the question, オプション and the joints"):
        open_file(j, joints, "joint_load")
        box = p.wait_window(BOX_TITLE, 10)
        lay.answer_box(box, "ok", ("ok", "cancel"))
        p.wait_closed(box)
        wid = p.wait_window("オプション", 10)
        lay.dialog(wid, "オプション", "ok")
        p.wait_closed(wid)
        p.only_windows()
    with j.step("モーション読み込み 追加: モーション追加 takes every motion"):
        open_file(j, motions, "motion_load", "add")
        wid = p.wait_window("モーション追加", 10)
        lay.dialog(wid, "モーション追加", "ok")
        p.wait_closed(wid)
        p.only_windows()
    loaded = os.path.join(files, "loaded.vko")
    with j.step("the new document is saved"):
        save_as(j, loaded)
    with j.step("the new document has the joints and the key frames of the first", soft=True):
        t = fixtures.vko_summary(loaded)
        names = sorted(x["name"] for x in s["joints"].values())
        expect(sorted(x["name"] for x in t["joints"].values()) == names, "the joints differ")
        expect(sorted(t["motions"].values()) == sorted(s["motions"].values()),
               "the motions differ: %s, %s expected" % (t["motions"], s["motions"]))
        by_name = lambda d: {(d["joints"][ji]["name"], d["motions"][mi]): [k[:3] for k in v]
                             for (ji, mi), v in d["keys"].items()}
        expect(by_name(t) == by_name(s), "the key frames differ from the first document's")
    with j.step("the program ends through its close button"):
        j.close_program()


def journey_export(j):
    """Sample → .X and QRL through the export command → the .X read back by
    assimp: the character's faces, its joints as frames and bones, its
    motions as animations."""
    files = os.path.join(j.folder, "files")
    os.makedirs(files, exist_ok=True)
    sample = fixtures.vko_summary(SAMPLE)
    with j.step("start on the sample"):
        p = j.start(os.path.abspath(SAMPLE))
        lay = j.layout
    x_file = os.path.join(files, "character.x")
    with j.step("ファイルエクスポート to .X: the file dialog"):
        lay.menu("file", "export")
        file_dialog(j, SAVE_TITLE, x_file)
    with j.step("エクスポートオプション answered with OK writes the .X"):
        wid = p.wait_window("エクスポートオプション", 10)
        lay.dialog(wid, "エクスポートオプション", "ok")
        p.wait_closed(wid)
        Display.wait_until(lambda: os.path.exists(x_file), 10, "the .X is written")
        p.only_windows()
    qrl_file = os.path.join(files, "character.QRL")
    with j.step("ファイルエクスポート to QRL: the file dialog"):
        lay.menu("file", "export")
        file_dialog(j, SAVE_TITLE, qrl_file)
    with j.step("エクスポートオプション and QRLファイルオプション answered with OK write the QRL"):
        wid = p.wait_window("エクスポートオプション", 10)
        lay.dialog(wid, "エクスポートオプション", "ok")
        p.wait_closed(wid)
        wid = p.wait_window("QRLファイルオプション", 10)
        lay.dialog(wid, "QRLファイルオプション", "ok")
        p.wait_closed(wid)
        Display.wait_until(lambda: os.path.exists(qrl_file) and os.path.getsize(qrl_file) > 0, 10,
                           "the QRL is written")
        p.only_windows()
    facts = {}
    with j.step("assimp reads the .X"):
        facts = read_x(j, x_file)
    with j.step("the .X holds the character's faces", soft=True):
        faces = int(re.search(r"\tFace (\d+) \{", sample["text"]).group(1))
        expect(facts.get("faces") == faces, "%s faces read, %d expected" % (facts.get("faces"), faces))
    with j.step("the .X holds every joint as a frame, every bound one as a bone", soft=True):
        names = [joint["name"] for joint in sample["joints"].values()]
        missing = [n for n in names if n not in facts.get("node", [])]
        expect(not missing, "joints without a frame: %s" % missing)
        bound = {sample["joints"][i]["name"] for m in sample["meshes"] for i in m["binds"]}
        missing = sorted(bound - set(facts.get("bone", [])))
        expect(not missing, "bound joints without a bone: %s" % missing)
    with j.step("the .X holds every motion as an animation", soft=True):
        animations = [a.rsplit(" ", 2)[0] for a in facts.get("animation", [])]
        expect(sorted(animations) == sorted(sample["motions"].values()),
               "animations %s, motions %s" % (animations, list(sample["motions"].values())))
    with j.step("the program ends through its close button"):
        j.close_program()


def read_x(j, path):
    reader = os.path.join(j.bin_dir, "xread")
    result = subprocess.run([reader, path], capture_output=True)
    if result.returncode != 0:
        raise StepFailed("assimp cannot read %s: %s" % (path, result.stderr.decode(errors="replace")))
    facts = {}
    for line in result.stdout.decode("cp932", errors="replace").splitlines():
        key, _, value = line.partition(" ")
        if value.isdigit():
            facts[key] = int(value)
        else:
            facts.setdefault(key, []).append(value)
    return facts


RENDER_OPTION_TITLE = "描画オプション"
PREVIEW_TITLE = "モーションプレビュー"


def view_spot(lay):
    """A place in the top left view (the frame's first active view) where no
    joint stands: its lower left corner."""
    x, y, w, h = lay.views
    return (x + 24, y + h // 2 - 24)


def journey_focus(j):
    """Where the keyboard goes: started under LANG=C on a Japanese path; a
    rename undone by Ctrl+Z after a click in a view; Space with the button
    held in a view while the keyboard was on 割り当て; the preview after a
    second document is closed; Escape in a modal dialog after a click behind
    it."""
    files = os.path.join(j.folder, "files")
    os.makedirs(os.path.join(files, "作品 フォルダ"), exist_ok=True)
    sample = os.path.join(files, "作品 フォルダ", "作品 三.vko")
    shutil.copyfile(SAMPLE, sample)
    with j.step("started under LANG=C, the Japanese path on the command line opens"):
        p = j.start(sample, locale="C")
        lay = j.layout
        title = "%s - [作品 三.vko]" % MAIN_TITLE
        expect(p.find(title), "the main window's title is not '%s' (windows: %s)" % (title, p.titles()))
    add_joint(j)
    with j.step("a click in a view, then Ctrl+Z undoes the rename"):
        p.click_at(*view_spot(lay))
        p.key("ctrl+z")
        p.only_windows()
    with j.step("頂点割付: a band, 割り当て, Ctrl+Z (the keyboard stays on 割り当て)"):
        lay.mode("bind")
        p.drag(*lay.view_band())
        lay.click_pane("edit", lay.BIND_ASSIGN)
        p.key("ctrl+z")
        p.only_windows()
    with j.step("Space with the button held in a view"):
        j.display.x("mousemove", "--sync", *view_spot(lay))
        p.settled(lambda: j.display.x("mousedown", 1), "the program has taken the press")
        p.key("space")
        p.settled(lambda: j.display.x("mouseup", 1), "the program has taken the release")
        p.only_windows()
    saved = os.path.join(files, "focus.vko")
    with j.step("名前を付けて保存 writes the document"):
        save_as(j, saved)
    s = fixtures.vko_summary(saved)
    with j.step("Ctrl+Z after the click in the view took the rename back", soft=True):
        names = [joint["name"] for i, joint in s["joints"].items() if i >= 18]
        expect(len(names) == 1 and names[0] != NEW_JOINT, "the added joint is saved as %s" % names)
    with j.step("Space in the view pressed no button: nothing is bound", soft=True):
        new = [i for i in s["joints"] if i >= 18]
        expect(new and bound_to(s, new[0]) == 0, "vertices are bound to the added joint")
    with j.step("a band, 割り当て, Ctrl+Z; Tab, then Shift+Tab back to 割り当て, Space binds"):
        p.drag(*lay.view_band())
        lay.click_pane("edit", lay.BIND_ASSIGN)
        p.key("ctrl+z")
        p.key("Tab")
        p.key("shift+Tab")
        p.key("space")
        p.only_windows()
    again = os.path.join(files, "focus-bound.vko")
    with j.step("名前を付けて保存 writes the bound document"):
        save_as(j, again)
    with j.step("Space on 割り当て reached with Shift+Tab bound the band's vertices", soft=True):
        t = fixtures.vko_summary(again)
        expect(new and bound_to(t, new[0]) > 0, "no vertex is bound to the added joint")
    with j.step("モーション mode, motion '歩く'"):
        lay.mode("motion")
        lay.info_tab(1)
        p.click_at(*lay.pane_point("info", *lay.MOTION_ROW(0)))
        p.only_windows()
    with j.step("新規作成, then Ctrl+F4 closes it: the preview opens on the document left"):
        lay.menu("file", "new")
        Display.wait_until(lambda: p.find(MAIN_TITLE + " - [新規", exact=False), 10, "the new document opens")
        p.key("ctrl+F4")
        title = "%s - [focus-bound.vko]" % MAIN_TITLE
        Display.wait_until(lambda: p.find(title), 10, "the first document is in front again")
        x, y, w, h = p.geometry(lay.main)
        p.click_at(x + lay.PREVIEW_BUTTON[0], y + lay.PREVIEW_BUTTON[1])
        wid = p.wait_window(PREVIEW_TITLE, 10)
        lay.close_window(wid)
        p.wait_closed(wid)
        p.only_windows()
    for behind in ("main window", "mode panel"):
        with j.step("%s open, a click on the %s, then Escape closes it" % (RENDER_OPTION_TITLE, behind)):
            x, y, w, h = p.geometry(lay.main)
            p.click_at(x + lay.PREVIEW_OPTION_BUTTON[0], y + lay.PREVIEW_OPTION_BUTTON[1])
            wid = p.wait_window(RENDER_OPTION_TITLE, 10)
            if behind == "main window":
                p.click_at(x + w // 2, y + h - 8)  # the status bar
            else:
                p.click(p.find(MODE_PANEL_TITLE), 20, 10)
            p.key("Escape")
            p.wait_closed(wid, 5, "Escape closes %s" % RENDER_OPTION_TITLE)
            p.only_windows()
    with j.step("the program ends through its close button"):
        j.close_program()


def journey_lists(j):
    journey_lists_module.journey_lists(j, SAMPLE, NEW_JOINT, add_joint)


def journey_pending(j):
    journey_pending_module.journey_pending(j, os.path.abspath(SAMPLE))


JOURNEYS = [("model", journey_model), ("motion", journey_motion), ("export", journey_export),
            ("input", journey_input), ("lists", journey_lists), ("focus", journey_focus),
            ("pending", journey_pending)]


def run_journey(name, function, display, bin_dir, shots, root):
    j = Journey(name, display, bin_dir, shots, root)
    print("journey %s" % name, flush=True)
    try:
        function(j)
    except StepFailed as failure:
        if not j.failures:
            j.failures.append((None, str(failure)))
    except Exception:
        j.screenshot()
        j.failures.append((None, "%s: %s" % (j.current, traceback.format_exc())))
    finally:
        if j.program:
            j.program.stop()
    return j.failures, j.ran


def main():
    # A stopped run still closes its display and program.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(HERE, "..", "..", "build"))
    parser.add_argument("--display", help="X display number (default: the first free one)")
    parser.add_argument("--only", action="append", help="run only this journey (repeatable)")
    parser.add_argument("--repeat", type=int, default=1)
    parser.add_argument("--keep", action="store_true", help="keep the working folders")
    parser.add_argument("--ctest", action="store_true", help="run by CTest: skipped unless VESK_E2E=1")
    args = parser.parse_args()

    if args.ctest and os.environ.get("VESK_E2E") != "1":
        print("skipped: set VESK_E2E=1 to run the journeys")
        return 77
    missing = missing_tools()
    if missing:
        print("skipped: missing %s" % ", ".join(missing))
        return 77
    build = os.path.abspath(args.build)
    bin_dir = os.path.join(build, "bin")
    if not os.path.exists(os.path.join(bin_dir, "Vesk")):
        print("no program at %s" % bin_dir)
        return 1
    shots = os.path.join(build, "e2e")
    os.makedirs(shots, exist_ok=True)
    for old in os.listdir(shots):
        if old.endswith(".png"):
            os.remove(os.path.join(shots, old))

    selected = [(n, f) for n, f in JOURNEYS if not args.only or n in args.only]
    failed_runs = 0
    for run in range(args.repeat):
        root = tempfile.mkdtemp(prefix="vesk-e2e-", dir=build)
        display = Display(args.display, root)
        results = {}
        try:
            # Everything the journeys type: names and the paths of the run.
            display.preload_keysyms(NEW_JOINT + root, root)
            for name, function in selected:
                results[name] = run_journey(name, function, display, bin_dir, shots, root)
        finally:
            display.close()
        bad = False
        for name, (failures, ran) in results.items():
            expected = EXPECTED_TO_FAIL.get(name, {})
            unexpected = [m for title, m in failures if title not in expected]
            if unexpected:
                bad = True
                print("FAIL %s\n  %s" % (name, "\n  ".join(m for _, m in failures)))
            elif failures:
                print("XFAIL %s\n  %s" % (name, "\n  ".join(
                    "%s\n    (expected: %s)" % (m, expected[title]) for title, m in failures)))
            else:
                print("PASS %s" % name)
            stale = [title for title in expected if title in ran and title not in [t for t, _ in failures]]
            if stale and not unexpected:
                print("  now passing, take off EXPECTED_TO_FAIL: %s" % "; ".join(stale))
        if bad:
            failed_runs += 1
            print("run %d: working folders kept in %s" % (run + 1, root))
        elif not args.keep:
            shutil.rmtree(root, ignore_errors=True)
    if args.repeat > 1:
        print("%d of %d runs passed" % (args.repeat - failed_runs, args.repeat))
    return 1 if failed_runs else 0


if __name__ == "__main__":
    sys.exit(main())
