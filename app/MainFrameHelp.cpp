// The main frame's help commands: the framework's handlers, with the panes
// told their topics first (a pane has no resource of its own to name it).
#include "DockEditView.h"
#include "DockListView.h"
#include "DockTimeTableView.h"
#include "MainFrame.h"
#include "WNDModePanel.h"
#include "winhelp.h"

#include "AppResource.h"

namespace {

// The mode panel is shown with the edit view but is a window of its own in
// the guide.
constexpr DWORD kModePanelHelp = HID_BASE_CONTROL + 1;

void Name(CWnd* pane, DWORD context) {
  if (pane && ::IsWindow(pane->m_hWnd)) ::SetWindowContextHelpId(pane->m_hWnd, context);
}

}  // namespace

void CMainFrame::NamePaneTopics() {
  Name(m_pDockListView, HID_BASE_COMMAND + ID_BT_SHOW_GLIST1);
  Name(m_pDockEditView, HID_BASE_COMMAND + ID_BT_SHOW_EDITVIEW);
  Name(m_pDockTimeTableView, HID_BASE_COMMAND + ID_BT_SHOW_MOTION_TIMETABLE);
  Name(m_pWNDModePanel, kModePanelHelp);
}

BOOL CMainFrame::OnHelpCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  static const AFX_COMMAND_ENTRY<CMainFrame> table[] = {
      {ID_HELP_FINDER, &CMainFrame::OnHelpFinder, nullptr},
      {ID_HELP, &CMainFrame::OnHelp, nullptr},
      {ID_CONTEXT_HELP, &CMainFrame::OnContextHelp, nullptr},
      {ID_DEFAULT_HELP, &CMainFrame::OnHelpFinder, nullptr},
  };
  if (nCode == CN_COMMAND && !pHandlerInfo && nID >= ID_HELP_FINDER && nID <= ID_DEFAULT_HELP) NamePaneTopics();
  return AfxDispatchCommand(this, table, nID, nCode, pExtra, pHandlerInfo);
}
