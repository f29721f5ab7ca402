// Dumps of the model: the line layouts that the diagnostic files rely on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "DumpContext.h"
#include "JointContainer.h"
#include "MeshContainer.h"
#include "ModelTestSupport.h"

namespace {

// Runs the dump into a file and returns what it wrote.
template <class F>
std::string DumpToText(F dump) {
  // The random number in the name keeps test runs that share the temporary folder from writing
  // over each other's dump.
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("vesk-dump-" + std::to_string(std::random_device()()) + ".txt");
  {
    // The inner block ends the context's life before the file is read back and removed.
    CMEDumpContext dc;
    // An ASSERT cannot stand here, because it returns without a value and this function returns a
    // string.
    EXPECT_EQ(dc.Open(path.c_str(), "wb"), 1);
    dump(dc);
  }
  // Binary mode keeps the line ends as written, so the tests can compare the text byte for byte.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::filesystem::remove(path);
  return text.str();
}

TEST(ModelDump, MotionRecordsAndTheirFlags) {
  CMEMotionFrameDataList list;
  list.AddMotionData(3);
  list.GetMotionData(3)->EXPORT = 0;
  const std::string text = DumpToText([&](CMEDumpContext& dc) { list.Dump(dc); });
  // Not exported: two blanks between the id and the name.
  EXPECT_EQ(text, "\nCMEMotionFrameDataList:1\n\tME_MOTIONFRAMEDATA: ID:3  NAME:新規 \n");
}

TEST(ModelDump, PoseRecordWritesFiveLines) {
  ME_JOINTABSOLUTE record;
  // Zeroing first gives a known value to whatever the initialisation below does not set.
  std::memset(&record, 0, sizeof(record));
  InitJointAbsolute(record);
  record.JID = 4;
  record.SCA = {1.5f, 2.0f, 3.0f};
  const std::string text = DumpToText([&](CMEDumpContext& dc) { DumpJointAbsolute(dc, record); });
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "ME_JOINTABSOLUTE: JID:4 ");
  std::getline(lines, line);
  // A zero is written with nine decimals, the other values here with five: 0.000000000 beside
  // 1.50000.
  EXPECT_EQ(line, "POS:0.000000000 0.000000000 0.000000000 ROT:0.000000000 0.000000000 0.000000000 1.00000 "
                  "SCA:1.50000 2.00000 3.00000 ");
  std::getline(lines, line);
  // The absolute scale still reads 1 although SCA was changed: the dump writes the stored fields
  // and derives nothing.
  EXPECT_NE(line.find("ABSCA:1.00000 1.00000 1.00000 "), std::string::npos);
  std::getline(lines, line);
  // Searching backwards from position 0 can match only at the start, so this tests how the line
  // begins.
  EXPECT_EQ(line.rfind("TRS:1.00000 ", 0), 0u);
  std::getline(lines, line);
  EXPECT_EQ(line.rfind("ABTRS:1.00000 ", 0), 0u);
}

TEST(ModelDump, JointLineContinuesWithItsRanges) {
  CMEJointContainer c;
  c.Init();
  c.GetRootJoint()->BRG = 0.5f;
  // A new container is marked for update; this call clears the mark, hence UPDATE:FALSE in the
  // first line expected below.
  c.UpdatePose(-1, -1);
  const std::string text = DumpToText([&](CMEDumpContext& dc) { c.Dump(dc); });
  EXPECT_EQ(text.rfind("CMEJointContainer:\nMID:-1 FVL:-1 UPDATE:FALSE \t\n\tCMEJointList:1\n\t\tCMEJoint\n", 0), 0u);
  // The ranges follow on the joint's line, after the indentation tabs.
  EXPECT_NE(text.find("RGS:0.000000000 \t\t\tVerEffect: BRG:0.50000 SRG:0.000000000 \n"), std::string::npos);
  EXPECT_NE(text.find("CMEDLLWeightList:0"), std::string::npos);
}

TEST(ModelDump, MeshContainerDumpsMeshesAndIndex) {
  CMEMeshContainer container;
  // Both points lie at the same place, so the index holds one entry listing two vertex ids, 0 and
  // 1.
  CMEMesh* pMesh = modeltest::PointMesh(2, {{1, 0, 0}, {1, 0, 0}});
  pMesh->m_txMeshName = "body";
  pMesh->m_aVertices[0].Select = 1;
  container.AddMesh(pMesh);
  const std::string text = DumpToText([&](CMEDumpContext& dc) { container.Dump(dc); });
  EXPECT_NE(text.find("MeshName:body Visible:TRUE MeshId:2 FileName: Box:"), std::string::npos);
  EXPECT_NE(text.find("MID:2 JIT:0 0 WEI:1.00000 0.000000000 Select PW:"), std::string::npos);
  EXPECT_NE(text.find("CMEIndexedVertexList:1"), std::string::npos);
  EXPECT_NE(text.find("CMEVertexIdList:2"), std::string::npos);
  EXPECT_NE(text.find("ME_VERTEXID: MID:2 VID:0 \n"), std::string::npos);
  EXPECT_NE(text.find("ME_VERTEXID: MID:2 VID:1 \n"), std::string::npos);
}

}  // namespace
