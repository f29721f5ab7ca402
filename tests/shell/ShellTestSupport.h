// Fixture of the shell tests: a program folder of the test's own (with or
// without its Log folder), a run-state trace installed without a main
// frame, and message boxes answered and recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../formats/DocumentFixtures.h"
#include "ComMode.h"
#include "DTUndo.h"
#include "JointContainer.h"
#include "MeshContainer.h"
#include "ProgramFolder.h"
#include "RunState.h"
#include "RunStateTrace.h"
#include "VeskDoc.h"
#include "windlg.h"

// A program folder of the test's own (/tmp/vesk_<kind>_XXXXXX, with its Log
// folder) made the program's, and a run-state trace installed without a
// main frame; CloseTestProgramFolder takes both down again.
inline std::string OpenTestProgramFolder(const char* kind, std::unique_ptr<CRunStateTrace>& trace) {
  std::string pattern = std::string("/tmp/vesk_") + kind + "_XXXXXX";
  const std::string dir = mkdtemp(pattern.data());
  std::filesystem::create_directory(dir + "/Log");
  SetAppDir(dir.c_str());
  trace = std::make_unique<CRunStateTrace>();
  gpRunStateTrace = trace.get();
  return dir;
}

inline void CloseTestProgramFolder(const std::string& dir, std::unique_ptr<CRunStateTrace>& trace) {
  trace.reset();
  SetAppDir("");
  std::filesystem::remove_all(dir);
}

// The rich character of the format tests placed in the document, its vertex
// ids as a file gives them (their index): joints 0 (root), 1 (skin, under
// the root), 2 (bone, under 1), 3 (bone, under the root); motions 0 "walk"
// and 2 (not exported), with keys; a quad (vertex 2 locked) with a textured
// material, and a hidden triangle.
inline void PlaceRichDocument(CVeskDoc& doc) {
  formats_test::Document source;
  formats_test::BuildRichDocument(source);
  doc.GetJointContainer()->Copy(source.joints);
  int id = 0;
  for (auto& mesh : source.meshes) {
    for (int i = 0; i < mesh->m_aVertices.m_iCount; ++i) mesh->m_aVertices.m_pData[i].ID = i;
    mesh->SetMeshId(id++);
    doc.GetMeshContainer()->AddMesh(mesh.release());
  }
}

// Every vertex record of the document, in mesh order.
inline std::vector<ME_VERTEX> VertexRecords(CVeskDoc& doc) {
  std::vector<ME_VERTEX> all;
  CMEMeshList& meshes = doc.GetMeshContainer()->GetMeshList();
  for (auto pos = meshes.GetHeadPosition(); pos;) {
    const CMEVertexArray& vertices = CMEMeshList::GetAt(pos)->m_aVertices;
    all.insert(all.end(), vertices.GetData(), vertices.GetData() + vertices.GetSize());
    if (!meshes.GetNext(pos, pos)) break;
  }
  return all;
}

// Whether the records agree in every field an undo gives back: all but the
// posed position and normal and the window position, which are worked out
// again after every edit.
inline bool SameRestoredFields(const std::vector<ME_VERTEX>& a, const std::vector<ME_VERTEX>& b) {
  if (a.size() != b.size()) return false;
  const size_t head = offsetof(ME_VERTEX, IsSelect) + 1, tail = offsetof(ME_VERTEX, MVI);
  for (size_t i = 0; i < a.size(); ++i) {
    const char* x = reinterpret_cast<const char*>(&a[i]);
    const char* y = reinterpret_cast<const char*>(&b[i]);
    if (std::memcmp(x, y, head) != 0 || std::memcmp(x + tail, y + tail, sizeof(ME_VERTEX) - tail) != 0) return false;
  }
  return true;
}

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = OpenTestProgramFolder("shell", trace_);
    VeskSetModalHook([this](const VeskModalRequest& request) -> INT_PTR {
      if (request.kind != VESK_MODAL_MESSAGEBOX) return 0;
      boxes_.push_back(request.text ? request.text : "");
      captions_.push_back(request.caption ? request.caption : "");
      if (onBox_) onBox_();
      return IDOK;
    });
  }

  void TearDown() override {
    VeskSetModalHook(nullptr);
    CloseTestProgramFolder(dir_, trace_);
  }

  std::string LogPath(const char* name) const { return dir_ + "/Log/" + name; }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

  std::string dir_;
  std::unique_ptr<CRunStateTrace> trace_;
  std::vector<std::string> boxes_, captions_;
  std::function<void()> onBox_;
};
