#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ExportHost.h"
#include "FormatsTestUtil.h"
#include "windows.h"

using formats_test::ReadAll;
using formats_test::TempPath;

namespace {

// The fake plug-ins lie beside the test program.
std::string PluginPath(const char* name) {
  char exe[MAX_PATH];
  GetModuleFileNameA(nullptr, exe, sizeof(exe));
  std::string dir(exe);
  dir.erase(dir.find_last_of('/'));
  return dir + "/testlibs/formats/formats_export_" + name + ".so";
}

EXPORT_DLL_INFO ZeroedInfo() {
  EXPORT_DLL_INFO info;
  std::memset(&info, 0, sizeof(info));
  info.iSize = sizeof(info);
  return info;
}

}  // namespace

TEST(ExportHost, ListsAndRunsAPlugIn) {
  CMEExportDll dll;
  ASSERT_EQ(1, dll.LoadExportDll(PluginPath("good").c_str()));
  EXPECT_TRUE(dll.IsLoaded());
  EXPORT_DLL_INFO info = ZeroedInfo();
  ASSERT_EQ(1, dll.FileExportInfo(&info));
  EXPECT_STREQ("Test file", info.szDescription);
  EXPECT_STREQ("TST", info.szExtension);

  EXPORT_DATA data{};
  ASSERT_EQ(1, InitExportData(&data));
  InitExportMeshArray(data.m_pdtMeshArray, 1);
  EXPORT_MESH& mesh = GetExportElements<EXPORT_MESH>(data.m_pdtMeshArray)[0];
  SetExportText(mesh.m_szName, sizeof(mesh.m_szName), "body");
  InitExportVertexArray(mesh.m_pdtVertexArray, 3, 2);
  InitExportFaceArray(mesh.m_pdtFaceArray, 1);
  InitExportJointArray(data.m_pdtJointArray, 1);
  EXPORT_JOINT& root = GetExportElements<EXPORT_JOINT>(data.m_pdtJointArray)[0];
  SetExportText(root.m_szName, sizeof(root.m_szName), "Root");
  InitExportIntArray(root.m_pdtChildArray, 0);
  InitExportJointMotionArray(root.m_pdtMotionArray, 2);
  InitExportMotionArray(data.m_pdtMotionArray, 0);
  InitExportMaterialArray(data.m_pdtMaterialArray, 0);
  const std::string target = TempPath("export.tst");
  EXPECT_EQ(1, dll.FileExport(&data, target.c_str(), nullptr));
  FreeExportData(&data);
  EXPECT_EQ("size " + std::to_string(sizeof(EXPORT_DATA)) + "\nmeshes " + std::to_string(sizeof(EXPORT_ARRAY)) +
                " 1\nmesh body vertices 3 joints 2 faces 1\njoint 0 Root children 0 motions 2\nmerged " +
                std::to_string(sizeof(EXPORT_MESH)) + "\n",
            ReadAll(target));

  EXPECT_NE(0, dll.FreeExportDll());
  EXPECT_EQ(0, dll.FreeExportDll());
  EXPECT_EQ(0, dll.FileExportInfo(&info));
}

TEST(ExportHost, LibrariesThatAreNotPlugInsAreRefused) {
  EXPORT_DLL_INFO info = ZeroedInfo();
  for (const char* name : {"no_export", "missing"}) {
    SCOPED_TRACE(name);
    CMEExportDll dll;
    EXPECT_EQ(0, dll.LoadExportDll(PluginPath(name).c_str()));
    EXPECT_FALSE(dll.IsLoaded());
    EXPECT_EQ(0, dll.FileExportInfo(&info));
    EXPECT_EQ(0, dll.FileExport(nullptr, "x", nullptr));
  }
}

TEST(ExportHost, OnlyInterfaceNumber100IsOffered) {
  CMEExportDll dll;
  ASSERT_EQ(1, dll.LoadExportDll(PluginPath("old_interface").c_str()));
  EXPORT_DLL_INFO info = ZeroedInfo();
  EXPECT_EQ(0, dll.FileExportInfo(&info));
}

TEST(ExportHost, UnterminatedTextsAreCutInsideTheirFields) {
  CMEExportDll dll;
  ASSERT_EQ(1, dll.LoadExportDll(PluginPath("unterminated").c_str()));
  EXPORT_DLL_INFO info = ZeroedInfo();
  EXPECT_EQ(1, dll.FileExportInfo(&info));
  EXPECT_EQ(255u, std::strlen(info.szDescription));
  EXPECT_STREQ("EEE", info.szExtension);
  EXPECT_EQ(255u, std::strlen(info.szAuthor));
  EXPECT_EQ(63u, std::strlen(info.szVersion));
}

TEST(ExportHost, LoadingAgainReleasesTheFirstLibrary) {
  CMEExportDll dll;
  ASSERT_EQ(1, dll.LoadExportDll(PluginPath("good").c_str()));
  EXPECT_EQ(0, dll.LoadExportDll(PluginPath("missing").c_str()));
  EXPECT_FALSE(dll.IsLoaded());
  EXPECT_EQ(0, dll.FreeExportDll());
}
