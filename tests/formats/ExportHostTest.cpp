/*
 * Exercises CMEExportDll, the host that loads an export plug-in from a shared library, asks it for
 * its description and hands it an export tree to write out. PluginPath picks a fake plug-in for
 * each behaviour under test, and BuildSmallTree supplies the tree where one is needed. The
 * expected order of calls is load, then query or export, then release. Calls made with nothing
 * loaded must answer 0.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ExportHost.h"
#include "FormatsTestUtil.h"
#include "windows.h"

using formats_test::ReadAll;
using formats_test::TempPath;

namespace {

// The fake plug-ins lie beside the test program.
std::string PluginPath(const char* name) {
  char exe[MAX_PATH];
  // A null module asks for the path of the running program.
  GetModuleFileNameA(nullptr, exe, sizeof(exe));
  std::string dir(exe);
  // Cuts from the last slash on, so "/build/tests/run" becomes "/build/tests". The path must
  // contain a slash, because erase throws when the search finds none.
  dir.erase(dir.find_last_of('/'));
  return dir + "/testlibs/formats/formats_export_" + name + ".so";
}

EXPORT_DLL_INFO ZeroedInfo() {
  EXPORT_DLL_INFO info;
  std::memset(&info, 0, sizeof(info));
  // Set after the memset, which would otherwise wipe it.
  info.iSize = sizeof(info);
  return info;
}

// One mesh "body" with three vertices and a face, the root joint "Root" with
// two joint motions, no motions, no materials.
int BuildSmallTree(EXPORT_DATA& data) {
  // Has to come first: it creates the array headers that the calls below fill in.
  if (!InitExportData(&data)) return 0;
  InitExportMeshArray(data.m_pdtMeshArray, 1);
  EXPORT_MESH& mesh = GetExportElements<EXPORT_MESH>(data.m_pdtMeshArray)[0];
  SetExportText(mesh.m_szName, sizeof(mesh.m_szName), "body");
  // Three vertices with two joint influences each, which the first test reads back as "vertices 3
  // joints 2".
  InitExportVertexArray(mesh.m_pdtVertexArray, 3, 2);
  InitExportFaceArray(mesh.m_pdtFaceArray, 1);
  InitExportTexUVArray(mesh.m_pdtTexUVArray, 3);
  InitExportVertexArray(data.m_pdtLMesh->m_pdtVertexArray, 3, 2);
  InitExportJointArray(data.m_pdtJointArray, 1);
  EXPORT_JOINT& root = GetExportElements<EXPORT_JOINT>(data.m_pdtJointArray)[0];
  SetExportText(root.m_szName, sizeof(root.m_szName), "Root");
  InitExportIntArray(root.m_pdtChildArray, 0);
  InitExportJointMotionArray(root.m_pdtMotionArray, 2);
  // The key frame headers belong to the motion elements, so the motion array must be allocated
  // before this loop.
  for (int k = 0; k < 2; ++k)
    InitExportKeyFrameArray(GetExportElements<EXPORT_JOINTMOTION>(root.m_pdtMotionArray)[k].m_pdtKeyFrameArray, 2);
  InitExportMotionArray(data.m_pdtMotionArray, 0);
  InitExportMaterialArray(data.m_pdtMaterialArray, 0);
  return 1;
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
  ASSERT_EQ(1, BuildSmallTree(data));
  const std::string target = TempPath("export.tst");
  EXPECT_EQ(1, dll.FileExport(&data, target.c_str(), nullptr));
  FreeExportData(&data);
  // The sizes come from sizeof because records holding pointers change size with the platform's
  // pointer width. The tree is already freed here; only the written file is read.
  EXPECT_EQ("size " + std::to_string(sizeof(EXPORT_DATA)) + "\nmeshes " + std::to_string(sizeof(EXPORT_ARRAY)) +
                " 1\nmesh body vertices 3 joints 2 faces 1\njoint 0 Root children 0 motions 2\nmerged " +
                std::to_string(sizeof(EXPORT_MESH)) + "\n",
            ReadAll(target));

  // No tree: the host hands the plug-in what it was given, and its answer.
  EXPECT_EQ(0, dll.FileExport(nullptr, target.c_str(), nullptr));

  // The first release answers non-zero. A second finds nothing loaded and answers 0, as does a
  // query afterwards.
  EXPECT_NE(0, dll.FreeExportDll());
  EXPECT_EQ(0, dll.FreeExportDll());
  EXPECT_EQ(0, dll.FileExportInfo(&info));
}

TEST(ExportHost, WhatAPlugInWritesIntoTheTreeIsUndoneSoTheHostFreesWhatItAllocated) {
  EXPORT_DATA data{};
  ASSERT_EQ(1, BuildSmallTree(data));
  // A shallow copy: it keeps the original header pointers but shares the headers themselves.
  // Replaced pointers show up against it, while changed counts do not, so the counts below are
  // compared with literal numbers.
  const EXPORT_DATA handed = data;
  const EXPORT_MESH& mesh = GetExportElements<EXPORT_MESH>(data.m_pdtMeshArray)[0];
  const EXPORT_JOINT& root = GetExportElements<EXPORT_JOINT>(data.m_pdtJointArray)[0];
  const EXPORT_ARRAY* pChildren = root.m_pdtChildArray;
  const EXPORT_ARRAY* pMotions = root.m_pdtMotionArray;
  const EXPORT_VERTEX* pVertices = mesh.m_pdtVertexArray->m_pdtVertex;
  // Both levels are remembered, the header's address and its data block's, since either could be
  // swapped on its own.
  std::vector<const EXPORT_ARRAY*> keyHeaders;
  std::vector<const void*> keyBlocks;
  for (int k = 0; k < 2; ++k) {
    keyHeaders.push_back(GetExportElements<EXPORT_JOINTMOTION>(pMotions)[k].m_pdtKeyFrameArray);
    keyBlocks.push_back(keyHeaders.back()->m_pData);
  }

  CMEExportDll dll;
  ASSERT_EQ(1, dll.LoadExportDll(PluginPath("recount").c_str()));
  EXPECT_EQ(1, dll.FileExport(&data, TempPath("recount.tst").c_str(), nullptr));
  EXPECT_EQ(data.m_pdtMeshArray, handed.m_pdtMeshArray);
  EXPECT_EQ(data.m_pdtMotionArray, handed.m_pdtMotionArray);
  EXPECT_EQ(data.m_pdtMaterialArray, handed.m_pdtMaterialArray);
  EXPECT_EQ(data.m_pdtLMesh, handed.m_pdtLMesh);
  EXPECT_EQ(data.m_pdtMeshArray->m_iNum, 1);
  EXPECT_EQ(data.m_pdtJointArray->m_iNum, 1);
  EXPECT_EQ(data.m_pdtMaterialArray->m_iNum, 0);
  EXPECT_EQ(mesh.m_pdtVertexArray->m_iNum, 3);
  EXPECT_EQ(mesh.m_pdtFaceArray->m_iNum, 1);
  EXPECT_EQ(mesh.m_pdtTexUVArray->m_iNum, 3);
  EXPECT_EQ(data.m_pdtLMesh->m_pdtVertexArray->m_iNum, 3);
  EXPECT_EQ(root.m_pdtChildArray, pChildren);
  EXPECT_EQ(root.m_pdtMotionArray->m_iNum, 2);
  EXPECT_EQ(root.m_pdtMotionArray, pMotions);
  EXPECT_EQ(mesh.m_pdtVertexArray->m_pdtVertex, pVertices);
  for (int k = 0; k < 2; ++k) {
    const EXPORT_ARRAY* keys = GetExportElements<EXPORT_JOINTMOTION>(pMotions)[k].m_pdtKeyFrameArray;
    EXPECT_EQ(keys, keyHeaders[k]);
    EXPECT_EQ(keys->m_iNum, 2);
    EXPECT_EQ(keys->m_pData, keyBlocks[k]);
  }
  // Freed while the library is still loaded, as the export command does; the
  // vertices' moved influence pointers are not read.
  FreeExportData(&data);
  EXPECT_EQ(data.m_pdtMeshArray, nullptr);
}

TEST(ExportHost, LibrariesThatAreNotPlugInsAreRefused) {
  EXPORT_DLL_INFO info = ZeroedInfo();
  for (const char* name : {"no_export", "missing"}) {
    SCOPED_TRACE(name);
    // Declared inside the loop so that each name starts with a fresh host.
    CMEExportDll dll;
    EXPECT_EQ(0, dll.LoadExportDll(PluginPath(name).c_str()));
    EXPECT_FALSE(dll.IsLoaded());
    EXPECT_EQ(0, dll.FileExportInfo(&info));
    EXPECT_EQ(0, dll.FileExport(nullptr, "x", nullptr));
  }
}

// Loading succeeds here; the refusal comes only when the description is asked for.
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
  // A length of 255 puts the terminator at index 255; the version's 63 puts it at index 63.
  EXPECT_EQ(255u, std::strlen(info.szDescription));
  EXPECT_STREQ("EEE", info.szExtension);
  EXPECT_EQ(255u, std::strlen(info.szAuthor));
  EXPECT_EQ(63u, std::strlen(info.szVersion));
}

// A failed load does not bring the earlier library back: the host ends up empty, so there is
// nothing left to release.
TEST(ExportHost, LoadingAgainReleasesTheFirstLibrary) {
  CMEExportDll dll;
  ASSERT_EQ(1, dll.LoadExportDll(PluginPath("good").c_str()));
  EXPECT_EQ(0, dll.LoadExportDll(PluginPath("missing").c_str()));
  EXPECT_FALSE(dll.IsLoaded());
  EXPECT_EQ(0, dll.FreeExportDll());
}
