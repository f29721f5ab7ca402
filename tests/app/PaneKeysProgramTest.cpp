// Keys of the program's accelerator table pressed on the keyboard: the
// ones that move between the views of a document window, the clipboard keys
// in the text fields of the panes, and every key from every pane; and what
// the panes show when the mouse opens them.
#include <cctype>
#include <cstdio>
#include <map>
#include <set>

#include "DGComVerEffect.h"
#include "DGJointCom.h"
#include "DGVertexList.h"
#include "Mesh.h"
#include "ProgramTestSupport.h"
#include "WNDComPanels.h"
#include "afxext.h"
#include "winhelp.h"

namespace {

void Press(UINT key, bool shift) {
  if (shift) VeskSendKeyInput(VK_SHIFT, TRUE, nullptr);
  VeskSendKeyInput(key, TRUE, nullptr);
  VeskSendKeyInput(key, FALSE, nullptr);
  if (shift) VeskSendKeyInput(VK_SHIFT, FALSE, nullptr);
  VeskPumpMessages();
}

TEST_F(ProgramTest, F6GoesToTheNextViewOfTheDocumentWindowAndShiftF6Back) {
  ASSERT_TRUE(Start({Sample()}));
  CMDIChildWnd* child = Main()->MDIGetActive();
  ASSERT_NE(child, nullptr);
  CSplitterWnd* splitter = CView::GetParentSplitter(child->GetActiveView(), TRUE);
  ASSERT_NE(splitter, nullptr);
  ASSERT_EQ(child->GetActiveView(), splitter->GetPane(0, 0));
  child->GetActiveView()->SetFocus();

  struct Step {
    bool shift;
    int row, col;
  };
  // Along the rows, round from the last view to the first and back again.
  const Step steps[] = {{false, 0, 1}, {false, 1, 0}, {false, 1, 1}, {false, 0, 0},
                        {true, 1, 1},  {true, 1, 0},  {true, 0, 1},  {true, 0, 0}};
  for (const Step& step : steps) {
    Press(VK_F6, step.shift);
    CWnd* expected = splitter->GetPane(step.row, step.col);
    EXPECT_EQ(child->GetActiveView(), expected) << (step.shift ? "Shift+F6" : "F6") << " to " << step.row << ","
                                                << step.col;
    EXPECT_EQ(::GetFocus(), expected->GetSafeHwnd());
  }
}

}  // namespace

namespace {

void Chord(UINT modifier, UINT key) {
  VeskSendKeyInput(modifier, TRUE, nullptr);
  VeskSendKeyInput(key, TRUE, nullptr);
  VeskSendKeyInput(key, FALSE, nullptr);
  VeskSendKeyInput(modifier, FALSE, nullptr);
  VeskPumpMessages();
}

std::string Text(CWnd& field) {
  char text[256] = "";
  field.GetWindowText(text, sizeof text);
  return text;
}

// The clipboard keys of the program's table, typed in a text field of a
// pane, are the field's: the pane's dialog hands them to it before the main
// window's accelerators could take them.
TEST_F(ProgramTest, ClipboardKeysCutCopyAndPasteInAPanesTextField) {
  ASSERT_TRUE(Start({Sample()}));
  CVeskDoc* doc = ActiveDoc();
  CComMode* hub = doc->GetComMode();
  hub->GetEditJointData()->SetEditCommand(0);
  hub->SetComMode(COMMODE_EDITJOINT);
  doc->SetSelJointId(3);
  hub->UpdateDocDatas(nullptr, UPDDOC_SELECT);
  VeskPumpMessages();
  CWnd& name = Main()->m_pDockEditView->m_pJointSel->m_pSub->m_pJointCom->m_edName;
  const std::string joint = Text(name);
  ASSERT_FALSE(joint.empty());
  name.SetFocus();
  ASSERT_EQ(::GetFocus(), name.GetSafeHwnd());

  struct Case {
    const char* keys;
    UINT modifier, key;
    int selFrom, selTo;  // the selection before the keys
    std::string expected;
  };
  const Case cases[] = {
      {"Ctrl+C then Ctrl+V at the end", VK_CONTROL, 'C', 0, -1, joint},
      {"", VK_CONTROL, 'V', -1, -1, joint + joint},
      {"Ctrl+X of everything", VK_CONTROL, 'X', 0, -1, ""},
      {"Shift+Ins", VK_SHIFT, VK_INSERT, 0, -1, joint + joint},
      {"Ctrl+Ins then Shift+Del", VK_CONTROL, VK_INSERT, 0, -1, joint + joint},
      {"", VK_SHIFT, VK_DELETE, 0, -1, ""},
      {"Ctrl+V", VK_CONTROL, 'V', 0, -1, joint + joint},
  };
  for (const Case& c : cases) {
    name.SendMessage(EM_SETSEL, c.selFrom, c.selTo);
    Chord(c.modifier, c.key);
    EXPECT_EQ(Text(name), c.expected) << c.keys;
  }
  EXPECT_EQ(::GetFocus(), name.GetSafeHwnd());

  // F1 there still opens the pane's page of the guide.
  std::vector<std::string> opened;
  VeskSetHelpHook([&](const std::string& url) { opened.push_back(url); });
  VeskSendKeyInput(VK_F1, TRUE, nullptr);
  VeskSendKeyInput(VK_F1, FALSE, nullptr);
  VeskPumpMessages();
  VeskSetHelpHook(nullptr);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_NE(opened[0].find("edit-pane.html"), std::string::npos) << opened[0];
}

// A joint renamed in the pane, then a letter typed into the field: Ctrl+Z
// (or Alt+Backspace) there takes the letter back and leaves the rename; from
// the view, or from the menu while the field has the keyboard, the same
// undo is the document's and takes the rename back.
TEST_F(ProgramTest, CtrlZInAFieldUndoesTheTypingNotTheDocumentsLastChange) {
  ASSERT_TRUE(Start({Sample()}));
  CVeskDoc* doc = ActiveDoc();
  CComMode* hub = doc->GetComMode();
  hub->GetEditJointData()->SetEditCommand(0);
  hub->SetComMode(COMMODE_EDITJOINT);
  doc->SetSelJointId(3);
  hub->UpdateDocDatas(nullptr, UPDDOC_SELECT);
  VeskPumpMessages();
  CMEJoint* joint = doc->GetJointContainer()->GetJoint(3);
  const std::string original = joint->JNM.GetPtr();
  CWnd& name = Main()->m_pDockEditView->m_pJointSel->m_pSub->m_pJointCom->m_edName;
  // Typed over the whole name and committed with Enter: from then on the
  // new name is the document's, not typing the field could take back.
  name.SetFocus();
  name.SendMessage(EM_SETSEL, 0, -1);
  for (const char* p = "renamed"; *p; ++p) {
    const char one[2] = {*p, 0};
    VeskSendDeviceKeyInput(static_cast<UINT>(std::toupper(static_cast<unsigned char>(*p))), TRUE, one);
    VeskSendDeviceKeyInput(static_cast<UINT>(std::toupper(static_cast<unsigned char>(*p))), FALSE, nullptr);
  }
  Press(VK_RETURN, false);
  ASSERT_EQ(std::string(joint->JNM.GetPtr()), "renamed");

  struct Case {
    const char* keys;
    UINT modifier, key;
    const char* typed;
  };
  const Case cases[] = {{"Ctrl+Z", VK_CONTROL, 'Z', "X"}, {"Alt+Backspace", VK_MENU, VK_BACK, "Y"}};
  for (const Case& c : cases) {
    VeskSendDeviceKeyInput(VK_END, TRUE, nullptr);
    VeskSendDeviceKeyInput(VK_END, FALSE, nullptr);
    VeskSendDeviceKeyInput(c.typed[0], TRUE, c.typed);
    VeskSendDeviceKeyInput(c.typed[0], FALSE, nullptr);
    VeskPumpMessages();
    ASSERT_EQ(Text(name), std::string("renamed") + c.typed) << c.keys;
    VeskSendDeviceKeyInput(c.modifier, TRUE, nullptr);
    VeskSendDeviceKeyInput(c.key, TRUE, nullptr);
    VeskSendDeviceKeyInput(c.key, FALSE, nullptr);
    VeskSendDeviceKeyInput(c.modifier, FALSE, nullptr);
    VeskPumpMessages();
    EXPECT_EQ(Text(name), "renamed") << c.keys;
    EXPECT_EQ(std::string(joint->JNM.GetPtr()), "renamed") << c.keys;
    EXPECT_EQ(::GetFocus(), name.GetSafeHwnd()) << c.keys;
  }

  // 元に戻す from the menu, the keyboard still in the field: the document's.
  Main()->SendMessage(WM_COMMAND, ID_EDIT_UNDO);
  VeskPumpMessages();
  EXPECT_EQ(std::string(doc->GetJointContainer()->GetJoint(3)->JNM.GetPtr()), original);
  EXPECT_EQ(Text(name), original);
}

}  // namespace

namespace {

// The main window's accelerator commands as they arrive, taken from the
// window so that none of them runs (no document is made, saved or opened).
WNDPROC g_frameProc = nullptr;
std::vector<UINT>* g_arrived = nullptr;
LRESULT CALLBACK CommandCatcher(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND && HIWORD(wParam) == 1 && lParam == 0 && g_arrived) {
    g_arrived->push_back(LOWORD(wParam));
    return 0;
  }
  return CallWindowProcA(g_frameProc, hwnd, msg, wParam, lParam);
}

std::string ClassOf(HWND hwnd) {
  char name[64] = "";
  GetClassNameA(hwnd, name, sizeof name);
  return name;
}

// One window of each kind that takes the keyboard inside a pane: its
// buttons, lists, trees, tabs, sliders, fields, and the pane itself.
void CollectFocusable(HWND parent, std::map<std::string, HWND>& kinds) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child) || !IsWindowEnabled(child)) continue;
    std::string kind = ClassOf(child);
    bool group = kind == "BUTTON" && (GetWindowLongA(child, GWL_STYLE) & 0x0F) == BS_GROUPBOX;
    static const std::set<std::string> takers{"BUTTON", "EDIT", "SysListView32", "SysTreeView32",
                                              "SysTabControl32", "msctls_trackbar32", "COMBOBOX"};
    if (takers.count(kind) && !group && !kinds.count(kind)) kinds[kind] = child;
    CollectFocusable(child, kinds);
  }
}

void Chord(const ACCEL& entry) {
  std::vector<UINT> held;
  if (entry.fVirt & FCONTROL) held.push_back(VK_CONTROL);
  if (entry.fVirt & FSHIFT) held.push_back(VK_SHIFT);
  if (entry.fVirt & FALT) held.push_back(VK_MENU);
  for (UINT k : held) VeskSendDeviceKeyInput(k, TRUE, nullptr);
  VeskSendDeviceKeyInput(entry.key, TRUE, nullptr);
  VeskSendDeviceKeyInput(entry.key, FALSE, nullptr);
  for (auto k = held.rbegin(); k != held.rend(); ++k) VeskSendDeviceKeyInput(*k, FALSE, nullptr);
  VeskPumpMessages();
}

std::string KeyName(const ACCEL& entry) {
  std::string name = (entry.fVirt & FCONTROL) ? "Ctrl+" : "";
  if (entry.fVirt & FSHIFT) name += "Shift+";
  if (entry.fVirt & FALT) name += "Alt+";
  return name + std::to_string(entry.key);
}

// The keys a text field keeps for itself: the clipboard keys and undo.
bool IsFieldKey(const ACCEL& entry) {
  return entry.cmd == ID_EDIT_CUT || entry.cmd == ID_EDIT_COPY || entry.cmd == ID_EDIT_PASTE ||
         entry.cmd == ID_EDIT_UNDO;
}

}  // namespace

// Every key of the main window's table reaches the main window as its
// command wherever the keyboard is inside it: a pane's button, list, tree,
// tab, slider or field, the mode panel, a document's view. Only a text
// field keeps the clipboard keys and undo for itself.
TEST_F(ProgramTest, EveryAcceleratorWorksFromEveryPaneAndView) {
  ASSERT_TRUE(Start({Sample()}));
  // A joint chosen, so the edit pane's fields and buttons take the keyboard.
  ActiveDoc()->SetSelJointId(3);
  ActiveDoc()->GetComMode()->UpdateDocDatas(nullptr, UPDDOC_SELECT);
  VeskPumpMessages();
  ACCEL table[64];
  HACCEL handle = LoadAcceleratorsA(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME));
  ASSERT_NE(handle, nullptr);
  const int count = CopyAcceleratorTableA(handle, table, 64);
  DestroyAcceleratorTable(handle);
  ASSERT_GE(count, 15);

  std::map<std::string, HWND> places;
  auto gather = [&](const char* pane, CWnd* wnd) {
    std::map<std::string, HWND> kinds;
    CollectFocusable(wnd->m_hWnd, kinds);
    for (auto& [kind, hwnd] : kinds) places[std::string(pane) + " " + kind] = hwnd;
  };
  gather("information", Main()->m_pDockListView);
  gather("edit", Main()->m_pDockEditView);
  gather("key-frame", Main()->m_pDockTimeTableView);
  gather("mode panel", Main()->m_pWNDModePanel);
  places["view"] = Main()->GetActiveFrame()->GetActiveView()->m_hWnd;
  for (const char* kind : {"information SysTabControl32", "information SysTreeView32", "edit EDIT", "edit BUTTON",
                           "key-frame EDIT", "mode panel BUTTON"})
    EXPECT_TRUE(places.count(kind)) << kind;

  std::vector<UINT> arrived;
  g_arrived = &arrived;
  g_frameProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(Main()->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CommandCatcher)));
  for (auto& [place, hwnd] : places) {
    ::SetFocus(hwnd);
    VeskPumpMessages();
    if (::GetFocus() != hwnd) continue;  // a window that does not take the keyboard
    const bool field = ClassOf(hwnd) == "EDIT";
    for (int i = 0; i < count; ++i) {
      arrived.clear();
      Chord(table[i]);
      std::vector<UINT> expected;
      if (!(field && IsFieldKey(table[i]))) expected.push_back(table[i].cmd);
      EXPECT_EQ(arrived, expected) << KeyName(table[i]) << " in " << place;
    }
  }
  SetWindowLongPtrA(Main()->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_frameProc));
  g_arrived = nullptr;
  VeskEndContextHelp();
}

namespace {

void ClickCentre(CWnd& wnd) {
  CRect r;
  wnd.GetClientRect(&r);
  VeskSendDeviceMouseInput(wnd.m_hWnd, WM_LBUTTONDOWN, r.Width() / 2, r.Height() / 2, MK_LBUTTON);
  VeskSendDeviceMouseInput(wnd.m_hWnd, WM_LBUTTONUP, r.Width() / 2, r.Height() / 2, 0);
  VeskPumpMessages();
}

}  // namespace

// 割り当て clicked, then Ctrl+Z at once: the keyboard is still on the pane's
// button, and the key undoes the binding as 元に戻す does.
TEST_F(ProgramTest, CtrlZRightAfterAssignUndoesTheBinding) {
  ASSERT_TRUE(Start({Sample()}));
  CVeskDoc* doc = ActiveDoc();
  ClickCentre(Main()->m_pWNDModePanel->m_btCommand[2]);  // 頂点割付
  ASSERT_EQ(doc->GetComMode()->GetEditJointData()->GetEditCommand(), 2);
  CMEMesh* mesh = doc->GetMeshContainer()->GetMeshList().GetMesh(0);
  ASSERT_NE(mesh, nullptr);
  std::vector<int> before;
  for (int id = 0; id < 4; ++id) {
    ME_VERTEX* v = mesh->m_aVertices.FindVertex(id);
    ASSERT_NE(v, nullptr);
    v->Select = 1;
    before.push_back(v->JIT[0]);
  }
  const int joint = before[0] == 3 ? 4 : 3;
  doc->SetSelJointId(joint);
  doc->GetComMode()->UpdateDocDatas(nullptr, UPDDOC_SELECT);
  VeskPumpMessages();

  CButton& assign = Main()->m_pDockEditView->m_pJointBind->m_pVertexList->m_btAssign;
  ASSERT_TRUE(assign.IsWindowVisible());
  ClickCentre(assign);
  ASSERT_EQ(::GetFocus(), assign.m_hWnd);
  ASSERT_EQ(mesh->m_aVertices.FindVertex(0)->JIT[0], joint);

  VeskSendDeviceKeyInput(VK_CONTROL, TRUE, nullptr);
  VeskSendDeviceKeyInput('Z', TRUE, "\x1a");
  VeskSendDeviceKeyInput('Z', FALSE, nullptr);
  VeskSendDeviceKeyInput(VK_CONTROL, FALSE, nullptr);
  VeskPumpMessages();
  for (int id = 0; id < 4; ++id) EXPECT_EQ(mesh->m_aVertices.FindVertex(id)->JIT[0], before[id]) << "vertex " << id;
}

// 詳細設定 opened with the mouse on a joint of range 0 (every new joint has
// it): the range field shows the 0 from the start, and another joint's range
// when that one is chosen.
TEST_F(ProgramTest, TheDetailSettingsRangeFieldStartsWithTheJointsRange) {
  ASSERT_TRUE(Start({Sample()}));
  CVeskDoc* doc = ActiveDoc();
  CMEJoint* joint = doc->GetJointContainer()->GetJoint(3);
  ASSERT_NE(joint, nullptr);
  ASSERT_EQ(joint->JTP, 0);  // a bone joint: the bone dialog shows its range
  joint->BRG = 0.0f;
  doc->SetSelJointId(3);
  doc->GetComMode()->UpdateDocDatas(nullptr, UPDDOC_SELECT);
  VeskPumpMessages();
  ClickCentre(Main()->m_pWNDModePanel->m_btCommand[3]);  // 詳細設定
  ASSERT_EQ(doc->GetComMode()->GetEditJointData()->GetEditCommand(), 3);
  CWnd& field = Main()->m_pDockEditView->m_pJointVerEffect->m_pSub->m_pEffect[0]->m_edRange;
  ASSERT_TRUE(field.IsWindowVisible());
  EXPECT_EQ(Text(field), "0.00000");

  CMEJoint* other = doc->GetJointContainer()->GetJoint(4);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(other->JTP, 0);
  ASSERT_NE(other->BRG, 0.0f);
  char expected[32];
  std::snprintf(expected, sizeof expected, "%.5f", static_cast<double>(other->BRG));
  doc->SetSelJointId(4);
  doc->GetComMode()->UpdateDocDatas(nullptr, UPDDOC_SELECT);
  VeskPumpMessages();
  EXPECT_EQ(Text(field), expected);
}
