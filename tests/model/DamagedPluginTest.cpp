// A plug-in library that was cut off is skipped by both plug-in hosts, with
// a line in the run-state trace naming it, instead of crashing the program
// inside the loader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/TempFolder.h"
#include "ExportHost.h"
#include "GdiWrappers.h"
#include "ModelTestSupport.h"
#include "WeightPlugin.h"

namespace {

std::vector<std::string> g_traced;

void Record(const char* name) { g_traced.push_back(name); }

TEST(DamagedPlugin, BothHostsSkipACutOffLibraryWithALineInTheRunStateTrace) {
  testsupport::TempFolder folder("vesk-damaged-plugin-");
  const std::string whole = testsupport::ReadAll(modeltest::RealCurvePlugin());
  ASSERT_GT(whole.size(), 1000u);
  const std::string bad = (folder.Path() / "bad.so").string();
  testsupport::WriteAll(bad, whole.substr(0, whole.size() / 2));

  g_traced.clear();
  SetRunStateTrace(&Record);
  CMEDLLWeightList curves;
  EXPECT_EQ(curves.AddWeightDll(bad.c_str()), 0);
  EXPECT_EQ(curves.GetSize(), 0);
  CMEExportDll exporter;
  EXPECT_EQ(exporter.LoadExportDll(bad.c_str()), 0);
  SetRunStateTrace(nullptr);

  const auto named = [&](const char* host) {
    for (const std::string& line : g_traced)
      if (line.find(host) != std::string::npos && line.find(bad) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(named("CMEDLLWeight::LoadWeightDll"));
  EXPECT_TRUE(named("CMEExportDll::LoadExportDll"));
  // The undamaged library still loads.
  EXPECT_EQ(curves.AddWeightDll(modeltest::RealCurvePlugin().c_str()), 1);
}

}  // namespace
