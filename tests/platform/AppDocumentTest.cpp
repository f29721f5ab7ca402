// The application's document commands on the note application: new, open
// from the command line, open again, save, close with the save prompt, the
// recent files in the profile.
#include "framework_app/FrameworkTestSupport.h"

using AppDocumentTest = FrameworkAppTest;

TEST_F(AppDocumentTest, NoArgumentMakesANewDocumentInAMaximisedChild) {
  ASSERT_TRUE(Start());
  ASSERT_EQ(Docs().size(), 1u);
  EXPECT_STREQ(Docs()[0]->GetTitle(), "新規1");
  EXPECT_STREQ(Docs()[0]->GetPathName(), "");
  BOOL maximized = FALSE;
  CMDIChildWnd* child = Main()->MDIGetActive(&maximized);
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(maximized);
  // Four views show the document; each had its initial update once.
  ASSERT_EQ(Docs()[0]->GetViewCount(), 4);
  POSITION pos = Docs()[0]->GetFirstViewPosition();
  while (pos) EXPECT_EQ(static_cast<CNoteView*>(Docs()[0]->GetNextView(pos))->m_nInitialUpdates, 1);
  char title[256];
  Main()->GetWindowText(title, sizeof(title));
  EXPECT_STREQ(title, "ノート -Test- - [新規1]");
}

TEST_F(AppDocumentTest, FileOnTheCommandLineOpensAndOpeningAgainActivatesIt) {
  std::string first = WriteFile("first.fwt", "alpha\nbeta\n");
  ASSERT_TRUE(Start({first}));
  ASSERT_EQ(Docs().size(), 1u);
  CNoteDoc* doc = Docs()[0];
  EXPECT_EQ(doc->m_lines, (std::vector<std::string>{"alpha", "beta"}));
  EXPECT_STREQ(doc->GetTitle(), "first.fwt");
  EXPECT_FALSE(doc->IsModified());

  theNoteApp.OnFileNew();
  ASSERT_EQ(Docs().size(), 2u);
  EXPECT_NE(ActiveDoc(), doc);
  EXPECT_EQ(theNoteApp.OpenDocumentFile(first.c_str()), doc);
  EXPECT_EQ(Docs().size(), 2u);
  EXPECT_EQ(ActiveDoc(), doc);
}

TEST_F(AppDocumentTest, MissingFileOnTheCommandLineFailsStartUp) {
  const std::string missing = dir_ + "/missing.fwt";
  EXPECT_FALSE(Start({missing}));
  EXPECT_TRUE(Docs().empty());
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(captions_[0], "ノート");
  // The message names the file and why it failed, in Japanese.
  EXPECT_NE(boxes_[0].find(missing), std::string::npos) << boxes_[0];
  EXPECT_NE(boxes_[0].find("ファイルが見つかりません。"), std::string::npos) << boxes_[0];
}

TEST_F(AppDocumentTest, SaveIntoAFolderThatCannotBeWrittenNamesTheFileAndTheCause) {
  ASSERT_TRUE(Start());
  const std::string target = dir_ + "/no-such-folder/note.fwt";
  EXPECT_FALSE(ActiveDoc()->OnSaveDocument(target.c_str()));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].find(target), std::string::npos) << boxes_[0];
  EXPECT_NE(boxes_[0].find("ファイルが見つかりません。"), std::string::npos) << boxes_[0];
}

// The file dialogs carry the titles of a Japanese system and open in the
// folder of the document in hand, else in the folder used last.
TEST_F(AppDocumentTest, FileDialogsSpeakJapaneseAndStartInTheDocumentsFolder) {
  std::filesystem::create_directory(dir_ + "/docs");
  std::filesystem::create_directory(dir_ + "/other");
  std::string note = WriteFile("docs/first.fwt", "alpha\n");
  std::string elsewhere = WriteFile("other/second.fwt", "beta\n");
  ASSERT_TRUE(Start({note}));

  CFileDialog open(TRUE, "fwt", NULL, OFN_FILEMUSTEXIST, "Note (*.fwt)|*.fwt||", Main());
  dialogPath_ = elsewhere;
  ASSERT_EQ(open.DoModal(), IDOK);
  CFileDialog save(FALSE, "fwt", "copy.fwt", OFN_OVERWRITEPROMPT, "Note (*.fwt)|*.fwt||", Main());
  dialogPath_.clear();
  EXPECT_EQ(save.DoModal(), IDCANCEL);
  ASSERT_EQ(dialogTitles_.size(), 2u);
  EXPECT_EQ(dialogTitles_[0], "開く");
  EXPECT_EQ(dialogTitles_[1], "名前を付けて保存");
  EXPECT_EQ(dialogFolders_[0], dir_ + "/docs");
  EXPECT_EQ(dialogFolders_[1], dir_ + "/docs");

  // Without a document that has a folder, the folder chosen last.
  theNoteApp.CloseAllDocuments(FALSE);
  theNoteApp.OnFileNew();
  CFileDialog again(TRUE, "fwt", NULL, OFN_FILEMUSTEXIST, "Note (*.fwt)|*.fwt||", Main());
  EXPECT_EQ(again.DoModal(), IDCANCEL);
  ASSERT_EQ(dialogFolders_.size(), 3u);
  EXPECT_EQ(dialogFolders_[2], dir_ + "/other");
  EXPECT_EQ(open.m_ofn.lpstrTitle, nullptr);  // the caller's record is left as it was
}

TEST_F(AppDocumentTest, SaveOfANewDocumentAsksForANameAndWritesTheFile) {
  ASSERT_TRUE(Start());
  Main()->SendMessage(WM_COMMAND, ID_NOTE_ADDLINE);
  CNoteDoc* doc = ActiveDoc();
  ASSERT_EQ(doc->m_lines.size(), 1u);
  EXPECT_TRUE(doc->IsModified());

  dialogPath_ = dir_ + "/saved";
  Main()->SendMessage(WM_COMMAND, ID_FILE_SAVE);
  ASSERT_EQ(dialogs_.size(), 1u);
  EXPECT_TRUE(dialogs_[0].Flags & OFN_OVERWRITEPROMPT);
  EXPECT_EQ(dialogExts_[0], "fwt");
  EXPECT_EQ(dialogNames_[0], "新規1.fwt");
  EXPECT_STREQ(doc->GetPathName(), (dir_ + "/saved.fwt").c_str());
  EXPECT_EQ(ReadFile(dir_ + "/saved.fwt"), "行 1\n");
  EXPECT_FALSE(doc->IsModified());

  // A document with a name saves without asking.
  Main()->SendMessage(WM_COMMAND, ID_NOTE_ADDLINE);
  Main()->SendMessage(WM_COMMAND, ID_FILE_SAVE);
  EXPECT_EQ(dialogs_.size(), 1u);
  EXPECT_EQ(ReadFile(dir_ + "/saved.fwt"), "行 1\n行 2\n");
}

TEST_F(AppDocumentTest, ClosingAModifiedDocumentAsksAndFollowsTheAnswer) {
  std::string path = WriteFile("note.fwt", "one\n");
  ASSERT_TRUE(Start({path}));
  Main()->SendMessage(WM_COMMAND, ID_NOTE_ADDLINE);
  CMDIChildWnd* child = Main()->MDIGetActive();

  boxAnswer_ = IDCANCEL;
  child->SendMessage(WM_CLOSE);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], "note.fwt への変更を保存しますか?");
  EXPECT_EQ(Docs().size(), 1u);  // cancel keeps it open

  boxAnswer_ = IDYES;
  child->SendMessage(WM_CLOSE);
  VeskPumpMessages();
  EXPECT_TRUE(Docs().empty());
  EXPECT_EQ(ReadFile(path), "one\n行 2\n");
  EXPECT_EQ(Main()->MDIGetActive(), nullptr);
  EXPECT_EQ(::GetMenu(Main()->m_hWnd), Main()->m_hMenuDefault);
}

TEST_F(AppDocumentTest, RecentFilesAreWrittenToTheProfileAndReadBack) {
  std::vector<std::string> paths;
  for (int i = 1; i <= 5; ++i) paths.push_back(WriteFile("f" + std::to_string(i) + ".fwt", "x\n"));
  ASSERT_TRUE(Start());
  for (const std::string& path : paths) theNoteApp.OpenDocumentFile(path.c_str());
  theNoteApp.SaveStdProfileSettings();

  std::string profile = ReadFile(dir_ + "/Note.INI");
  EXPECT_NE(profile.find("[Recent File List]\r\nFile1=" + paths[4] + "\r\n"), std::string::npos) << profile;
  EXPECT_NE(profile.find("File4=" + paths[1]), std::string::npos);
  EXPECT_EQ(profile.find(paths[0]), std::string::npos);  // four entries at most

  // A new start reads them back in the same order.
  theNoteApp.LoadStdProfileSettings(4);
  ASSERT_EQ(theNoteApp.m_pRecentFileList->GetCount(), 4);
  EXPECT_EQ(std::string((*theNoteApp.m_pRecentFileList)[0]), paths[4]);
  EXPECT_EQ(std::string((*theNoteApp.m_pRecentFileList)[3]), paths[1]);

  // The File menu lists them in place of its recent-file item.
  HMENU menu = ::GetMenu(Main()->m_hWnd);
  ASSERT_TRUE(VeskOpenMenuBarPopup(Main()->m_hWnd, 0));
  HMENU file = GetSubMenu(menu, 0);
  char text[300];
  GetMenuStringA(file, ID_FILE_MRU_FILE1, text, sizeof(text), MF_BYCOMMAND);
  EXPECT_EQ(std::string(text), "&1 " + paths[4]);
  EXPECT_EQ(GetMenuItemID(file, 9), (UINT)ID_FILE_MRU_FILE1 + 3);
}

TEST_F(AppDocumentTest, DroppedFilesOpenAsDocuments) {
  std::string a = WriteFile("a.fwt", "a\n"), b = WriteFile("b.fwt", "b\n");
  ASSERT_TRUE(Start());
  const char* files[] = {a.c_str(), b.c_str()};
  ASSERT_TRUE(VeskDropFiles(Main()->m_hWnd, files, 2));
  ASSERT_EQ(Docs().size(), 3u);
  EXPECT_STREQ(ActiveDoc()->GetTitle(), "b.fwt");
}
