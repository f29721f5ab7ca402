/*
 * Two dialogs for taking motions from a file: one picks by check box which motions to add, the
 * other pairs one file motion with one document motion. Both keep the motion id as item data, so a
 * choice is returned as ids and not as list positions. The lists get their windows first, then
 * Init fills them, and OnOK collects the ids into members for the caller. The helpers at the top
 * give the lists the same font, columns and item format, and a small static control paints the
 * mark of the second dialog.
 */
#include "DGOpMotionOpen.h"

#include <string>

#include "DibSurface.h"
#include "FileIds.h"
#include "GdiWrappers.h"
#include "RunState.h"

namespace {

// The item font of the lists; one for the run of the program.
HFONT ListFont() {
  static CMyFont font;
  static int made = 0;
  // A failed creation leaves made at 0, so the next call tries again. The font is static because
  // WM_SETFONT does not hand ownership to the list.
  if (!made) made = font.Create();
  return static_cast<HFONT>(font.GetHandle());
}

void AddColumns(CListCtrl& list) {
  list.InsertColumn(0, "選択", LVCFMT_LEFT, 30);
  list.InsertColumn(1, "ID", LVCFMT_LEFT, 30);
  list.InsertColumn(2, "モーション名", LVCFMT_LEFT, 70);
}

int AddMotionItem(CListCtrl& list, int id, const char* name) {
  const int item = list.InsertItem(list.GetItemCount(), "");
  // Going through unsigned keeps a negative id from being sign-extended in a 64-bit item value: -1
  // is stored as 0xFFFFFFFF, and ItemId turns it back into -1.
  list.SetItemData(item, static_cast<DWORD_PTR>(static_cast<unsigned>(id)));
  list.SetItemText(item, 1, std::to_string(id).c_str());
  list.SetItemText(item, 2, name);
  return item;
}

int ItemId(const CListCtrl& list, int item) { return static_cast<int>(static_cast<unsigned>(list.GetItemData(item))); }

// GDI colour reference (red in the low byte) as an opaque image pixel.
DWORD OpaquePixel(COLORREF color) {
  // Red and blue change places: red 0x10, green 0x20, blue 0x30 arrive as 0x00302010 and leave as
  // 0xFF102030.
  return 0xFF000000u | (static_cast<DWORD>(GetRValue(color)) << 16) | (static_cast<DWORD>(GetGValue(color)) << 8) |
         GetBValue(color);
}

}  // namespace

// --- add --------------------------------------------------------------------

CCTLISTAdd_SelMotionList::CCTLISTAdd_SelMotionList(const CMEVKMMotionDataArray& motions) { m_Motions.Copy(motions); }

void CCTLISTAdd_SelMotionList::Init() {
  AddRunState("CCTLISTAdd_SelMotionList::Init");
  SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(ListFont()), FALSE);
  AddColumns(*this);
  // Drawing is held back while the items go in, so a long list does not repaint for each one.
  SendMessage(WM_SETREDRAW, FALSE);
  for (int i = 0; i < m_Motions.GetSize(); ++i) {
    const int item = AddMotionItem(*this, m_Motions[i]->m_iId, m_Motions[i]->m_txName.GetPtr());
    SetCheck(item, TRUE);
  }
  SendMessage(WM_SETREDRAW, TRUE);
  // Set last, because the inserts and SetCheck calls above raise item-changed notifications too,
  // and OnItemchanged must not take them for clicks.
  m_bReady = 1;
}

void CCTLISTAdd_SelMotionList::GetSelectState(CArrayBuffer<int>& out) const {
  AddRunState("CCTLISTAdd_SelMotionList::GetSelectState");
  out.SetSize(0);
  // The ids come out in item order, and an empty array means that nothing was checked.
  for (int item = 0; item < GetItemCount(); ++item) {
    if (!GetCheck(item)) continue;
    out.SetSize(out.GetSize() + 1);
    out[out.GetSize() - 1] = ItemId(*this, item);
  }
}

BOOL CCTLISTAdd_SelMotionList::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->code == LVN_ITEMCHANGED) {
      OnItemchanged(*reinterpret_cast<const NMLISTVIEW*>(lParam));
      return FALSE;  // the parent may still hear of it
    }
  }
  return CListCtrl::OnChildNotify(message, wParam, lParam, result);
}

// A check box toggled on a selected item applies to the whole selection, so
// several motions are chosen or dropped with one click.
void CCTLISTAdd_SelMotionList::OnItemchanged(const NMLISTVIEW& change) {
  // The SetCheck calls of the loop below come back here as notifications; m_bSpreading stops them
  // from starting a spread of their own.
  if (!m_bReady || m_bSpreading || !(change.uChanged & LVIF_STATE)) return;
  // The check box is held in the state image bits: 0x1000 is cleared, 0x2000 is checked. A toggle
  // makes them differ, while a mere change of selection or focus leaves them equal and ends here.
  if (((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK) == 0) return;
  // A box toggled outside the selection changes that one item alone. With items 1, 3 and 5
  // selected, clearing 3 clears 1 and 5 as well.
  if (!(GetItemState(change.iItem, LVIS_SELECTED) & LVIS_SELECTED)) return;
  AddRunState("CCTLISTAdd_SelMotionList::OnItemchanged");
  const BOOL checked = GetCheck(change.iItem);
  m_bSpreading = 1;
  for (int item = GetNextItem(-1, LVNI_SELECTED); item >= 0; item = GetNextItem(item, LVNI_SELECTED))
    if (item != change.iItem && GetCheck(item) != checked) SetCheck(item, checked);
  m_bSpreading = 0;
}

int CDGOpMotionOpen_Add::s_bNewMotion = 1;

CDGOpMotionOpen_Add::CDGOpMotionOpen_Add(const CMEVKMMotionDataArray& motions, CWnd* parent)
    : CDialog(IDD_OPMOTIONOPEN_ADD, parent), m_List(motions) {}

void CDGOpMotionOpen_Add::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_MOTIONADD_STATIC, m_stTitle);
}

BOOL CDGOpMotionOpen_Add::OnInitDialog() {
  AddRunState("CDGOpMotionOpen_Add::OnInitDialog");
  CDialog::OnInitDialog();
  // The list has no window until this call, and Init works by sending messages to it, so the order
  // matters.
  m_List.SubclassDlgItem(IDC_MOTIONADD_LIST, this);
  ::SendMessageA(::GetDlgItem(m_hWnd, IDC_MOTIONADD_CHECK_NEW), BM_SETCHECK, s_bNewMotion ? BST_CHECKED : BST_UNCHECKED, 0);
  m_List.Init();
  return TRUE;
}

void CDGOpMotionOpen_Add::OnOK() {
  AddRunState("CDGOpMotionOpen_Add::OnOK");
  // The ids are taken while the list window still exists; the caller reads them from the member
  // after the dialog has closed.
  m_List.GetSelectState(m_aSelectedIds);
  s_bNewMotion = ::SendMessageA(::GetDlgItem(m_hWnd, IDC_MOTIONADD_CHECK_NEW), BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
  CDialog::OnOK();
}

// --- assign -----------------------------------------------------------------

void CCTLISTAssegn_SelMotionList::Init(const CMEVKMMotionDataArray& motions) {
  AddRunState("CCTLISTAssegn_SelMotionList::Init");
  InitSub();
  for (int i = 0; i < motions.GetSize(); ++i) AddMotionItem(*this, motions[i]->m_iId, motions[i]->m_txName.GetPtr());
  m_bReady = 1;
}

void CCTLISTAssegn_SelMotionList::Init(const CArrayBuffer<ME_MOTIONFRAMEDATA>& motions) {
  AddRunState("CCTLISTAssegn_SelMotionList::Init");
  InitSub();
  for (int i = 0; i < motions.GetSize(); ++i) {
    // NAME is a fixed-size field that may be filled to its last byte; the extra zeroed byte ends
    // the text in that case.
    char name[kMotionNameSize + 1] = {};
    std::memcpy(name, motions[i].NAME, kMotionNameSize);
    AddMotionItem(*this, motions[i].ID, name);
  }
  m_bReady = 1;
}

void CCTLISTAssegn_SelMotionList::InitSub() {
  AddRunState("CCTLISTAssegn_SelMotionList::InitSub");
  SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(ListFont()), FALSE);
  AddColumns(*this);
}

int CCTLISTAssegn_SelMotionList::GetSelMotionId() const {
  AddRunState("CCTLISTAssegn_SelMotionList::GetSelMotionId");
  const int item = GetNextItem(-1, LVNI_SELECTED);
  // With nothing selected the result is -1.
  return item < 0 ? -1 : ItemId(*this, item);
}

CCTSTAssegn_Mark001::CCTSTAssegn_Mark001() {
  m_imgMark.LoadPXBResource(IDR_PXB_ASSIGNMARK, VeskCurrentModule());
  // The front image is a work buffer of the mark's size, so the loaded mark itself is never drawn
  // on.
  m_imgMark.CreateSameFormat(m_imgFront, m_imgMark.GetSize().x, m_imgMark.GetSize().y);
}

void CCTSTAssegn_Mark001::DrawFront(CDC* dc) {
  if (!dc || m_imgFront.GetSize().x <= 0) return;
  // The buffer is refilled on each draw, so the mark blends onto the present button colour and not
  // onto its own earlier result. The finished picture is then stretched over the whole client
  // area.
  m_imgFront.Fill(OpaquePixel(::GetSysColor(COLOR_BTNFACE)));
  m_imgMark.Blit(0, 0, m_imgFront, 0, 0, m_imgMark.GetSize().x, m_imgMark.GetSize().y, BLIT_ALPHAKEY);
  CDIBSurface surface;
  if (!surface.CreateFromImage(m_imgFront, CIntPoint(-1, -1), 0) ||
      !surface.CopyFromImage(CIntPoint(0, 0), m_imgFront, CIntPoint(0, 0), m_imgFront.GetSize()))
    return;
  CRect client;
  GetClientRect(&client);
  CGdiAttachDC target(dc->GetSafeHdc());
  surface.StretchDraw(CIntPoint(0, 0), CIntPoint(client.Width(), client.Height()), target, CIntPoint(0, 0),
                      surface.GetSize(), SRCCOPY, 0);
}

// The picture covers the background as well, and TRUE tells Windows that no further erasing is
// needed.
BOOL CCTSTAssegn_Mark001::OnEraseBkgnd(CDC* dc) {
  DrawFront(dc);
  return TRUE;
}

void CCTSTAssegn_Mark001::OnPaint() {
  CPaintDC dc(this);
  DrawFront(&dc);
}

// The static would fill its face over the arrow; a hollow brush keeps it.
BOOL CCTSTAssegn_Mark001::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message != WM_CTLCOLORSTATIC) return CStatic::OnChildNotify(message, wParam, lParam, result);
  // A stock brush belongs to the system, so nobody has to delete it.
  if (result) *result = reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
  return TRUE;
}

CDGOpMotionOpen_Assign::CDGOpMotionOpen_Assign(const CMEVKMMotionDataArray& fileMotions,
                                               const CArrayBuffer<ME_MOTIONFRAMEDATA>& docMotions, CWnd* parent)
    : CDialog(IDD_OPMOTIONOPEN_ASSIGN, parent) {
  m_FileMotions.Copy(fileMotions);
  m_DocMotions.SetSize(docMotions.GetSize());
  for (int i = 0; i < docMotions.GetSize(); ++i) m_DocMotions.SetAt(i, &docMotions[i]);
}

void CDGOpMotionOpen_Assign::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_MOTIONASSIGN_LIST_SRC, m_ListSrc);
  DDX_Control(dx, IDC_MOTIONASSIGN_LIST_DST, m_ListDst);
  DDX_Control(dx, IDC_MOTIONASSIGN_MARK, m_Mark);
  DDX_Control(dx, IDC_MOTIONASSIGN_STATIC_SRC, m_stSource);
  DDX_Control(dx, IDC_MOTIONASSIGN_STATIC_DST, m_stDest);
}

BOOL CDGOpMotionOpen_Assign::OnInitDialog() {
  AddRunState("CDGOpMotionOpen_Assign::OnInitDialog");
  // The base call runs DoDataExchange, which attaches both lists to their windows; filling them
  // has to wait for that.
  CDialog::OnInitDialog();
  m_ListSrc.Init(m_FileMotions);
  m_ListDst.Init(m_DocMotions);
  return TRUE;
}

void CDGOpMotionOpen_Assign::OnOK() {
  AddRunState("CDGOpMotionOpen_Assign::OnOK");
  // The dialog closes with OK even when a list has no selection, so the caller must expect -1 in
  // either id.
  m_iSelIdSrc = m_ListSrc.GetSelMotionId();
  m_iSelIdDst = m_ListDst.GetSelMotionId();
  CDialog::OnOK();
}
