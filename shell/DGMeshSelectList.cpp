/*
 * Lets the user tick objects in a resizable list and hands back their numbers. AddMesh queues
 * numbers and names in two parallel lists before the dialog runs; OnInitDialog creates the
 * controls and moves the queued pairs into list items, with the number as item data. OnOK then
 * replaces the queued numbers by the checked ones, so the same list serves as input and as result
 * for GetSelectedMesh.
 */
#include "DGMeshSelectList.h"

#include "FileIds.h"
#include "ListWalk.h"
#include "RunState.h"

namespace {

// Turns position and size into edges: x 10, y 5, cx 80, cy 20 becomes (10, 5, 90, 25). Entry 0 is
// the button strip, 1 the OK button, 2 the cancel button.
CRect LayoutRect(const CFrameRectTable& layout, int index) {
  FRAME_RECT r;
  layout.GetRect(r, index);
  return CRect(r.x, r.y, r.x + r.cx, r.y + r.cy);
}

}  // namespace

BOOL CCTLISTMeshSelect::Create(CWnd* parent) {
  AddRunState("CCTLISTMeshSelect::Create");
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS;
  // The 10 by 10 size is a placeholder; ResizeChildes gives the list its real place.
  if (!CreateControl(WC_LISTVIEWA, "", style, CRect(0, 0, 10, 10), parent, IDC_LIST_MESHSELECT, WS_EX_CLIENTEDGE))
    return FALSE;
  SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
  InsertColumn(0, "選択", LVCFMT_LEFT, 40);
  InsertColumn(1, "名前", LVCFMT_LEFT, 80);
  ShowWindow(SW_SHOW);
  return TRUE;
}

void CCTLISTMeshSelect::AddMesh(DWORD data, const char* name) {
  AddRunState("CCTLISTMeshSelect::AddMesh");
  const int item = InsertItem(GetItemCount(), "");
  SetItemData(item, data);
  SetItemText(item, 1, name);
  SetCheck(item, FALSE);
}

int CCTLISTMeshSelect::GetSelectedItemeData(CQZListDWORD& out) const {
  AddRunState("CCTLISTMeshSelect::GetSelectedItemeData");
  const int count = GetItemCount();
  for (int item = 0; item < count; ++item)
    if (GetCheck(item)) out.AddTail(static_cast<DWORD>(GetItemData(item)));
  return count;
}

CDGMeshSelectList::CDGMeshSelectList(CWnd* parent) : CDialog(IDD_MESHSELECTLIST, parent) {}

void CDGMeshSelectList::AddMesh(DWORD objectNumber, const char* name) {
  AddRunState("CDGMeshSelectList::AddMesh");
  m_LISTMeshId.AddTail(objectNumber);
  m_LISTMeshName.AddTail(name);
}

void CDGMeshSelectList::GetSelectedMesh(CQZListDWORD& out) const {
  AddRunState("CDGMeshSelectList::GetSelectedMesh");
  // Whatever out held is dropped. Before an OK, or after a cancel, the copy holds all the numbers
  // that were added, checked or not.
  out.RemoveAll();
  ForEachElement(const_cast<CQZListDWORD&>(m_LISTMeshId), [&](DWORD id) { out.AddTail(id); });
}

BOOL CDGMeshSelectList::OnInitDialog() {
  AddRunState("CDGMeshSelectList::OnInitDialog");
  CDialog::OnInitDialog();
  m_Layout.LoadFRDResource(IDR_FRD_MESHSELECTLIST, nullptr);
  const HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
  const CRect ok = LayoutRect(m_Layout, 1);
  const CRect cancel = LayoutRect(m_Layout, 2);
  m_btOK.Create("決定", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, ok, this, IDOK);
  m_btCancel.Create("キャンセル", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, cancel, this, IDCANCEL);
  // Controls created in code start with the system font, so the dialog's own font is passed on by
  // hand.
  m_btOK.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  m_btCancel.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  m_List.Create(this);

  CheckErrorParam(m_LISTMeshId.GetSize() == m_LISTMeshName.GetSize(),
                              "m_LISTMeshId.GetSize(),m_LISTMeshName.GetSize()", m_LISTMeshId.GetSize(),
                              m_LISTMeshName.GetSize(), -1);
  auto name = m_LISTMeshName.GetHeadPosition();
  for (auto id = m_LISTMeshId.GetHeadPosition(); id != nullptr && name != nullptr;
       id = NextPosition(m_LISTMeshId, id), name = NextPosition(m_LISTMeshName, name)) {
    CTextString text;
    m_LISTMeshName.GetAt(text, name);
    m_List.AddMesh(CQZListDWORD::GetAt(id), text.GetPtr());
  }
  SetWindowText("メッシュリスト");
  // Size messages can arrive while the dialog is still being built; until this flag is set
  // ResizeChildes ignores them, because the buttons and the list may not exist yet.
  m_bReady = 1;
  ResizeChildes();
  return TRUE;
}

void CDGMeshSelectList::ResizeChildes() {
  if (!m_bReady) return;
  AddRunState("CDGMeshSelectList::ResizeChildes");
  CRect client;
  GetClientRect(&client);
  const int w = client.Width(), h = client.Height();
  const CRect strip = LayoutRect(m_Layout, 0);
  const CRect ok = LayoutRect(m_Layout, 1);
  const CRect cancel = LayoutRect(m_Layout, 2);
  // Height left above the button strip. With a strip of 200 by 40 and a client area of 300 by 240
  // it is 200: both buttons move down by 200, cancel also moves right by 100, and the list gets
  // 300 by 200.
  const int down = h - strip.Height();
  m_btOK.MoveWindow(ok.left, ok.top + down, ok.Width(), ok.Height());
  m_btCancel.MoveWindow(cancel.left + w - strip.Width(), cancel.top + down, cancel.Width(), cancel.Height());
  m_List.MoveWindow(0, 0, w, down > 0 ? down : 0);
}

void CDGMeshSelectList::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  ResizeChildes();
}

void CDGMeshSelectList::OnGetMinMaxInfo(MINMAXINFO* info) {
  const CRect strip = LayoutRect(m_Layout, 0);
  // This message can come before OnInitDialog has loaded the layout; an empty strip then leaves
  // the system's limits alone.
  if (strip.Width() > 0) {
    info->ptMinTrackSize.x = strip.Width();
    info->ptMinTrackSize.y = strip.Height();
  }
  CDialog::OnGetMinMaxInfo(info);
}

void CDGMeshSelectList::OnOK() {
  AddRunState("CDGMeshSelectList::OnOK");
  // The list must be emptied first, since GetSelectedItemeData appends to it.
  m_LISTMeshId.RemoveAll();
  m_List.GetSelectedItemeData(m_LISTMeshId);
  EndDialog(IDOK);
}

void CDGMeshSelectList::OnCancel() {
  AddRunState("CDGMeshSelectList::OnCancel");
  EndDialog(IDCANCEL);
}
