"""Where the controls are. The docked panes are found on the screen by their
caption bars (the caption colour, 16 pixels high, inside the main window);
a control of a pane, of a dialog or of a message box is an offset from the
pane's or the window's edges, taken from the program's resources (dialog
templates, panel layouts, the panes' fixed sizes) or from the Qt dialog's
own layout. Negative offsets count from the right or bottom edge."""
import time

from xsession import MAIN_TITLE, MODE_PANEL_TITLE, Display, StepFailed

CAPTION = (10, 36, 106)
# A selected row of a list view.
SELECTED = (48, 140, 198)

# The menu bar's items (offset from the client's left, 8 pixels down) and
# each menu's items (offset below the menu bar); the File menu of a
# document with one recent file.
MENU_BAR = {"file": 28, "edit": 82, "view": 137}
MENU_ITEMS = {
    "file": {"new": 30, "open": 51, "close": 73, "save": 95, "save_as": 117, "export": 142,
             "joint_load": 165, "joint_save": 187, "motion_load": 211, "motion_save": 233, "exit": 282},
}
MENU_ITEM_X = 70
# A submenu's items, from its top.
SUBMENU_ITEMS = {("file", "motion_load"): {"add": 0, "assign": 22}}

# Modal dialogs from their templates: size in dialog units and the
# controls' rectangles (x, y, width, height) in dialog units; a click goes to
# the centre of the rectangle scaled by the client size over the template
# size, so it follows the font the dialog was laid out with.
TEMPLATES = {
    "エクスポートオプション": ((220, 130), {"ok": (106, 112, 50, 14), "cancel": (163, 112, 50, 14)}),
    "インポートオプション": ((180, 110), {"ok": (66, 90, 50, 14), "cancel": (123, 90, 50, 14)}),
    "オプション": ((160, 50), {"ok": (46, 30, 50, 14), "cancel": (103, 30, 50, 14),
                              "add_joints": (7, 9, 146, 10)}),
    "モーション追加": ((180, 170), {"ok": (66, 150, 50, 14), "cancel": (123, 150, 50, 14),
                                 "new": (7, 131, 100, 10)}),
    "QRLファイルオプション": ((143, 45), {"ok": (5, 25, 50, 14), "cancel": (85, 25, 50, 14)}),
}
# The mesh choice lays its buttons out from panel layout 192 under the list:
# 決定 at the bottom left, キャンセル at the bottom right (pixels).
MESH_LIST = {"ok": (48, -18), "cancel": (-48, -18)}

# The mode panel's buttons (panel layout 195): モード column and コマンド
# column, one row every 20 pixels under the headers.
MODE_PANEL = {"joint": (39, 31), "motion": (39, 51),
              "select": (125, 31), "place": (125, 51), "bind": (125, 72), "detail": (125, 92)}

# The side panes' child dialogs sit under the caption at 19 pixels; dialog
# units scale like the modal dialogs' (the same font): x 1.75, y 1.623.
PANE_DIALOG_TOP = 19
DLU = (1.75, 1.623)
# Joint mode, edit pane: the joint page (template 243, 131 units high) and
# the base pose page under it (template 165).
JOINT_NAME = (35, 75, 75, 12)
JOINT_MOVE_TOP = 131
JOINT_ROT_X = (70, 51, 30, 12)
# The bind panel's vertex list sits at the pane's bottom; 割り当て is its
# first button (template 164: 5, 171, 45, 15 of 191 units).
BIND_ASSIGN = (40, -25)
# Motion mode, edit pane, キーフレーム page: the move editor's Y field.
KEY_MOVE_Y = (101, 168)

# The time table (key-frame pane): the current-frame field, the joint rows
# under the ruler, the ruler's frame 0 and pixels per frame, the command
# strip's buttons.
TIMETABLE = {"frame_field": (31, 32), "first_row": 56, "row_height": 16, "name_x": 52,
             "ruler_y": 31, "frame0_x": 101, "frame_width": 6.045,
             "add_key": (54, 133), "delete_key": (154, 133), "curve": (254, 133)}
# 補間カタログ: the curves two to a row, 130 by 64 pixels each.
CATALOGUE_ITEM = (65, 34, 130, 64)
# The main toolbar row of window toolbar 167: the motion preview button.
PREVIEW_BUTTON = (98, 64)
# The next one: the preview's options (描画オプション).
PREVIEW_OPTION_BUTTON = (121, 64)
# モーションプレビュー: the player strip at the bottom, stop then play.
PREVIEW_STOP = (18, -15)
PREVIEW_PLAY = (51, -15)
# The strip's slider and frame number: they move only while the motion plays
# (the picture above is drawn again all the time, with its frame rate).
PREVIEW_STRIP_ROWS = (-30, 0)


def find_bars(w, h, pixels, region):
    """Caption bars inside region: (left, top, width, height), found from
    their right ends (the caption text sits on the left)."""
    rx, ry, rw, rh = region
    ends = {}
    for y in range(max(ry, 0), min(ry + rh, h)):
        row = pixels[y * w * 3:(y + 1) * w * 3]
        x = max(rx, 0)
        limit = min(rx + rw, w)
        while x < limit:
            if row[x * 3] == CAPTION[0] and row[x * 3 + 1] == CAPTION[1] and row[x * 3 + 2] == CAPTION[2]:
                start = x
                while x < limit and row[x * 3:x * 3 + 3] == bytes(CAPTION):
                    x += 1
                if x - start >= 20:
                    ends.setdefault(x, []).append((y, start))
            else:
                x += 1
    bars = []
    for end, rows in ends.items():
        rows.sort()
        group = [rows[0]]
        for row in rows[1:] + [(None, None)]:
            if row[0] is not None and row[0] == group[-1][0] + 1:
                group.append(row)
                continue
            if 15 <= len(group) <= 17:
                left = min(s for _, s in group)
                if end - left >= 60:
                    bars.append((left, group[0][0], end - left, len(group)))
            if row[0] is not None:
                group = [row]
    return bars


class Layout:
    TEMPLATES, MESH_LIST, MODE_PANEL = TEMPLATES, MESH_LIST, MODE_PANEL
    JOINT_NAME, JOINT_MOVE_TOP, JOINT_ROT_X, BIND_ASSIGN, KEY_MOVE_Y = (
        JOINT_NAME, JOINT_MOVE_TOP, JOINT_ROT_X, BIND_ASSIGN, KEY_MOVE_Y)
    TIMETABLE, CATALOGUE_ITEM = TIMETABLE, CATALOGUE_ITEM
    PREVIEW_BUTTON, PREVIEW_OPTION_BUTTON, PREVIEW_STOP, PREVIEW_PLAY, PREVIEW_STRIP_ROWS = (
        PREVIEW_BUTTON, PREVIEW_OPTION_BUTTON, PREVIEW_STOP, PREVIEW_PLAY, PREVIEW_STRIP_ROWS)

    def __init__(self, program):
        self.p = program
        self.main = program.find(MAIN_TITLE, exact=False)
        if not self.main:
            raise StepFailed("no main window")
        # The panes may still be painting their first picture.
        failure = []

        def located():
            try:
                self.locate()
                return True
            except StepFailed as error:
                failure[:] = [error]
                return False
        try:
            Display.wait_until(located, 10, "the panes are found")
        except StepFailed:
            raise failure[0] if failure else StepFailed("the panes are not found")

    def locate(self):
        """Finds the three docked panes: (left, top, width, height) each."""
        client = self.p.geometry(self.main)
        w, h, pixels = self.p.display.grab()
        bars = find_bars(w, h, pixels, client)
        if len(bars) < 3:
            raise StepFailed("the three docked panes are not all shown (caption bars found: %s)" % bars)
        bottom = max(bars, key=lambda b: b[1])
        sides = [b for b in bars if b is not bottom and b[1] < bottom[1]]
        left = min(sides, key=lambda b: b[0])
        right = max(sides, key=lambda b: b[0] + b[2])
        cx, cy, cw, ch = client
        self.panes = {
            # The mode panel may cover the left of the information pane's
            # caption; the pane starts at the client's left like the bottom one.
            "info": (bottom[0], left[1], left[0] + left[2] - bottom[0], bottom[1] - left[1] - 4),
            "edit": (right[0], right[1], right[2], bottom[1] - right[1] - 4),
            # Down to the status bar.
            "keys": (bottom[0], bottom[1], bottom[2], cy + ch - 22 - bottom[1]),
        }
        self.views = (left[0] + left[2] + 4, left[1], right[0] - left[0] - left[2] - 8, bottom[1] - left[1] - 4)

    def pane_point(self, pane, dx, dy):
        x, y, w, h = self.panes[pane]
        px = x + w // 2 if dx is None else x + (dx if dx >= 0 else w + dx)
        return (px, y + (dy if dy >= 0 else h + dy))

    def click_pane(self, pane, offset, button=1, repeat=1):
        self.p.click_at(*self.pane_point(pane, *offset), button=button, repeat=repeat)

    # -- the information pane -------------------------------------------
    # Tabs across the top under the caption; the add button over the bottom
    # 30 pixels of the mesh and motion pages.
    INFO_TAB_Y = 32
    INFO_TAB_X = [45, 140, 235]
    INFO_ADD_BUTTON = (None, -18)
    # The joint page's tree: the Root item, first line.
    JOINT_TREE_ROOT = (95, 62)

    @staticmethod
    def MOTION_ROW(row):
        """The motion list: the name column of a row under the header."""
        return (120, 74 + 14 * row)

    def info_tab(self, index):
        x, y, w, h = self.panes["info"]
        self.p.click_at(x + self.INFO_TAB_X[index], y + self.INFO_TAB_Y)

    # -- menus ----------------------------------------------------------
    def menu(self, menu, item, sub=None):
        x, y, w, h = self.p.geometry(self.main)
        self.p.click_for_popup(x + MENU_BAR[menu], y + 8, what="the %s menu" % menu)
        iy = y + 8 + MENU_ITEMS[menu][item]
        if sub is None:
            self.p.click_at(x + MENU_ITEM_X, iy)
        else:
            # The menu is as wide as its longest entry (the recent files):
            # the submenu is found as the pop-up window that opens right of
            # the pointer, its entries one under the other from its top.
            before = set(self.p.windows())
            self.p.display.x("mousemove", "--sync", x + MENU_ITEM_X, iy)

            def submenu():
                for wid in set(self.p.windows()) - before:
                    g = self.p.geometry(wid, check=False)
                    if g and g[0] > x + MENU_ITEM_X + 100:
                        return g
                return None
            sx, sy, sw, sh = Display.wait_until(submenu, 5, "the submenu opens")
            self.p.click_at(sx + 40, sy + 12 + SUBMENU_ITEMS[(menu, item)][sub])

    # -- dialogs --------------------------------------------------------
    def dialog(self, wid, title, control):
        """Clicks a control of a modal dialog from its template."""
        (tw, th), controls = TEMPLATES[title]
        x, y, w, h = self.p.geometry(wid)
        cx, cy, cw, ch = controls[control]
        self.p.click_at(x + int((cx + cw / 2) * w / tw), y + int((cy + ch / 2) * h / th))

    def mesh_list(self, wid, control):
        self.p.click(wid, *MESH_LIST[control])

    def mode(self, button, changes=True):
        """A mode panel button; when the mode changes, returns once the edit
        pane shows the new mode's page."""
        wid = self.p.find(MODE_PANEL_TITLE)
        if not wid:
            raise StepFailed("the mode panel is not shown")
        before = self.pane_picture("edit")
        self.p.click(wid, *MODE_PANEL[button])
        if changes:
            Display.wait_until(lambda: self.pane_picture("edit") != before, 10,
                               "the edit pane shows the %s mode's page" % button)

    def pane_field(self, pane, top, rect):
        """The centre of a control of a pane's child dialog (dialog units;
        top: the child dialog's place under the first one, in units)."""
        x, y, w, h = self.panes[pane]
        cx, cy, cw, ch = rect
        return (x + int((cx + cw / 2) * DLU[0]), y + PANE_DIALOG_TOP + int((top + cy + ch / 2) * DLU[1]))

    def type_into(self, point, text):
        """A click into a field, a triple click to take its whole text, the
        new text and Enter."""
        self.p.click_at(*point)
        self.p.click_at(*point, repeat=3)
        self.p.type(text)
        self.p.key("Return")

    def timetable_row(self, row):
        t = TIMETABLE
        return self.pane_point("keys", t["name_x"], t["first_row"] + t["row_height"] * row)

    def timetable_frame(self, frame):
        t = TIMETABLE
        return self.pane_point("keys", t["frame0_x"] + int(t["frame_width"] * frame + t["frame_width"] / 2),
                               t["ruler_y"])

    def view_band(self):
        """A band over the middle of the top-left view, where the character
        stands."""
        x, y, w, h = self.views
        qw, qh = w // 2, h // 2
        cx = x + qw // 2
        return (cx - 60, y + 40), (cx + 60, y + qh - 10)

    def answer_box(self, wid, answer, buttons=("ok",)):
        """A message box's buttons (given in their order) sit at its bottom
        right, the last one 51 pixels from the right edge, one every 85
        pixels to the left."""
        if answer not in buttons:
            raise StepFailed("the message box has no '%s' button" % answer)
        place = len(buttons) - 1 - list(buttons).index(answer)
        x, y, w, h = self.p.geometry(wid)
        self.p.click_at(x + w - 51 - 85 * place, y + h - 23)

    def file_dialog_accept(self, wid, path):
        """Qt's file dialog: the name field left of the accept button on the
        second row from the bottom; a click on the field's label closes the
        completion list the typing opened."""
        x, y, w, h = self.p.geometry(wid)
        self.p.click_at(x + 200, y + h - 53, repeat=3)
        self.p.type(path)
        self.p.click_at(x + 20, y + h - 53)
        self.p.click_at(x + w - 52, y + h - 53)

    def pixel(self, x, y):
        w, h, pixels = self.p.display.grab()
        return tuple(pixels[(y * w + x) * 3:(y * w + x) * 3 + 3])

    def row_selected(self, point):
        """Whether the list row through point shows the selection colour
        right of its text."""
        colour = self.pixel(point[0] + 60, point[1])
        return all(abs(a - b) <= 6 for a, b in zip(colour, SELECTED))

    def catalogue(self, wid, index):
        cx, cy, cw, ch = CATALOGUE_ITEM
        self.p.click(wid, cx + cw * (index % 2), cy + ch * (index // 2))

    def pane_picture(self, pane):
        x, y, w, h = self.panes[pane]
        sw, sh, pixels = self.p.display.grab()
        return b"".join(pixels[(row * sw + x) * 3:(row * sw + x + w) * 3] for row in range(y, y + h))

    def window_picture(self, wid, rows):
        x, y, w, h = self.p.geometry(wid)
        sw, sh, pixels = self.p.display.grab()
        top = y + (rows[0] if rows[0] >= 0 else h + rows[0])
        bottom = y + (rows[1] if rows[1] > 0 else h + rows[1])
        return b"".join(pixels[(row * sw + x) * 3:(row * sw + x + w) * 3] for row in range(top, bottom))

    def window_changes(self, wid, rows=(0, 0), interval=0.4):
        """Whether the window's picture (the rows given, from the top or,
        negative, the bottom) changes within the interval."""
        first = self.window_picture(wid, rows)
        time.sleep(interval)
        return self.window_picture(wid, rows) != first

    def close_window(self, wid):
        """The close button of the window manager's title bar, over the
        client's top right corner."""
        x, y, w, h = self.p.geometry(wid)
        self.p.click_at(x + w - 11, y - 11)

    def mesh_list_tick(self, wid, row, key=False):
        """CCTLISTMeshSelect: the check box of a row (rows 14 pixels high
        under the header); or, with key, a click on the row's name and the
        Space key."""
        x, y, w, h = self.p.geometry(wid)
        middle = 27 + 14 * row
        if middle > h - 40:
            raise StepFailed("row %d lies below the list (%d pixels high)" % (row, h))
        if key:
            self.p.click(wid, 70, middle)
            self.p.key("space")
        else:
            self.p.click(wid, 12, middle)
