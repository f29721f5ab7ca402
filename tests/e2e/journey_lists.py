"""The check-box lists driven from the keyboard: the import's object list
ticked with Space after the arrows brought the focus into it, and the
vertex list's rows, selected with Home and Shift+End, all locked with one
Space."""
import os

import fixtures
from xsession import BOX_TITLE, Display, StepFailed

OPEN_TITLE = "開く"
SAVE_TITLE = "名前を付けて保存"


def expect(condition, message):
    if not condition:
        raise StepFailed(message)


def save_as(j, path):
    p, lay = j.program, j.layout
    lay.menu("file", "save_as")
    wid = p.wait_window(SAVE_TITLE, 10)
    lay.file_dialog_accept(wid, path)
    p.wait_closed(wid, 10)
    Display.wait_until(lambda: os.path.exists(path), 10, "%s is written" % os.path.basename(path))
    p.only_windows()


def bound_to(summary, joint):
    return sum(m["binds"].count(joint) for m in summary["meshes"])


def journey_lists(j, sample, new_joint, add_joint):
    files = os.path.join(j.folder, "files")
    os.makedirs(files, exist_ok=True)
    model, objects = fixtures.write_mqo(files)
    with j.step("start on the sample"):
        p = j.start(os.path.abspath(sample))
        lay = j.layout
    with j.step("メッシュ tab, 追加, the model, the message answered"):
        lay.info_tab(2)
        lay.click_pane("info", lay.INFO_ADD_BUTTON)
        wid = p.wait_window(OPEN_TITLE, 10)
        lay.file_dialog_accept(wid, model)
        p.wait_closed(wid, 10)
        box = p.wait_window(BOX_TITLE, 10)
        lay.answer_box(box, "ok")
        p.wait_closed(box)
    with j.step("メッシュリスト: the arrows bring the focus from 決定 into the list, Space ticks each row"):
        wid = p.wait_window("メッシュリスト", 10)
        # 決定 has the focus; the arrows go on to キャンセル and the list,
        # whose first row shows the focus frame.
        p.key("Down", "Down")
        for row in range(len(objects)):
            if row:
                p.key("Down")
            p.key("space")
        lay.mesh_list(wid, "ok")
        p.wait_closed(wid)
    with j.step("インポートオプション answered with OK, the import ends"):
        wid = p.wait_window("インポートオプション", 10)
        lay.dialog(wid, "インポートオプション", "ok")
        p.wait_closed(wid)
        Display.wait_until(lambda: p.find("ファイル読み込み") is None, 20, "the import ends")
        p.only_windows()
    add_joint(j)
    with j.step("頂点割付: a band selects vertices, 割り当て binds them to the new joint"):
        lay.mode("bind")
        p.drag(*lay.view_band())
        lay.click_pane("edit", lay.BIND_ASSIGN)
        p.only_windows()
    bound = os.path.join(files, "bound.vko")
    with j.step("名前を付けて保存 writes the bound document"):
        save_as(j, bound)
    with j.step("選択中の頂点: a click in the list, Home, Shift+End to the last row, Space locks them all"):
        # A row just above the button strip (the list is full of the band's rows).
        p.click_at(*lay.pane_point("edit", lay.BIND_ASSIGN[0], lay.BIND_ASSIGN[1] - 50))
        p.key("Home")
        p.key("shift+End")
        p.key("space")
        p.only_windows()
    with j.step("Root chosen in the joint tree, 割り当て binds no locked vertex"):
        lay.info_tab(0)
        p.click_at(*lay.pane_point("info", *lay.JOINT_TREE_ROOT))
        lay.click_pane("edit", lay.BIND_ASSIGN)
        p.only_windows()
    locked = os.path.join(files, "locked.vko")
    with j.step("名前を付けて保存 writes the locked document"):
        save_as(j, locked)
    s, t = fixtures.vko_summary(bound), fixtures.vko_summary(locked)
    with j.step("every object ticked with Space is imported", soft=True):
        names = [m["name"] for m in s["meshes"]]
        missing = [o["name"] for o in objects if o["name"] not in names]
        expect(not missing, "objects missing: %s" % missing)
    new = [i for i, joint in s["joints"].items() if joint["name"] == new_joint]
    with j.step("the locked rows kept their joint through 割り当て to Root", soft=True):
        expect(new, "no joint named '%s'" % new_joint)
        before, after = bound_to(s, new[0]), bound_to(t, new[0])
        expect(before > 1, "the band bound %d vertices" % before)
        expect(after == before, "%d of %d vertices stayed locked on the joint" % (after, before))
    with j.step("the program ends through its close button"):
        j.close_program()
