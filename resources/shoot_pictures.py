#!/usr/bin/env python3
"""Takes the pictures of the user's guide and of docs/ from the built program,
so that they show the program as it is and change when it does. Run after a
build (Xvfb, openbox, xdotool, xwininfo and ImageMagick's import are needed,
as for the journey suite, docs/e2e.md):

    python3 resources/shoot_pictures.py                  # every picture
    python3 resources/shoot_pictures.py --only panes.png keyframes.png

The program itself (build/bin/Vesk on samples/figure.vko) runs on a display of
its own, 1400 x 900 as the journeys' and driven with real X input, for the
pictures of the main window; the views' and the preview's pictures come from
their screenshot tests (EditViewTest.ScreenshotsWhenAsked and
PreviewTest.DISABLED_Screenshot) run on a 1600 x 1000 display. Every picture is
written to docs/ (the guide's pages show them from there, app/CMakeLists.txt).
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

import layout  # noqa: E402
import xsession  # noqa: E402
from xsession import MAIN_TITLE, Display, Program, StepFailed  # noqa: E402

SAMPLE = os.path.join(ROOT, "samples", "figure.vko")
# The joint tree's rows, one under the other.
TREE_ROW = 17


def settle(seconds=1.0):
    """The program draws after a change through its event loop; a picture
    taken at once may catch half of it."""
    time.sleep(seconds)


def crop(display, path, x, y, w, h):
    subprocess.run(["import", "-display", display.name, "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y),
                    "+repage", path], check=True, capture_output=True)


class MainWindowShots:
    """The program started on the sample; each method leaves it in the state
    of its picture and takes it."""

    def __init__(self, display, bin_dir, folder):
        self.display = display
        self.p = Program(display, bin_dir, folder, [SAMPLE])
        self.p.main = Display.wait_until(lambda: self.p.find(MAIN_TITLE, exact=False), 30, "the main window opens")
        settle(2.0)
        self.lay = layout.Layout(self.p)

    def close(self):
        self.p.stop()

    def vesk_sample(self, path):
        # The first start: the sample in the finished frame.
        self.display.screenshot(path)

    def vesk_menu(self, path):
        x, y, w, h = self.p.geometry(self.lay.main)
        self.p.click_at(x + layout.MENU_BAR["view"], y + 8)
        settle()
        crop(self.display, path, x, y, 600, 330)
        self.p.key("Escape")
        self.p.key("Escape")
        settle()

    def panes(self, path):
        # The waist's branch opened in the tree and its first child, the
        # right thigh, chosen, so the edit pane shows a joint's pages. (A
        # click on the chosen Root would start renaming it.)
        self.lay.info_tab(0)
        x, y = self.lay.JOINT_TREE_ROOT
        self.p.click_at(*self.lay.pane_point("info", x + 14, y + TREE_ROW))
        self.p.key("asterisk", "Down")
        settle()
        self.display.screenshot(path)

    def keyframes(self, path):
        # Motion editing, the walk, the waist's row at frame 12.
        self.lay.mode("motion")
        self.lay.info_tab(1)
        self.p.click_at(*self.lay.pane_point("info", *self.lay.MOTION_ROW(0)))
        self.p.click_at(*self.lay.timetable_row(1))
        self.p.click_at(*self.lay.timetable_frame(12))
        settle()
        self.display.screenshot(path)

    def keyframe_editors(self, path):
        # The waist's key at frame 0 selected: the edit pane shows its values.
        row_y = self.lay.timetable_row(1)[1]
        x0 = self.lay.pane_point("keys", self.lay.TIMETABLE["frame0_x"] + 2, 0)[0]
        self.p.click_at(x0, row_y)
        settle()
        self.display.screenshot(path)


MAIN_WINDOW = [("vesk-sample.png", "vesk_sample"), ("vesk-menu.png", "vesk_menu"), ("panes.png", "panes"),
               ("keyframes.png", "keyframes"), ("keyframe-editors.png", "keyframe_editors")]
FROM_TESTS = [
    (("edit-view-joint.png", "edit-view-motion.png"), "render_tests", "EditViewTest.ScreenshotsWhenAsked",
     "VESK_VIEW_SHOTS", "folder"),
    (("preview-walk.png",), "panes_tests", "PreviewTest.DISABLED_Screenshot", "VESK_SHOT", "file"),
]


def shoot_main_window(names, bin_dir, out, work):
    wanted = [(n, m) for n, m in MAIN_WINDOW if n in names]
    if not wanted:
        return []
    display = Display(log_folder=work)
    shots = None
    try:
        shots = MainWindowShots(display, bin_dir, os.path.join(work, "program"))
        for name, method in wanted:
            getattr(shots, method)(os.path.join(out, name))
            print("took", name)
        return [n for n, _ in wanted]
    finally:
        if shots:
            shots.close()
        display.close()


def shoot_from_tests(names, bin_dir, out, work):
    wanted = [t for t in FROM_TESTS if any(n in names for n in t[0])]
    if not wanted:
        return []
    xsession.SCREEN = (1600, 1000)
    display = Display(log_folder=work)
    taken = []
    try:
        for files, program, test, variable, kind in wanted:
            env = dict(display.env, QT_QPA_PLATFORM="xcb")
            env[variable] = os.path.abspath(out) if kind == "folder" else os.path.abspath(os.path.join(out, files[0]))
            result = subprocess.run([os.path.join(bin_dir, program), "--gtest_also_run_disabled_tests",
                                     "--gtest_filter=" + test], cwd=os.path.dirname(bin_dir), env=env,
                                    capture_output=True)
            if result.returncode != 0:
                raise StepFailed("%s failed:\n%s" % (test, result.stdout.decode(errors="replace")[-2000:]))
            taken += list(files)
            print("took", ", ".join(files))
        return taken
    finally:
        display.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"), help="the build folder")
    parser.add_argument("--out", default=os.path.join(ROOT, "docs"), help="where the pictures go")
    parser.add_argument("--only", nargs="*", help="these pictures only")
    args = parser.parse_args()
    missing = xsession.missing_tools()
    if missing:
        print("missing: %s (see docs/e2e.md)" % ", ".join(missing))
        return 2
    bin_dir = os.path.join(os.path.abspath(args.build), "bin")
    every = [n for n, _ in MAIN_WINDOW] + [n for t in FROM_TESTS for n in t[0]]
    names = set(args.only or every)
    unknown = names - set(every)
    if unknown:
        print("no such picture: %s" % ", ".join(sorted(unknown)))
        return 2
    with tempfile.TemporaryDirectory(prefix="vesk-pictures-") as work:
        taken = shoot_main_window(names, bin_dir, args.out, work)
        taken += shoot_from_tests(names, bin_dir, args.out, work)
    print("%d pictures in %s" % (len(taken), args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
