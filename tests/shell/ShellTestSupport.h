// Fixture of the shell tests: a program folder of the test's own (with or
// without its Log folder), a run-state trace installed without a main
// frame, and message boxes answered and recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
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

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vesk_shell_XXXXXX";
    dir_ = mkdtemp(pattern);
    std::filesystem::create_directory(dir_ + "/Log");
    SetAppDir(dir_.c_str());
    trace_ = std::make_unique<CRunStateTrace>();
    gpRunStateTrace = trace_.get();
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
    trace_.reset();
    SetAppDir("");
    std::filesystem::remove_all(dir_);
  }

  std::string LogPath(const char* name) const { return dir_ + "/Log/" + name; }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

  // The rich character of the format tests (joints of every kind, two
  // motions with keys, a quad, a textured material, a hidden mesh), placed
  // in the document.
  static void FillRichDocument(CVeskDoc& doc) {
    formats_test::Document source;
    formats_test::BuildRichDocument(source);
    doc.GetJointContainer()->Copy(source.joints);
    int id = 0;
    for (auto& mesh : source.meshes) {
      mesh->SetMeshId(id++);
      doc.GetMeshContainer()->AddMesh(mesh.release());
    }
  }

  std::string dir_;
  std::unique_ptr<CRunStateTrace> trace_;
  std::vector<std::string> boxes_, captions_;
  std::function<void()> onBox_;
};
