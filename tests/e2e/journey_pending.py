"""Two documents and typing left pending while the active document changes:
a motion's rename box left open and Ctrl+F4, a joint name typed without
Enter and the ウィンドウ menu, the last document closed with the rename box
open; every saved file holds what was typed in it and nothing typed in the
other."""
import os
import shutil

import fixtures
from xsession import BOX_TITLE, MAIN_TITLE, Display, StepFailed

OPEN_TITLE = "開く"
# The ウィンドウ menu: its title on the menu bar (from the client's left, 8
# pixels down); the open documents are its last entries, one every 22
# pixels, the last one 13 pixels above the menu's bottom edge.
WINDOW_MENU_X = 197
WINDOW_ITEM_STEP = 22
WINDOW_LAST_ITEM = 13


def expect(condition, message):
    if not condition:
        raise StepFailed(message)


def title_of(name):
    return "%s - [%s]" % (MAIN_TITLE, name)


def wait_title(j, name):
    Display.wait_until(lambda: j.program.find(title_of(name)), 10, "%s is the active document" % name)


def open_file(j, path):
    p, lay = j.program, j.layout
    lay.menu("file", "open")
    wid = p.wait_window(OPEN_TITLE, 15)
    lay.file_dialog_accept(wid, path)
    p.wait_closed(wid, 15, "the file dialog closes")
    wait_title(j, os.path.basename(path))
    p.only_windows()


def window_menu(j, number, count):
    """Chooses the numbered document (1 is the first) of the count listed at
    the foot of the ウィンドウ menu."""
    p, lay = j.program, j.layout
    x, y, w, h = p.geometry(lay.main)
    before = set(p.windows())
    p.click_at(x + WINDOW_MENU_X, y + 8)

    def popup():
        for wid in set(p.windows()) - before:
            g = p.geometry(wid, check=False)
            if g and g[3] > WINDOW_ITEM_STEP * count:
                return g
        return None
    mx, my, mw, mh = Display.wait_until(popup, 5, "the ウィンドウ menu opens")
    p.click_at(mx + 40, my + mh - WINDOW_LAST_ITEM - WINDOW_ITEM_STEP * (count - number))


def rename_box_opens(j, row):
    """A click selects the motion's row; a second click on the selected row
    opens the rename box over its name, which hides the selection colour."""
    p, lay = j.program, j.layout
    point = lay.pane_point("info", *lay.MOTION_ROW(row))
    p.click_at(*point)
    Display.wait_until(lambda: lay.row_selected(point), 5, "the motion's row is selected")
    p.click_at(point[0] + 8, point[1])
    Display.wait_until(lambda: not lay.row_selected(point), 5, "the rename box opens")
    p.key("End")


def answer_save_question(j, answer):
    p, lay = j.program, j.layout
    box = p.wait_window(BOX_TITLE, 10, what="the question whether to save the changes")
    lay.answer_box(box, answer, ("yes", "no", "cancel"))
    p.wait_closed(box)


def has_dark_text(lay, left, top, right, bottom):
    """Whether a rectangle of the screen shows a text's dark pixels."""
    w, h, pixels = lay.p.display.grab()
    for yy in range(top, bottom):
        for xx in range(left, right):
            i = (yy * w + xx) * 3
            if max(pixels[i:i + 3]) < 90:
                return True
    return False


def journey_pending(j, sample):
    files = os.path.join(j.folder, "files")
    os.makedirs(files, exist_ok=True)
    first = os.path.join(files, "first.vko")
    second = os.path.join(files, "second.vko")
    for path in (first, second):
        shutil.copyfile(sample, path)
    original = fixtures.vko_summary(sample)
    waist, wave, walk = original["joints"][1]["name"], original["motions"][1], original["motions"][0]

    with j.step("start on first.vko, 開く second.vko"):
        p = j.start(first)
        lay = j.layout
        wait_title(j, "first.vko")
        open_file(j, second)
    with j.step("モーション tab: the rename box of '%s' left open with Q typed, Ctrl+F4" % wave):
        lay.info_tab(1)
        rename_box_opens(j, 1)
        p.type("Q")
        p.key("ctrl+F4")
        answer_save_question(j, "yes")
        wait_title(j, "first.vko")
        p.only_windows()
    with j.step("second.vko was saved with the rename, first.vko is untouched", soft=True):
        s = fixtures.vko_summary(second)
        expect(s["motions"][1] == wave + "Q", "second.vko's motion 1 is '%s'" % s["motions"][1])
        expect(open(first, "rb").read() == open(sample, "rb").read(), "first.vko was written")

    with j.step("開く second.vko again; joint '%s' chosen, Q typed into the name field without Enter" % waist):
        open_file(j, second)
        lay.mode("motion")
        p.click_at(*lay.timetable_row(1))
        lay.mode("joint")
        p.click_at(*lay.pane_field("edit", 0, lay.JOINT_NAME))
        p.key("End")
        p.type("Q")
        p.only_windows()
    with j.step("the ウィンドウ menu makes first.vko active"):
        window_menu(j, 1, 2)
        wait_title(j, "first.vko")
        p.only_windows()
    with j.step("first.vko is saved through 上書き保存"):
        before = os.stat(first).st_mtime_ns
        lay.menu("file", "save")
        Display.wait_until(lambda: os.stat(first).st_mtime_ns != before, 10, "first.vko is written")
        p.only_windows()
    with j.step("the ウィンドウ menu makes second.vko active, it is saved"):
        window_menu(j, 2, 2)
        wait_title(j, "second.vko")
        before = os.stat(second).st_mtime_ns
        lay.menu("file", "save")
        Display.wait_until(lambda: os.stat(second).st_mtime_ns != before, 10, "second.vko is written")
        p.only_windows()
    with j.step("the joint name typed in second.vko is saved there and only there", soft=True):
        s, f = fixtures.vko_summary(second), fixtures.vko_summary(first)
        expect(s["joints"][1]["name"] == waist + "Q", "second.vko's joint 1 is '%s'" % s["joints"][1]["name"])
        expect(s["joints"][0]["name"] == original["joints"][0]["name"], "second.vko's root was renamed")
        for key in ("joints", "motions", "keys"):
            expect(f[key] == original[key], "first.vko's %s differ from the sample's" % key)

    with j.step("first.vko closed; the last document's rename box of '%s' left open with R, Ctrl+F4" % walk):
        window_menu(j, 1, 2)
        wait_title(j, "first.vko")
        p.key("ctrl+F4")
        wait_title(j, "second.vko")
        lay.info_tab(1)
        rename_box_opens(j, 0)
        p.type("R")
        p.key("ctrl+F4")
        answer_save_question(j, "yes")
        Display.wait_until(lambda: p.find(MAIN_TITLE), 10, "no document is open")
        p.only_windows()
    with j.step("no rename box is left over the empty motion list", soft=True):
        x, y = lay.pane_point("info", *lay.MOTION_ROW(0))
        expect(not has_dark_text(lay, x - 40, y - 6, x + 60, y + 6), "a rename box is still drawn")
    with j.step("second.vko holds both renames", soft=True):
        s = fixtures.vko_summary(second)
        expect(s["motions"] == {0: walk + "R", 1: wave + "Q"}, "second.vko's motions are %s" % s["motions"])
        expect(s["joints"][1]["name"] == waist + "Q", "second.vko's joint 1 is '%s'" % s["joints"][1]["name"])
    with j.step("the program ends through its close button"):
        j.close_program()
