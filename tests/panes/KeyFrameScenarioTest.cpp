// Key-frame editing in the real program: on the sample, a key added in the
// time table, re-curved from the catalogue, dragged, the drag undone, its
// rotation typed twice in the key-frame editor and the second value undone,
// the document saved and opened again.
#include <filesystem>

#include "../app/ProgramTestSupport.h"
#include "DGKeyFrameCom.h"
#include "DGWeightCatalog.h"
#include "DockTimeTableView.h"
#include "KeyCommandStrip.h"
#include "ListWalk.h"
#include "WNDComPanels.h"
#include "WNDTimeTableKeyFrame.h"
#include "WNDTimeTableNames.h"
#include "WNDTimeTableView.h"

namespace {

void Pump() { VeskPumpMessages(); }

void ClickCenter(CWnd& rWnd) {
  CRect rect;
  rWnd.GetClientRect(&rect);
  VeskSendMouseInput(rWnd.GetSafeHwnd(), WM_LBUTTONDOWN, rect.Width() / 2, rect.Height() / 2, MK_LBUTTON, 0);
  VeskSendMouseInput(rWnd.GetSafeHwnd(), WM_LBUTTONUP, rect.Width() / 2, rect.Height() / 2, 0, 0);
  Pump();
}

// Types a number into the field with the keyboard and commits it with Enter.
void TypeAndEnter(CWnd& rEdit, const char* pszText) {
  rEdit.SetFocus();
  rEdit.SendMessage(EM_SETSEL, 0, -1);
  for (const char* p = pszText; *p; ++p) {
    const char one[2] = {*p, 0};
    const UINT key = *p == '.' ? 0xBE : *p == '-' ? 0xBD : static_cast<UINT>(*p);
    VeskSendKeyInput(key, TRUE, one);
    VeskSendKeyInput(key, FALSE, nullptr);
  }
  VeskSendKeyInput(VK_RETURN, TRUE, nullptr);
  VeskSendKeyInput(VK_RETURN, FALSE, nullptr);
  Pump();
}

std::string ProgramFolder() {
  char path[4096] = {};
  GetModuleFileNameA(NULL, path, sizeof path);
  std::string text(path);
  return text.substr(0, text.find_last_of('/'));
}

}  // namespace

class KeyFrameScenarioTest : public ProgramTest {};

TEST_F(KeyFrameScenarioTest, AKeyAddedCurvedAndDraggedSurvivesUndoSaveAndOpen) {
  // The program's curve plug-in, where the program looks for it.
  std::filesystem::create_directory(dir_ + "/Weight");
  std::filesystem::copy_file(ProgramFolder() + "/Weight/Exw_Ovandir.so", dir_ + "/Weight/Exw_Ovandir.so");
  ASSERT_TRUE(Start({Sample()}));
  CVeskDoc* doc = ActiveDoc();
  ASSERT_NE(doc, nullptr);
  CMEJointContainer& joints = *doc->GetJointContainer();
  // Motion editing on the sample's first motion.
  int first = -1;
  ForEachElement(joints.GetMotionDataList(), [&](ME_MOTIONFRAMEDATA& rMotion) {
    if (first < 0) first = rMotion.ID;
  });
  ASSERT_GE(first, 0);
  doc->SetSelMotionId(first);
  doc->GetComMode()->SetComMode(1);
  Pump();
  const int motion = doc->m_iSelMotionFrame;
  CWNDTimeTableView& table = *Main()->m_pDockTimeTableView->m_pTimeTable;
  ASSERT_TRUE(::IsWindowVisible(table.GetSafeHwnd()));

  // The last joint of the list: pick it in the name column.
  int row = 0, joint = -1;
  ForEachElement(joints.GetJointList(), [&](CMEJoint* pJoint) { joint = pJoint->GetId(), ++row; });
  --row;
  ASSERT_GT(joint, 0);
  CMEKeyFrameArray none;
  joints.GetKeyFrameList(joint, motion)->SetArray(none);
  CWNDTimeTableItem_KeyFrame& grid = *table.m_pItemKeyFrame;
  grid.SetScrollPos(SB_VERT, 0);
  grid.SetScrollPos(SB_HORZ, 0);
  VeskSendMouseInput(table.m_pItemJName->GetSafeHwnd(), WM_LBUTTONUP, 20, row * kTTRowHeight + 8, 0, 0);
  Pump();
  ASSERT_EQ(doc->m_iSelJointId, joint);

  // Add a key at frame 20 with the strip's button.
  doc->SetFrameTimeVal(20);
  doc->GetComMode()->UpdateDocDatas(nullptr, 1);
  CWNDTimeTable_Command& strip = *table.m_pCommand;
  ASSERT_TRUE(strip.m_btAddKey.IsWindowEnabled());
  CRect rect;
  strip.m_btAddKey.GetClientRect(&rect);
  VeskSendMouseInput(strip.m_btAddKey.GetSafeHwnd(), WM_LBUTTONDOWN, rect.Width() / 2, rect.Height() / 2, MK_LBUTTON, 0);
  VeskSendMouseInput(strip.m_btAddKey.GetSafeHwnd(), WM_LBUTTONUP, rect.Width() / 2, rect.Height() / 2, 0, 0);
  Pump();
  ME_KEYFRAME* key = joints.GetKeyFrameAtFrame(joint, motion, 20);
  ASSERT_NE(key, nullptr);
  const int keyId = key->ID;

  // A click in the empty cell before it opens the catalogue: the third curve.
  VeskSetModalHook([&](const VeskModalRequest& request) -> INT_PTR {
    if (request.kind == VESK_MODAL_MESSAGEBOX) {
      boxes_.push_back(request.text ? request.text : "");
      return IDOK;
    }
    if (request.kind != VESK_MODAL_DIALOG) return 0;
    auto* catalog = static_cast<CDGWeightCatalog*>(CWnd::FromHandlePermanent(request.hwnd));
    EXPECT_EQ(catalog->m_aItems.GetSize(), 3);
    HWND cell = catalog->m_aItems.GetAt(2)->GetSafeHwnd();
    VeskSendMouseInput(cell, WM_LBUTTONDOWN, 10, 10, MK_LBUTTON, 0);
    VeskSendMouseInput(cell, WM_LBUTTONUP, 10, 10, 0, 0);
    return 0;
  });
  const CPoint empty(table.CalcMemPos(12) + 2, row * kTTRowHeight + 8);
  VeskSendMouseInput(grid.GetSafeHwnd(), WM_LBUTTONDOWN, empty.x, empty.y, MK_LBUTTON, 0);
  VeskSendMouseInput(grid.GetSafeHwnd(), WM_LBUTTONUP, empty.x, empty.y, 0, 0);
  Pump();
  CMEDLLWeightArray plugins;
  joints.GetWeightDllList().GetArray(plugins);
  ASSERT_EQ(plugins.GetSize(), 1);
  key = joints.GetKeyFrame(joint, motion, keyId);
  EXPECT_EQ(key->WTYPE, 2);
  EXPECT_EQ(key->GWID, plugins.GetAt(0)->GetGID());

  // Drag it to 25, then undo the drag.
  const CPoint from(table.CalcMemPos(20) + 2, row * kTTRowHeight + 8);
  const CPoint to(table.CalcMemPos(25) + 2, row * kTTRowHeight + 8);
  VeskSendMouseInput(grid.GetSafeHwnd(), WM_LBUTTONDOWN, from.x, from.y, MK_LBUTTON, 0);
  VeskSendMouseInput(grid.GetSafeHwnd(), WM_MOUSEMOVE, to.x, to.y, MK_LBUTTON, 0);
  VeskSendMouseInput(grid.GetSafeHwnd(), WM_LBUTTONUP, to.x, to.y, 0, 0);
  Pump();
  EXPECT_EQ(joints.GetKeyFrame(joint, motion, keyId)->FVAL, 25);
  Main()->SendMessage(WM_COMMAND, ID_EDIT_UNDO);
  Pump();
  EXPECT_EQ(joints.GetKeyFrame(joint, motion, keyId)->FVAL, 20);

  // The pose command in the mode panel shows the key-frame page; with the
  // key selected its quaternion takes a typed z, then a typed w that is
  // undone.
  ClickCenter(Main()->m_pWNDModePanel->m_btCommand[1]);
  ASSERT_EQ(doc->GetComMode()->GetEditMotionData()->GetEditCommand(), 1);
  doc->SetFrameTimeVal(20);
  doc->SetSelJointId(joint);
  doc->GetComMode()->UpdateDocDatas(nullptr, 1);
  ASSERT_EQ(doc->m_iSelKeyFrameId, keyId);
  CDGKeyFrameCom& page = *Main()->m_pDockEditView->m_pMotMove->m_pSub->m_pKeyFrameCom;
  CCTKeyFrameCtrlWnd_Rotate& rotate = page.m_wndRotate;
  ASSERT_TRUE(rotate.IsWindowVisible());
  const float w = joints.GetKeyFrame(joint, motion, keyId)->QROT[3];
  TypeAndEnter(rotate.m_edValue[2], "0.25");
  TypeAndEnter(rotate.m_edValue[3], "0.5");
  EXPECT_EQ(joints.GetKeyFrame(joint, motion, keyId)->QROT[3], 0.5f);
  Main()->SendMessage(WM_COMMAND, ID_EDIT_UNDO);
  Pump();
  EXPECT_EQ(joints.GetKeyFrame(joint, motion, keyId)->QROT[2], 0.25f);
  EXPECT_EQ(joints.GetKeyFrame(joint, motion, keyId)->QROT[3], w);

  // Save, open again and compare the key list, its curve and its rotation.
  CMEKeyFrameArray before;
  joints.GetKeyFrameList(joint, motion)->GetArray(before);
  const std::string path = dir_ + "/work/keys.vko";
  ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
  doc->OnCloseDocument();
  Pump();
  ASSERT_NE(theApp.OpenDocumentFile(path.c_str()), nullptr);
  Pump();
  CMEJointContainer& reread = *ActiveDoc()->GetJointContainer();
  CMEKeyFrameArray after;
  reread.GetKeyFrameList(joint, motion)->GetArray(after);
  ASSERT_EQ(after.GetSize(), before.GetSize());
  for (int i = 0; i < after.GetSize(); ++i) {
    EXPECT_EQ(after[i].FVAL, before[i].FVAL);
    EXPECT_EQ(after[i].WTYPE, before[i].WTYPE);
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(after[i].QROT[c], before[i].QROT[c], 1e-6f);
  }
  const ME_KEYFRAME* kept = reread.GetKeyFrameAtFrame(joint, motion, 20);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->WTYPE, 2);
  EXPECT_NEAR(kept->QROT[2], 0.25f, 1e-6f);
  EXPECT_TRUE(boxes_.empty());
}
