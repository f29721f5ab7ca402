// What is still being typed when another document becomes active, or when
// its own document closes or the program quits, lands in the document it
// was typed in: every kind of pending edit of the panes against every way
// the active document changes, through the program's own windows.
#include <algorithm>
#include <cctype>
#include <functional>
#include <tuple>

#include "CTKeyFrameCtrlWnd.h"
#include "DGJointCom.h"
#include "DGKeyFrameCom.h"
#include "FileDialogAnswers.h"
#include "ListWalk.h"
#include "Mesh.h"
#include "ProgramTestSupport.h"
#include "WNDComPanels.h"
#include "afxext.h"

namespace {

void DeviceKey(UINT key, const char* text = nullptr) {
  VeskSendDeviceKeyInput(key, TRUE, text);
  VeskSendDeviceKeyInput(key, FALSE, nullptr);
  VeskPumpMessages();
}

void Chord(UINT modifier, UINT key) {
  VeskSendDeviceKeyInput(modifier, TRUE, nullptr);
  VeskSendDeviceKeyInput(key, TRUE, nullptr);
  VeskSendDeviceKeyInput(key, FALSE, nullptr);
  VeskSendDeviceKeyInput(modifier, FALSE, nullptr);
  VeskPumpMessages();
}

// Types upper-case letters and digits at the keyboard's window.
void Type(const char* text) {
  for (const char* p = text; *p; ++p) {
    const char one[2] = {*p, 0};
    DeviceKey(static_cast<UINT>(std::toupper(static_cast<unsigned char>(*p))), one);
  }
}

void Click(HWND hwnd, int x, int y) {
  VeskSendMouseInput(hwnd, WM_LBUTTONDOWN, x, y, MK_LBUTTON, 0);
  VeskSendMouseInput(hwnd, WM_LBUTTONUP, x, y, 0, 0);
  VeskPumpMessages();
}

CCTDockViewModeTab& InfoTab() { return gpMainFrame->m_pDockListView->m_Tab; }

void ShowPage(int page) {
  CRect rect;
  InfoTab().GetItemRect(page, &rect);
  Click(InfoTab().GetSafeHwnd(), rect.CenterPoint().x, rect.CenterPoint().y);
  ASSERT_EQ(InfoTab().GetCurSel(), page);
}

// Selects the row, then clicks its cell again apart from the first click:
// the second click on a selected row opens the rename box.
void ClickCellTwice(CListCtrl& list, int row, int column) {
  CRect rect;
  list.GetSubItemRect(row, column, LVIR_LABEL, rect);
  const CPoint point = rect.CenterPoint();
  Click(list.GetSafeHwnd(), point.x - 6, point.y);
  Click(list.GetSafeHwnd(), point.x + 6, point.y);
}

// Joint mode's select command with joint 1 (腰) chosen.
void ChooseWaist(CVeskDoc* doc) {
  CComMode* hub = doc->GetComMode();
  hub->GetEditJointData()->SetEditCommand(0);
  hub->SetComMode(COMMODE_EDITJOINT);
  doc->SetSelJointId(1);
  hub->UpdateDocDatas(nullptr, UPDDOC_SELECT);
  VeskPumpMessages();
}

// The joint panel of the edit pane with 腰 chosen.
CDGJointCom& JointPanel(CVeskDoc* doc) {
  ChooseWaist(doc);
  return *gpMainFrame->m_pDockEditView->m_pJointSel->m_pSub->m_pJointCom;
}

// Motion mode's pose command on 歩く's key of 腰 at frame 12.
void ChooseWaistKey(CVeskDoc* doc) {
  CComMode* hub = doc->GetComMode();
  doc->SetSelMotionId(0);
  hub->SetComMode(1);
  hub->GetEditMotionData()->SetEditCommand(1);
  doc->SetFrameTimeVal(12);
  doc->SetSelJointId(1);
  hub->UpdateDocDatas(nullptr, UPDDOC_SELECT);
  VeskPumpMessages();
}

std::string JointName(CVeskDoc* doc) {
  CMEJoint* joint = doc->GetJointContainer()->GetJoint(1);
  return joint ? joint->JNM.GetPtr() : "(none)";
}

std::string FirstMeshName(CVeskDoc* doc) {
  std::string name = "(none)";
  ForEachElement(doc->GetMeshContainer()->GetMeshList(), [&](CMEMesh* mesh) {
    if (name == "(none)") name = mesh->m_txMeshName.GetPtr();
  });
  return name;
}

// One kind of pending edit: the mode and selection it needs (given to both
// documents, so the panes show the same page for either), begun in the
// active document and left open, the value it reads in a document, and what
// it reads there once committed.
struct PendingEdit {
  const char* name;
  std::function<void(CVeskDoc*)> setup;
  std::function<void(CVeskDoc*)> begin;
  std::function<std::string(CVeskDoc*)> read;
  std::function<std::string(const std::string&)> committed;
};

std::string AppendQ(const std::string& original) { return original + "Q"; }

const PendingEdit kEdits[] = {
    {"MotionListRename", nullptr,
     [](CVeskDoc*) {
       ShowPage(CCTDockViewModeTab::TAB_MOTION);
       CCTLISTMotion& list = InfoTab().m_MotionList;
       ClickCellTwice(list, 1, 2);
       ASSERT_TRUE(list.IsEditing());
       DeviceKey(VK_END);
       Type("Q");
     },
     [](CVeskDoc* doc) {
       ME_MOTIONFRAMEDATA* motion = doc->GetJointContainer()->GetMotionData(1);
       return std::string(motion ? motion->NAME : "(none)");
     },
     AppendQ},
    {"MeshListRename", nullptr,
     [](CVeskDoc*) {
       ShowPage(CCTDockViewModeTab::TAB_MESH);
       CCTLISTMesh& list = InfoTab().m_MeshList;
       ClickCellTwice(list, 0, 1);
       ASSERT_TRUE(list.IsEditing());
       DeviceKey(VK_END);
       Type("Q");
     },
     FirstMeshName, AppendQ},
    {"JointTreeRename", nullptr,
     [](CVeskDoc*) {
       ShowPage(CCTDockViewModeTab::TAB_JOINT);
       CCTJointTree& tree = InfoTab().m_JointPage.m_Tree;
       HTREEITEM item = tree.GetRootItem();
       for (; item && tree.GetItemData(item) != 1;)
         item = tree.GetChildItem(item) ? tree.GetChildItem(item) : tree.GetNextSiblingItem(item);
       ASSERT_NE(item, nullptr);
       tree.SetFocus();
       tree.EditLabel(item);
       ASSERT_NE(tree.GetEditControl(), nullptr);
       DeviceKey(VK_END);
       Type("Q");
     },
     JointName, AppendQ},
    {"EditPaneName", ChooseWaist,
     [](CVeskDoc* doc) {
       CWnd& field = JointPanel(doc).m_edName;
       field.SetFocus();
       ASSERT_EQ(::GetFocus(), field.GetSafeHwnd());
       DeviceKey(VK_END);
       Type("Q");
     },
     JointName, AppendQ},
    {"EditPaneUserId", ChooseWaist,
     [](CVeskDoc* doc) {
       CWnd& field = JointPanel(doc).m_edUserId;
       field.SetFocus();
       field.SendMessage(EM_SETSEL, 0, -1);
       Type("77");
     },
     [](CVeskDoc* doc) {
       CMEJoint* joint = doc->GetJointContainer()->GetJoint(1);
       return joint ? std::to_string(joint->UID) : "(none)";
     },
     [](const std::string&) { return std::string("77"); }},
    {"KeyFrameMoveValue", ChooseWaistKey,
     [](CVeskDoc* doc) {
       ChooseWaistKey(doc);
       ASSERT_EQ(doc->m_iSelKeyFrameId, 1);
       CWnd& field = gpMainFrame->m_pDockEditView->m_pMotMove->m_pSub->m_pKeyFrameCom->m_wndMov.m_edValue[0];
       ASSERT_TRUE(field.IsWindowVisible());
       field.SetFocus();
       field.SendMessage(EM_SETSEL, 0, -1);
       Type("7");
     },
     [](CVeskDoc* doc) {
       const ME_KEYFRAME* key = doc->GetJointContainer()->GetKeyFrame(1, 0, 1);
       return key ? std::to_string(key->POS[0]) : "(none)";
     },
     [](const std::string&) { return std::to_string(7.0f); }},
};

// One way the active document changes; closing ways close the document the
// edit was begun in and answer its save question with Yes (the framework's
// close at the end of a session asks nothing and saves nothing).
struct Switch {
  const char* name;
  bool closesOwn;
  std::function<void(CMDIChildWnd* own, CMDIChildWnd* other)> run;
  bool asks = closesOwn;
};

// The ウィンドウ menu's entry of the window that is not the active one.
UINT OtherWindowCommand() {
  CMainFrame* main = gpMainFrame;
  main->UpdateWindowList();
  HMENU menu = main->m_hMenuWindow;
  for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
    const UINT id = GetMenuItemID(menu, i);
    if (id >= AFX_IDM_FIRST_MDICHILD && id != static_cast<UINT>(-1) &&
        !(GetMenuState(menu, i, MF_BYPOSITION) & MF_CHECKED))
      return id;
  }
  return 0;
}

FileAnswers g_openAnswers;

const Switch kSwitches[] = {
    {"WindowMenu", false,
     [](CMDIChildWnd*, CMDIChildWnd*) {
       const UINT command = OtherWindowCommand();
       ASSERT_NE(command, 0u);
       gpMainFrame->SendMessage(WM_COMMAND, command);
     }},
    {"CtrlF6", false, [](CMDIChildWnd*, CMDIChildWnd*) { Chord(VK_CONTROL, VK_F6); }},
    {"ClickInTheOtherWindow", false,
     [](CMDIChildWnd*, CMDIChildWnd* other) {
       gpMainFrame->SendMessage(WM_COMMAND, ID_WINDOW_CASCADE);
       VeskPumpMessages();
       Click(other->GetActiveView()->GetSafeHwnd(), 40, 40);
     }},
    {"FileNew", false, [](CMDIChildWnd*, CMDIChildWnd*) { gpMainFrame->SendMessage(WM_COMMAND, ID_FILE_NEW); }},
    {"FileOpen", false, [](CMDIChildWnd*, CMDIChildWnd*) { gpMainFrame->SendMessage(WM_COMMAND, ID_FILE_OPEN); }},
    {"CtrlF4", true, [](CMDIChildWnd*, CMDIChildWnd*) { Chord(VK_CONTROL, VK_F4); }},
    {"FileClose", true, [](CMDIChildWnd*, CMDIChildWnd*) { gpMainFrame->SendMessage(WM_COMMAND, ID_FILE_CLOSE); }},
    {"CloseButton", true,
     [](CMDIChildWnd* own, CMDIChildWnd*) { own->SendMessage(WM_SYSCOMMAND, SC_CLOSE); }},
    {"AppExit", true, [](CMDIChildWnd*, CMDIChildWnd*) { gpMainFrame->SendMessage(WM_COMMAND, ID_APP_EXIT); }},
    {"SessionEndClose", true,
     [](CMDIChildWnd* own, CMDIChildWnd*) { own->GetActiveDocument()->OnCloseDocument(); }, false},
};

std::string Reread(const PendingEdit& edit, const std::string& path) {
  CVeskDoc doc;
  if (!doc.OnOpenDocument(path.c_str())) return "(unreadable)";
  return edit.read(&doc);
}

class PendingEditTest : public ProgramTest, public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(PendingEditTest, TheEditLandsInItsOwnDocumentAndNowhereElse) {
  const PendingEdit& edit = kEdits[std::get<0>(GetParam())];
  const Switch& way = kSwitches[std::get<1>(GetParam())];
  const std::string otherPath = dir_ + "/other.vko", ownPath = dir_ + "/own.vko", thirdPath = dir_ + "/third.vko";
  for (const std::string& path : {otherPath, ownPath, thirdPath}) std::filesystem::copy_file(Sample(), path);
  ASSERT_TRUE(Start({otherPath}));
  CVeskDoc* other = ActiveDoc();
  ASSERT_NE(theApp.OpenDocumentFile(ownPath.c_str()), nullptr);
  VeskPumpMessages();
  CVeskDoc* own = ActiveDoc();
  ASSERT_NE(own, other);
  CMDIChildWnd* ownFrame = Main()->MDIGetActive();
  POSITION view = other->GetFirstViewPosition();
  auto* otherFrame = view ? static_cast<CMDIChildWnd*>(other->GetNextView(view)->GetParentFrame()) : nullptr;
  ASSERT_NE(otherFrame, nullptr);
  const std::string original = edit.read(own);
  ASSERT_EQ(edit.read(other), original);
  const std::string committed = edit.committed(original);

  if (edit.setup) edit.setup(other);
  edit.begin(own);
  ASSERT_EQ(edit.read(own), original) << "the edit is still pending";
  g_openAnswers.paths = {thirdPath};
  VeskSetFileDialogAnswer(&FileAnswers::Answer, &g_openAnswers);
  boxAnswer_ = IDYES;
  way.run(ownFrame, otherFrame);
  VeskPumpMessages();
  boxAnswer_ = IDNO;

  // Only a closed document with the edit is asked about, and only once.
  EXPECT_EQ(boxes_.size(), way.asks ? 1u : 0u);
  const bool quit = std::string(way.name) == "AppExit";
  // A click in the view left in front carries nothing more over.
  if (!quit && Main()->MDIGetActive()) Click(Main()->MDIGetActive()->GetActiveView()->GetSafeHwnd(), 40, 40);
  const std::vector<CVeskDoc*> docs = quit ? std::vector<CVeskDoc*>{} : Docs();
  const bool ownOpen = std::find(docs.begin(), docs.end(), own) != docs.end();
  EXPECT_EQ(ownOpen, !way.closesOwn);
  if (ownOpen) {
    EXPECT_EQ(edit.read(own), committed);
    EXPECT_TRUE(own->IsModified());
    EXPECT_NE(ActiveDoc(), own);
    EXPECT_TRUE(own->DoFileSave());
  }
  for (CVeskDoc* doc : docs) {
    if (doc == own) continue;
    EXPECT_FALSE(doc->IsModified()) << doc->GetTitle();
    if (doc == other) {
      EXPECT_EQ(edit.read(doc), original);
      EXPECT_TRUE(doc->DoFileSave());
    }
  }
  if (!quit) {
    // No rename box is left behind in any list or tree.
    EXPECT_FALSE(InfoTab().m_MotionList.IsEditing());
    EXPECT_FALSE(InfoTab().m_MeshList.IsEditing());
    EXPECT_EQ(InfoTab().m_JointPage.m_Tree.GetEditControl(), nullptr);
  }
  VeskSetFileDialogAnswer(nullptr, nullptr);
  EXPECT_EQ(Reread(edit, ownPath), way.closesOwn && !way.asks ? original : committed);
  EXPECT_EQ(Reread(edit, otherPath), original);
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
  return std::string(kEdits[std::get<0>(info.param)].name) + "_" + kSwitches[std::get<1>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(EveryEditEveryWay, PendingEditTest,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kEdits))),
                                            ::testing::Range(0, static_cast<int>(std::size(kSwitches)))),
                         CaseName);

// The last document closed with a rename box open, asked about or closed
// by the framework without a question: the box goes with it, and the
// commands that need a document are off until one is open again.
class LastDocumentTest : public ProgramTest, public ::testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(LastDocumentTest, ClosingItTakesTheRenameBoxAndTheAddCommandsWithIt) {
  const PendingEdit& edit = kEdits[std::get<0>(GetParam())];
  const bool asked = std::get<1>(GetParam());
  ASSERT_TRUE(Start({Sample()}));
  EXPECT_TRUE(InfoTab().m_btMotionAdd.IsWindowEnabled());
  EXPECT_TRUE(InfoTab().m_btMeshAdd.IsWindowEnabled());
  edit.begin(ActiveDoc());
  HWND box = ::GetFocus();
  ASSERT_NE(box, nullptr);
  boxAnswer_ = IDNO;
  if (asked)
    Chord(VK_CONTROL, VK_F4);
  else
    ActiveDoc()->OnCloseDocument();
  VeskPumpMessages();
  ASSERT_TRUE(Docs().empty());
  EXPECT_EQ(boxes_.size(), asked ? 1u : 0u);
  EXPECT_FALSE(InfoTab().m_MotionList.IsEditing());
  EXPECT_FALSE(InfoTab().m_MeshList.IsEditing());
  EXPECT_EQ(InfoTab().m_JointPage.m_Tree.GetEditControl(), nullptr);
  EXPECT_FALSE(::IsWindow(box));
  EXPECT_FALSE(InfoTab().m_btMotionAdd.IsWindowEnabled());
  EXPECT_FALSE(InfoTab().m_btMeshAdd.IsWindowEnabled());
}

INSTANTIATE_TEST_SUITE_P(EveryRenameBox, LastDocumentTest,
                         ::testing::Combine(::testing::Range(0, 3), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>>& info) {
                           return std::string(kEdits[std::get<0>(info.param)].name) +
                                  (std::get<1>(info.param) ? "_Asked" : "_SessionEnd");
                         });

// Switched off without a document, the mesh page's 追加 opens no file
// dialog; a new document switches both add buttons on again.
TEST_F(ProgramTest, TheAddButtonsWaitForADocument) {
  ASSERT_TRUE(Start({Sample()}));
  boxAnswer_ = IDNO;
  Main()->SendMessage(WM_COMMAND, ID_FILE_CLOSE);
  VeskPumpMessages();
  ASSERT_TRUE(Docs().empty());
  static int asked = 0;
  VeskSetFileDialogAnswer([](OPENFILENAMEA*, BOOL, void*) { return ++asked, IDCANCEL; }, nullptr);
  ShowPage(CCTDockViewModeTab::TAB_MESH);
  CRect rect;
  InfoTab().m_btMeshAdd.GetClientRect(&rect);
  Click(InfoTab().m_btMeshAdd.GetSafeHwnd(), rect.CenterPoint().x, rect.CenterPoint().y);
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(boxes_.empty());

  Main()->SendMessage(WM_COMMAND, ID_FILE_NEW);
  VeskPumpMessages();
  EXPECT_TRUE(InfoTab().m_btMotionAdd.IsWindowEnabled());
  EXPECT_TRUE(InfoTab().m_btMeshAdd.IsWindowEnabled());
}

}  // namespace
