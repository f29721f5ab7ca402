// The program as it starts: the application object, the main frame with
// its bars and panes, the child frame with four views, the command line,
// the profile and the recent files, and the frame's own commands.
#include <cstdlib>

#include "MqoReader.h"
#include "ProgramTestSupport.h"

namespace {

// The state an update handler leaves, without a menu or a button.
struct ProbeUI : CCmdUI {
  // -1 stands for a state the handler never touched, so the tests can tell "left alone" from an
  // explicit 0 or 1.
  int enabled = -1;
  int checked = -1;
  void Enable(BOOL on) override { enabled = on ? 1 : 0; }
  void SetCheck(int check) override { checked = check; }
};

// Sends the update query through the frame's own command routing, the way a menu or toolbar item
// would. An enabled value of 0 therefore has two sources: a handler that disabled the item, or no
// handler found on the route.
ProbeUI Ask(CMainFrame* frame, UINT id) {
  ProbeUI probe;
  probe.m_nID = id;
  if (!frame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr)) probe.enabled = 0;
  return probe;
}

// Counts the CVeskView objects alone, so a view of another class attached to the document would
// not change the result.
int ViewCount(CVeskDoc* doc) {
  int views = 0;
  // GetNextView moves pos on and sets it to null after the last view, which is why the loop has no
  // step of its own.
  for (POSITION pos = doc->GetFirstViewPosition(); pos;)
    if (dynamic_cast<CVeskView*>(doc->GetNextView(pos))) ++views;
  return views;
}

}  // namespace

TEST_F(ProgramTest, NoArgumentStartsWithANewDocumentAndEveryBar) {
  ASSERT_TRUE(Start());
  ASSERT_NE(Main(), nullptr);
  ASSERT_EQ(Docs().size(), 1u);
  CVeskDoc* doc = Docs()[0];
  // A new document is not empty: its joint list already holds one joint.
  EXPECT_EQ(doc->GetJointContainer()->GetJointList().GetSize(), 1);
  BOOL maximized = FALSE;
  ASSERT_NE(Main()->MDIGetActive(&maximized), nullptr);
  EXPECT_TRUE(maximized);
  EXPECT_EQ(ViewCount(doc), 4);
  char title[256];
  Main()->GetWindowText(title, sizeof(title));
  EXPECT_STREQ(title, "モーションエディター -Vesk- - [新規1]");

  EXPECT_TRUE(::IsWindowVisible(Main()->m_wndStatusBar.m_hWnd));
  EXPECT_TRUE(::IsWindowVisible(Main()->m_wndToolBarSystem.m_hWnd));
  EXPECT_TRUE(::IsWindowVisible(Main()->m_wndToolBarWindow.m_hWnd));
  // The debug bar has no window at all after the start, not merely a hidden one, hence IsWindow
  // here and IsWindowVisible for the others.
  EXPECT_FALSE(::IsWindow(Main()->m_wndToolBarDebug.m_hWnd));
  for (CWnd* pane : {static_cast<CWnd*>(Main()->m_pDockListView), static_cast<CWnd*>(Main()->m_pDockEditView),
                     static_cast<CWnd*>(Main()->m_pDockTimeTableView), static_cast<CWnd*>(Main()->m_pWNDModePanel)})
    EXPECT_TRUE(::IsWindowVisible(pane->m_hWnd));
  // The views were activated: the panes show the new document.
  EXPECT_EQ(Main()->m_pActiveDoc, doc);
  EXPECT_EQ(Main()->m_pDockListView->m_pDoc, doc);
  // Both devices of this platform exist; the preview starts on the first.
  EXPECT_EQ(Main()->m_dtPreviewOption.m_bEnableDevice[DEVICE_DEVTYPE_GL], 1);
  EXPECT_EQ(Main()->m_dtPreviewOption.m_bEnableDrawMesh, 0);
}

TEST_F(ProgramTest, ProfileIsInTheWorkingFolderAndTheFoldersNextToTheProgram) {
  // Replaces the folder that SetUp set, and does so before Start so that the start itself runs
  // with it. The checks below then expect the folder of the running module.
  SetAppDir("");
  ASSERT_TRUE(Start());
  EXPECT_EQ(std::string(theApp.m_pszProfileName), dir_ + "/work/Vesk.INI");
  CTextString appDir;
  GetAppDir(appDir);
  char module[4096] = {0};
  GetModuleFileNameA(nullptr, module, sizeof(module));
  EXPECT_EQ(std::filesystem::path(appDir.GetPtr()), std::filesystem::path(module).parent_path());
  // The application's own members give the same folder.
  CTextString fromApp;
  theApp.GetAppDir(fromApp);
  EXPECT_STREQ(fromApp.GetPtr(), appDir.GetPtr());
  EXPECT_STREQ(theApp.m_strAppDir.GetPtr(), appDir.GetPtr());
  // The folder text comes without a trailing separator, or the comparison with parent_path above
  // would fail, so the separator is added here.
  for (const char* folder : {"Log", "Weight", "Export"})
    EXPECT_TRUE(std::filesystem::is_directory(std::string(appDir.GetPtr()) + "/" + folder)) << folder;
}

TEST_F(ProgramTest, ADocumentOnTheCommandLineOpensMaximisedWithFourViews) {
  ASSERT_TRUE(Start({Sample()}));
  ASSERT_EQ(Docs().size(), 1u);
  CVeskDoc* doc = Docs()[0];
  EXPECT_STREQ(doc->GetTitle(), "figure.vko");
  // 18 joints and 2 motions are properties of the sample file. Other tests here expect the same
  // numbers, so a changed sample means changing them together.
  EXPECT_EQ(doc->GetJointContainer()->GetJointList().GetSize(), 18);
  EXPECT_EQ(doc->GetJointContainer()->GetMotionCount(), 2);
  EXPECT_FALSE(doc->IsModified());
  BOOL maximized = FALSE;
  Main()->MDIGetActive(&maximized);
  EXPECT_TRUE(maximized);
  ASSERT_EQ(ViewCount(doc), 4);

  // The frame first, then each view once; the sending view is skipped.
  CComMode* hub = doc->GetComMode();
  // Ten entries: two for each of the four views and two besides them.
  EXPECT_EQ(hub->m_CModeFuncList.GetSize(), 2 + 4 * 2);
  std::vector<CVeskView*> views;
  for (POSITION pos = doc->GetFirstViewPosition(); pos;) views.push_back(static_cast<CVeskView*>(doc->GetNextView(pos)));
  // Opening and activating may already have updated the views, so only the difference from these
  // counts says anything about the call below.
  std::vector<int> before;
  for (CVeskView* v : views) before.push_back(v->m_iUpdateCount);
  hub->UpdateDocDatas(views[0], UPDDOC_SELECT);
  EXPECT_EQ(views[0]->m_iUpdateCount, before[0]);
  // Exactly one more, not just a higher count: a view that was told twice would show up as +2.
  for (size_t i = 1; i < views.size(); ++i) EXPECT_EQ(views[i]->m_iUpdateCount, before[i] + 1);
}

TEST_F(ProgramTest, AnArgumentThatDoesNotOpenFailsTheStartWithAMessage) {
  struct Case {
    std::string path;
    std::string message;
  };
  // The temporary stream is destroyed at the end of this statement, so the file is written out and
  // closed before Start reads it.
  std::ofstream(dir_ + "/broken.vko") << "not a document";
  // An empty message means that any text will do: for the path that does not exist only the
  // appearance of a box is checked.
  const Case cases[] = {{dir_ + "/missing.vko", ""}, {dir_ + "/broken.vko", "ファイルの読み込みに失敗しました"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    boxes_.clear();
    EXPECT_FALSE(Start({c.path}));
    EXPECT_TRUE(Docs().empty());
    ASSERT_FALSE(boxes_.empty());
    if (!c.message.empty()) {
      EXPECT_EQ(boxes_[0], c.message);
    }
    // After a failed InitInstance the test calls ExitInstance by hand and expects a nonzero exit
    // code. The one theApp object serves both cases, so it has to be reset before the next Start.
    EXPECT_NE(theApp.ExitInstance(), 0);
    theApp.ResetForNextStart();
    VeskPumpMessages();
  }
}

// What a file manager's "open with" hands over: a path in the user's locale
// (UTF-8), with Japanese folder names and spaces.
TEST_F(ProgramTest, ALocalePathWithJapaneseNamesAndSpacesOpens) {
  // The u8 prefix fixes the bytes as UTF-8 whatever character set the plain literals are compiled
  // to. The cast is there because such literals are char8_t from C++20 on.
  const std::string folder = dir_ + "/" + reinterpret_cast<const char*>(u8"保存 先 フォルダ");
  std::filesystem::create_directory(folder);
  const std::string path = folder + "/" + reinterpret_cast<const char*>(u8"作品 二.vko");
  std::filesystem::copy_file(Sample(), path);
  ASSERT_TRUE(Start({path}));
  EXPECT_TRUE(boxes_.empty());
  ASSERT_EQ(Docs().size(), 1u);
  EXPECT_STREQ(Docs()[0]->GetTitle(), "作品 二.vko");
  EXPECT_EQ(Docs()[0]->GetJointContainer()->GetJointList().GetSize(), 18);
}

// The same path under a locale whose character set is ASCII (LANG=C or
// POSIX, as a service or a bare shell starts programs): the bytes are UTF-8
// all the same, as Linux file names are, and the document opens.
TEST_F(ProgramTest, AJapanesePathOpensUnderALocaleWhoseCharacterSetIsAscii) {
  const std::string folder = dir_ + "/" + reinterpret_cast<const char*>(u8"保存 先");
  std::filesystem::create_directory(folder);
  const std::string path = folder + "/" + reinterpret_cast<const char*>(u8"作品 三.vko");
  std::filesystem::copy_file(Sample(), path);
  const char* before = std::getenv("LC_ALL");
  // The text is copied because a later setenv may change or invalidate what getenv returned. From
  // here on, before only tells whether the variable was set at all.
  const std::string kept = before ? before : "";
  for (const char* locale : {"C", "POSIX"}) {
    SCOPED_TRACE(locale);
    // LC_ALL overrides LANG and the single LC_ variables, so setting this one is enough.
    setenv("LC_ALL", locale, 1);
    boxes_.clear();
    const bool started = Start({path});
    // The variable is put back before the first assertion, because a failing ASSERT leaves the
    // test at once and would carry the changed locale into later tests.
    if (before) setenv("LC_ALL", kept.c_str(), 1);
    else unsetenv("LC_ALL");
    ASSERT_TRUE(started);
    EXPECT_TRUE(boxes_.empty()) << (boxes_.empty() ? "" : boxes_[0]);
    ASSERT_EQ(Docs().size(), 1u);
    EXPECT_STREQ(Docs()[0]->GetTitle(), "作品 三.vko");
    // The second locale has to begin from the same state as the first, so the documents are closed
    // before the application object is reset.
    theApp.CloseAllDocuments(FALSE);
    theApp.ResetForNextStart();
    VeskPumpMessages();
  }
}

// Two names without a code page 932 form: the message names the first.
TEST_F(ProgramTest, OfTwoNamesWithoutACodePage932FormTheMessageNamesTheFirst) {
  // Built apart from the assertion: its text would quote the Hangul in a plain literal.
  const std::vector<std::string> args = {dir_ + "/" + reinterpret_cast<const char*>(u8"한 a.vko"),
                                         dir_ + "/\xff b.vko"};
  ASSERT_TRUE(Start(args));
  ASSERT_EQ(boxes_.size(), 1u);
  // One box for two bad names. The Hangul syllable becomes a single question mark although it is
  // three bytes in UTF-8, so the mark stands for a character, not a byte.
  EXPECT_EQ(boxes_[0], "次のファイルは名前に使えない文字を含むため開けません。\n" + dir_ + "/? a.vko");
}

// A name code page 932 cannot write (Hangul, or bytes that are no text of the
// locale) names no file the program could open: a message names it, and the
// program starts with a new document as without an argument.
TEST_F(ProgramTest, AnArgumentWithoutACodePage932FormStartsANewDocumentWithAMessage) {
  struct Case {
    std::string name, shown;
  };
  // Four Hangul syllables give four question marks with the space kept between them. The two bytes
  // that form no character give one mark each.
  const Case cases[] = {{reinterpret_cast<const char*>(u8"한글 작품.vko"), "?? ??.vko"},
                        {"\xff\xfe.vko", "??.vko"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    boxes_.clear();
    ASSERT_TRUE(Start({dir_ + "/" + c.name}));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], "次のファイルは名前に使えない文字を含むため開けません。\n" + dir_ + "/" + c.shown);
    ASSERT_EQ(Docs().size(), 1u);
    // Both rounds expect the number 1, so the count of new documents must not survive the reset
    // between them.
    EXPECT_STREQ(Docs()[0]->GetTitle(), "新規1");
    theApp.CloseAllDocuments(FALSE);
    theApp.ResetForNextStart();
    VeskPumpMessages();
  }
}

TEST_F(ProgramTest, TheRecentFileListKeepsFourEntries) {
  ASSERT_TRUE(Start());
  std::vector<std::string> paths;
  // One document more than the list holds, so that the oldest entry has to drop out.
  for (int i = 0; i < 5; ++i) {
    paths.push_back(dir_ + "/doc" + std::to_string(i) + ".vko");
    std::filesystem::copy_file(Sample(), paths.back());
    ASSERT_NE(theApp.OpenDocumentFile(paths.back().c_str()), nullptr);
  }
  EXPECT_EQ(theApp.m_pRecentFileList->GetCount(), 4);
  // The list is written to the profile on exit, so the file is read only after this call.
  theApp.ExitInstance();
  std::string profile = ReadFile(dir_ + "/work/Vesk.INI");
  // The newest comes first: after opening doc0 to doc4, File1 is doc4 and File4 is doc1, and doc0
  // is gone.
  EXPECT_NE(profile.find("File1=" + paths[4]), std::string::npos) << profile;
  EXPECT_NE(profile.find("File4=" + paths[1]), std::string::npos);
  EXPECT_EQ(profile.find(paths[0]), std::string::npos);
}

TEST_F(ProgramTest, UpdateHandlersFollowTheBarsTheDocumentAndItsUndo) {
  ASSERT_TRUE(Start({Sample()}));
  CVeskDoc* doc = ActiveDoc();
  ASSERT_NE(doc, nullptr);
  struct Case {
    UINT id;
    int enabled;
    int checked;
  };
  // -1: the handler leaves that state as it was (an item stays enabled).
  const Case initial[] = {
      {ID_EDIT_UNDO, 0, -1},           {ID_BT_MOTIONPREVIEW, 0, -1},          {ID_BT_SHOW_GLIST1, -1, 1},
      {ID_BT_SHOW_EDITVIEW, -1, 1},    {ID_BT_SHOW_MOTION_TIMETABLE, -1, 1},  {ID_VIEW_TOOLBAR_SYSTEM, -1, 1},
      {ID_VIEW_TOOLBAR_WINDOW, -1, 1}, {ID_VIEW_TOOLBAR_DEBUG, -1, 0},        {ID_BT_MOTIONPREVIEWOPTION, 1, -1},
      {ID_BT_OUTPUT_LOG, -1, -1},
  };
  // The row with -1 twice still checks something: Ask turns enabled into 0 when nothing on the
  // route takes the query, so -1 shows that it was taken and left both states alone.
  for (const Case& c : initial) {
    ProbeUI probe = Ask(Main(), c.id);
    EXPECT_EQ(probe.enabled, c.enabled) << c.id;
    EXPECT_EQ(probe.checked, c.checked) << c.id;
  }
  // Storing a state for undo is enough to enable the command; no joint has to change.
  doc->StockJointData(1);
  EXPECT_EQ(Ask(Main(), ID_EDIT_UNDO).enabled, 1);
  // A motion selected: the preview is ready.
  doc->SetSelMotionId(0);
  EXPECT_EQ(Ask(Main(), ID_BT_MOTIONPREVIEW).enabled, 1);
  // SendMessage returns after the command has been handled, so the new state can be asked for on
  // the next line without pumping messages.
  Main()->SendMessage(WM_COMMAND, ID_BT_SHOW_GLIST1);
  EXPECT_EQ(Ask(Main(), ID_BT_SHOW_GLIST1).checked, 0);
  Main()->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR_DEBUG);
  EXPECT_EQ(Ask(Main(), ID_VIEW_TOOLBAR_DEBUG).checked, 1);
}

TEST_F(ProgramTest, PaneTogglesMoveTheLayoutAndShowingTheEditPaneRefreshesIt) {
  ASSERT_TRUE(Start({Sample()}));
  // The inner rectangle with all panes shown is the baseline; every toggle pair below has to lead
  // back to it.
  const CRect inner = Main()->GetInnerRect();
  Main()->SendMessage(WM_COMMAND, ID_BT_SHOW_GLIST1);
  EXPECT_FALSE(::IsWindowVisible(Main()->m_pDockListView->m_hWnd));
  // With the list pane hidden, the left edge of the inner rectangle moves outwards into the freed
  // space.
  EXPECT_LT(Main()->GetInnerRect().left, inner.left);
  Main()->SendMessage(WM_COMMAND, ID_BT_SHOW_GLIST1);
  EXPECT_TRUE(::IsWindowVisible(Main()->m_pDockListView->m_hWnd));
  EXPECT_EQ(Main()->GetInnerRect(), inner);

  Main()->SendMessage(WM_COMMAND, ID_BT_SHOW_MOTION_TIMETABLE);
  EXPECT_GT(Main()->GetInnerRect().bottom, inner.bottom);
  // Shown again so that the last comparison with the baseline can hold; a pane left hidden would
  // change the rectangle.
  Main()->SendMessage(WM_COMMAND, ID_BT_SHOW_MOTION_TIMETABLE);

  CDockEditView* edit = Main()->m_pDockEditView;
  Main()->SendMessage(WM_COMMAND, ID_BT_SHOW_EDITVIEW);
  EXPECT_FALSE(::IsWindowVisible(edit->m_hWnd));
  // A hidden pane hears nothing; shown again it catches up at once.
  const int refreshes = edit->m_iRefreshCount;
  ActiveDoc()->GetComMode()->UpdateDocDatas(nullptr, UPDDOC_EDIT);
  EXPECT_EQ(edit->m_iRefreshCount, refreshes);
  Main()->SendMessage(WM_COMMAND, ID_BT_SHOW_EDITVIEW);
  EXPECT_TRUE(::IsWindowVisible(edit->m_hWnd));
  EXPECT_EQ(edit->m_iRefreshCount, refreshes + 1);
  EXPECT_EQ(Main()->GetInnerRect(), inner);
}

TEST_F(ProgramTest, OnlyTheShownDocumentReachesThePanesAndClosingTheLastEmptiesThem) {
  ASSERT_TRUE(Start({Sample()}));
  CVeskDoc* first = ActiveDoc();
  theApp.OnFileNew();
  VeskPumpMessages();
  CVeskDoc* second = ActiveDoc();
  ASSERT_NE(first, second);
  EXPECT_EQ(Main()->m_pDockListView->m_pDoc, second);
  // Taken after the switch to the second document, because activation may refresh the pane too.
  const int refreshes = Main()->m_pDockListView->m_iRefreshCount;
  first->GetComMode()->UpdateDocDatas(nullptr, UPDDOC_EDIT);
  EXPECT_EQ(Main()->m_pDockListView->m_iRefreshCount, refreshes);
  second->GetComMode()->UpdateDocDatas(nullptr, UPDDOC_EDIT);
  // Measured from the count before both calls, so the total of one also shows that the first
  // document's update added nothing.
  EXPECT_EQ(Main()->m_pDockListView->m_iRefreshCount, refreshes + 1);

  // Closing one document shows the next in the panes.
  second->OnCloseDocument();
  VeskPumpMessages();
  EXPECT_EQ(Main()->m_pDockListView->m_pDoc, first);
  // OnCloseDocument closes without asking about changes, unlike the close command, and it deletes
  // the document, so the pointer must not be used afterwards.
  first->OnCloseDocument();
  VeskPumpMessages();
  EXPECT_EQ(Main()->m_pDockListView->m_pDoc, nullptr);
  EXPECT_EQ(Main()->m_pActiveDoc, nullptr);
  EXPECT_FALSE(::IsWindowVisible(Main()->m_pWNDModePanel->m_hWnd));
  EXPECT_EQ(Ask(Main(), ID_BT_MOTIONPREVIEW).enabled, 0);
}

TEST_F(ProgramTest, APastedJointKeepsOneFramePerMotionOfItsOwnDocument) {
  ASSERT_TRUE(Start({Sample()}));
  CVeskDoc* source = ActiveDoc();
  theApp.OnFileNew();
  VeskPumpMessages();
  CVeskDoc* target = ActiveDoc();
  CMEJointContainer* joints = target->GetJointContainer();
  // Motion id 5 is one the copied joint's document need not have, so the frame looked up under 5
  // below must follow the target's motions, not the source's.
  joints->AddMotion(5);

  CMEJoint probe;
  EXPECT_EQ(Main()->GetCpJoint(probe), 0);  // nothing copied: nothing happens
  EXPECT_TRUE(boxes_.empty());

  CMEJoint* copied = source->GetJointContainer()->GetJoint(12);
  Main()->SetCpJoint(*copied);
  int id = joints->AddJoint(0, -1);
  CMEJoint* pasted = joints->GetJoint(id);
  // The paste writes into a joint that is already in the tree. It takes over values such as the
  // position but must leave the id, the parent and the generated name.
  ASSERT_EQ(Main()->GetCpJoint(*pasted), 1);
  CTextString name;
  pasted->GetName(name);
  EXPECT_EQ(std::string(name.GetPtr()), "NewJoint_" + std::to_string(id));
  EXPECT_EQ(pasted->GetId(), id);
  EXPECT_EQ(pasted->GetParentId(), 0);
  EXPECT_EQ(pasted->OPOS.x, copied->OPOS.x);
  // The source document has two motions and the target one, so a frame taken over from the source
  // would make this 2 or more.
  EXPECT_EQ(pasted->GetMotionFrames().GetSize(), 1);
  EXPECT_NE(pasted->GetMotionFrames().GetMotionFrame(5), nullptr);
  EXPECT_EQ(joints->ValidateJointTree(), 1);

  // Pasted back into a document with the copied motions, the keys come along.
  CMEJointContainer* own = source->GetJointContainer();
  int back = own->AddJoint(0, -1);
  // The frame still holds the copied joint, so it can be pasted a second time without another
  // SetCpJoint. Here the container is passed as well, and the keys are expected to come along.
  Main()->GetCpJoint(*own->GetJoint(back), own);
  EXPECT_EQ(own->GetKeyFrameList(back, 0)->GetSize(), own->GetKeyFrameList(12, 0)->GetSize());
  // Rules out that the equality above holds merely because both lists are empty.
  EXPECT_GT(own->GetKeyFrameList(back, 0)->GetSize(), 0);
}

TEST_F(ProgramTest, ACtrlZFromTheKeyboardUndoesTheLastGesture) {
  ASSERT_TRUE(Start({Sample()}));
  CVeskDoc* doc = ActiveDoc();
  CMEJoint* joint = doc->GetJointContainer()->GetJoint(3);
  // The state has to be stored before the joint changes, since this is what the undo brings back.
  doc->StockJointData(3);
  const float old = joint->BRG;
  joint->BRG = old + 10.0f;
  doc->GetComMode()->UpdateDocDatas(nullptr, UPDDOC_EDIT);
  ASSERT_TRUE(doc->IsModified());

  // Keyboard input goes to the focused window, so the view needs the focus before the keys are
  // sent.
  Main()->MDIGetActive()->GetActiveView()->SetFocus();
  VeskSendKeyInput(VK_CONTROL, TRUE, nullptr);
  VeskSendKeyInput('Z', TRUE, nullptr);
  VeskSendKeyInput('Z', FALSE, nullptr);
  VeskSendKeyInput(VK_CONTROL, FALSE, nullptr);
  VeskPumpMessages();
  // The joint is fetched again because the undo may have replaced the joint objects. Exact
  // equality is right: the old value is restored, not computed by subtracting 10.
  EXPECT_EQ(doc->GetJointContainer()->GetJoint(3)->BRG, old);
  EXPECT_FALSE(doc->IsModified());
}

TEST_F(ProgramTest, TheEditMenuShowsUndoDisabledUntilThereIsSomethingToUndo) {
  ASSERT_TRUE(Start({Sample()}));
  HMENU menu = ::GetMenu(Main()->m_hWnd);
  ASSERT_TRUE(VeskOpenMenuBarPopup(Main()->m_hWnd, 1));  // 編集
  HMENU edit = GetSubMenu(menu, 1);
  // GetMenuState returns -1 for an item that does not exist, which has the grayed bit set too. The
  // opposite check after the second opening is what shows that the item is there.
  EXPECT_TRUE(GetMenuState(edit, ID_EDIT_UNDO, MF_BYCOMMAND) & MF_GRAYED);
  ActiveDoc()->StockJointData(0);
  // The grayed state is brought up to date when the popup opens, so it has to be opened again
  // after the change.
  ASSERT_TRUE(VeskOpenMenuBarPopup(Main()->m_hWnd, 1));
  EXPECT_FALSE(GetMenuState(edit, ID_EDIT_UNDO, MF_BYCOMMAND) & MF_GRAYED);
  char text[64];
  GetMenuStringA(edit, ID_EDIT_UNDO, text, sizeof(text), MF_BYCOMMAND);
  EXPECT_STREQ(text, "元に戻す(&U)\tCtrl+Z");
}

TEST_F(ProgramTest, TheRunStateCommandWritesTheReportWithTheActiveDocument) {
  ASSERT_TRUE(Start({Sample()}));
  Main()->SendMessage(WM_COMMAND, ID_BT_OUTPUT_LOG);
  std::string report = ReadFile(dir_ + "/Log/RunState.txt");
  EXPECT_EQ(report.rfind("STATE:OUTPUT\r\n", 0), 0u);
  // DOC:ACTIVE is ten characters long, so the report must end with it and have no line break after
  // it.
  EXPECT_EQ(report.substr(report.size() - 10), "DOC:ACTIVE");
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/Log/JCont.txt"));

  // The frame's own trace and check members reach the same trace and files.
  Main()->AddRunState("CProbe::Member");
  // A nonzero first argument passes the check and is returned; zero fails it. Error.txt below
  // holds the text of the failed call alone.
  EXPECT_EQ(Main()->CheckError(1, "unused", ""), 1);
  EXPECT_EQ(Main()->CheckErrorParam(0, "UTYPE_:m_dwLastUpdateType", 10, -1, 7), 0);
  EXPECT_EQ(ReadFile(dir_ + "/Log/Error.txt"), "MESS:UTYPE_:m_dwLastUpdateType\r\nPARAM1:10\r\nPARAM2:-1\r\nPARAM3:7\r\n");
  EXPECT_EQ(ReadFile(dir_ + "/Log/RunState.txt").rfind("STATE:Error\r\n", 0), 0u);
  Main()->OutputRunState("MEMBER");
  report = ReadFile(dir_ + "/Log/RunState.txt");
  // Each report replaces the one before it: the file now starts with MEMBER where it started with
  // Error two steps earlier.
  EXPECT_EQ(report.rfind("STATE:MEMBER\r\n", 0), 0u);
  EXPECT_NE(report.find("RunCnt:1 CProbe::Member\r\n"), std::string::npos);
}

TEST_F(ProgramTest, TheAboutBoxAndThePreviewOptionsAreModalDialogs) {
  ASSERT_TRUE(Start());
  dialogAnswer_ = IDOK;
  Main()->SendMessage(WM_COMMAND, ID_APP_ABOUT);
  ASSERT_EQ(dialogs_.size(), 1u);
  EXPECT_EQ(dialogs_[0], "ﾊﾞｰｼﾞｮﾝ情報");
  // The dialog is answered with IDOK without touching a control, so the value has to come back
  // just as it went in.
  Main()->m_dtPreviewOption.m_fLightDiffuse = 0.25f;
  Main()->SendMessage(WM_COMMAND, ID_BT_MOTIONPREVIEWOPTION);
  ASSERT_EQ(dialogs_.size(), 2u);
  EXPECT_EQ(dialogs_[1], "描画オプション");
  EXPECT_FLOAT_EQ(Main()->m_dtPreviewOption.m_fLightDiffuse, 0.25f);
}

namespace {

class CNoDeviceFrame : public CMainFrame {
 public:
  // Makes the failure certain on every machine, whatever devices it really has.
  BOOL CreateRenderDevices() override { return FALSE; }
};

}  // namespace

TEST_F(ProgramTest, WithoutARenderDeviceTheFrameIsNotMade) {
  auto* frame = new CNoDeviceFrame;
  EXPECT_FALSE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
  VeskPumpMessages();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], "利用できる描画デバイスが存在しません");
  // A frame whose creation fails may already have deleted itself. The global pointer is compared
  // first, so that m_hWnd is not read from a deleted object; a frame still alive without a window
  // is deleted here.
  if (gpMainFrame == frame && !::IsWindow(frame->m_hWnd)) delete frame;
  EXPECT_EQ(gpMainFrame, nullptr);
}

TEST_F(ProgramTest, TheSampleCharacterIsBoundAndAnimated) {
  // The document is opened directly, without Start, so no frame or view takes part.
  CVeskDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(Sample().c_str()));
  CMEJointContainer* joints = doc.GetJointContainer();
  EXPECT_EQ(joints->GetJointList().GetSize(), 18);
  ASSERT_EQ(joints->GetMotionCount(), 2);
  EXPECT_EQ(joints->GetMotionLength(0), 48);
  EXPECT_EQ(joints->GetMotionLength(1), 32);
  ASSERT_EQ(doc.GetMeshContainer()->GetMeshList().GetSize(), 1);
  CMEMesh* mesh = CMEMeshList::GetAt(doc.GetMeshContainer()->GetMeshList().GetHeadPosition());
  EXPECT_GE(mesh->m_aVertices.GetSize(), 300);
  EXPECT_EQ(mesh->GetMaterials().GetSize(), 2);
  int bound = 0;
  // Each comparison adds 0 or 1, so the sum equals the vertex count only if every vertex is bound.
  for (int i = 0; i < mesh->m_aVertices.GetSize(); ++i) bound += mesh->m_aVertices[i].JIT[0] != 0;
  EXPECT_EQ(bound, mesh->m_aVertices.GetSize());
  // Posed in the walk, the skin moves: a swung leg of the 1.7-unit figure
  // carries its foot several tenths of a unit.
  doc.GetComMode()->SetComMode(COMMODE_EDITMOTION);
  doc.SetSelMotionId(0);
  // Frame 12 of 48 is a quarter of the way through the motion. Mode, motion and time all have to
  // be set before UpdateMesh.
  doc.SetFrameTimeVal(12);
  doc.UpdateMesh();
  // The greatest change of a single coordinate over all vertices, not a distance.
  float moved = 0.0f;
  for (int i = 0; i < mesh->m_aVertices.GetSize(); ++i)
    for (int k = 0; k < 3; ++k) moved = std::max(moved, std::abs(mesh->m_aVertices[i].PW[k] - mesh->m_aVertices[i].POS[k]));
  EXPECT_GT(moved, 0.2f);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(ProgramTest, TheSampleModelReadsAsMetasequoia) {
  CMQOFile file;
  ASSERT_TRUE(file.OpenRead((std::string(VESK_SAMPLES_DIR) + "/figure.mqo").c_str()));
  CArrayBuffer<MQO_MATERIAL> materials;
  // Asserted rather than expected, because index 1 is read below.
  ASSERT_EQ(file.GetMaterialCount(), 2);
  file.ReadMaterial(materials);
  EXPECT_STREQ(materials[1].m_szName, "服");
  ASSERT_EQ(file.GetObjectCount(), 1);
  MQO_OBJECT object;
  CArrayBuffer<CVector3> positions;
  CArrayBuffer<MQO_FACE> faces;
  ASSERT_TRUE(file.ReadObject(object, &positions, &faces, 0));
  EXPECT_EQ(positions.GetSize(), 816);
  EXPECT_EQ(faces.GetSize(), 884);
}

TEST_F(ProgramTest, ClosingAModifiedDocumentAsksToSaveIt) {
  ASSERT_TRUE(Start({Sample()}));
  CVeskDoc* doc = ActiveDoc();
  doc->StockJointData(2);
  doc->GetJointContainer()->GetJoint(2)->BRG = 1.0f;
  // Without this notice the document would not count as modified, and closing it would ask
  // nothing.
  doc->GetComMode()->UpdateDocDatas(nullptr, UPDDOC_EDIT);

  boxAnswer_ = IDCANCEL;
  Main()->SendMessage(WM_COMMAND, ID_FILE_CLOSE);
  VeskPumpMessages();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].find("への変更を保存しますか"), std::string::npos) << boxes_[0];
  ASSERT_EQ(Docs().size(), 1u);

  boxAnswer_ = IDNO;
  Main()->SendMessage(WM_COMMAND, ID_FILE_CLOSE);
  VeskPumpMessages();
  // Two in total, because boxes_ was not cleared after the cancelled attempt: the question came
  // once more.
  EXPECT_EQ(boxes_.size(), 2u);
  EXPECT_TRUE(Docs().empty());
  EXPECT_EQ(Main()->m_pActiveDoc, nullptr);
}
