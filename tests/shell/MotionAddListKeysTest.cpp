// The motion-add list from the keyboard and the mouse as a user drives it:
// rows picked with a click and Ctrl+clicks, one Space unticks every picked
// motion and keeps the selection, and only the ticked ones are added.
#include "DGOpMotionOpen.h"
#include "FileCommandTestSupport.h"
#include "FileIds.h"

namespace {

void Press(UINT vk, const char* text = nullptr) {
  VeskSendDeviceKeyInput(vk, TRUE, text);
  VeskSendDeviceKeyInput(vk, FALSE, nullptr);
  VeskPumpMessages();
}

void ClickRow(HWND list, int row, UINT modifier) {
  RECT r{LVIR_BOUNDS, 0, 0, 0};
  ::SendMessageA(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r));
  const int x = r.left + 60, y = (r.top + r.bottom) / 2;
  const UINT keys = modifier == VK_CONTROL ? MK_CONTROL : modifier == VK_SHIFT ? MK_SHIFT : 0;
  if (modifier) VeskSendDeviceKeyInput(modifier, TRUE, nullptr);
  VeskSendDeviceMouseInput(list, WM_LBUTTONDOWN, x, y, MK_LBUTTON | keys);
  VeskSendDeviceMouseInput(list, WM_LBUTTONUP, x, y, keys);
  if (modifier) VeskSendDeviceKeyInput(modifier, FALSE, nullptr);
  VeskPumpMessages();
}

TEST_F(FileCommandTest, SpaceUnticksEveryPickedMotionOfTheAddList) {
  CMEVKMMotionDataArray table;
  table.SetSize(4);
  for (int i = 0; i < 4; ++i) table[i]->m_iId = 10 + i;
  CDGOpMotionOpen_Add dialog(table, nullptr);
  bool asked = false;
  std::vector<int> selected;
  onDialog_ = [&](const VeskModalRequest& request) -> INT_PTR {
    if (asked) return IDOK;
    asked = true;
    HWND list = ::GetDlgItem(request.hwnd, IDC_MOTIONADD_LIST);
    ClickRow(list, 0, 0);
    ClickRow(list, 2, VK_CONTROL);
    ClickRow(list, 3, VK_CONTROL);
    Press(VK_SPACE, " ");
    for (int i = -1; (i = static_cast<int>(::SendMessageA(list, LVM_GETNEXTITEM, i, LVNI_SELECTED))) >= 0;)
      selected.push_back(i);
    return IDOK;
  };
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(selected, (std::vector<int>{0, 2, 3}));
  ASSERT_EQ(dialog.GetSelectedIds().GetSize(), 1);
  EXPECT_EQ(dialog.GetSelectedIds()[0], 11);
}

}  // namespace
