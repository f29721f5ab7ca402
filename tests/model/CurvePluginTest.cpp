// The curve plug-in that comes with the program, loaded from the Weight folder
// as the program loads it, and the host side that keeps plug-ins.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "JointContainer.h"
#include "ModelTestSupport.h"
#include "PluginInterfaces.h"
#include "Pose.h"
#include "TempFolder.h"
#include "WeightPlugin.h"
#include "vesk_text.h"
#include "winbase.h"

using modeltest::FakeCurvePlugin;
using modeltest::RealCurvePlugin;

namespace {

class RealCurvePluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_hModule = LoadLibraryA(RealCurvePlugin().c_str());
    ASSERT_NE(m_hModule, nullptr) << RealCurvePlugin();
    m_pInfo = reinterpret_cast<LPDLL_WEIGHTINFO>(reinterpret_cast<void*>(GetProcAddress(m_hModule, "Dll_WeightInfo")));
    m_pCalc = reinterpret_cast<LPDLL_CALCWEIGHT>(reinterpret_cast<void*>(GetProcAddress(m_hModule, "Dll_CalcWeight")));
    ASSERT_NE(m_pInfo, nullptr);
    ASSERT_NE(m_pCalc, nullptr);
  }
  void TearDown() override {
    if (m_hModule != nullptr) FreeLibrary(m_hModule);
  }

  HMODULE m_hModule = nullptr;
  LPDLL_WEIGHTINFO m_pInfo = nullptr;
  LPDLL_CALCWEIGHT m_pCalc = nullptr;
};

TEST_F(RealCurvePluginTest, CurvesGiveTheirValues) {
  struct Case {
    int iType;
    float w;
    float fExpected;
  };
  const Case cases[] = {
      {0, 0.25f, 0.25f}, {1, 0.75f, 0.5f}, {2, 0.25f, 0.5f}, {1, 1.0f, 1.0f},
      {2, 0.0f, 0.0f},   {1, 0.0f, 0.0f},  {3, 0.5f, -1.0f}, {-1, 0.5f, -1.0f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(m_pCalc(c.iType, c.w), c.fExpected) << "curve " << c.iType << " at " << c.w;
  }
}

TEST_F(RealCurvePluginTest, InfoFillsItsFieldsAndLeavesTheRest) {
  WEIGHT_DLL_INFO info;
  std::memset(&info, 0xFF, sizeof(info));
  EXPECT_EQ(m_pInfo(&info), 1);
  EXPECT_EQ(info.dwSize, 0xFFFFFFFFu);
  EXPECT_EQ(info.dwVersion, 100u);
  EXPECT_EQ(info.dwTypeNum, 3u);
  EXPECT_STREQ(info.szAuthor, "Kavro");
  EXPECT_STREQ(info.szVersion, "1.00");
  EXPECT_EQ(static_cast<unsigned char>(info.szAuthor[6]), 0xFF);
}

TEST(CurvePluginHost, ListGivesEachLibraryTheNextGroupId) {
  CMEDLLWeightList list;
  ASSERT_EQ(list.AddWeightDll(RealCurvePlugin().c_str()), 1);
  ASSERT_EQ(list.AddWeightDll(FakeCurvePlugin("Hostile").c_str()), 1);
  CMEDLLWeightArray plugins;
  list.GetArray(plugins);
  ASSERT_EQ(plugins.GetSize(), 2);
  EXPECT_EQ(plugins[0]->GetGID(), 0);
  EXPECT_EQ(plugins[1]->GetGID(), 1);
  EXPECT_EQ(plugins[1]->GetFileName(), FakeCurvePlugin("Hostile").c_str());
  EXPECT_FLOAT_EQ(plugins.GetWeightDll(0)->CalcWeight(1, 0.75f), 0.5f);
  // 3 curves from the real plug-in, the hostile one's 1000 held to 64.
  EXPECT_EQ(plugins.GetWeightTypeTotal(), 3 + kMaxCurvesPerPlugin);
}

TEST(CurvePluginHost, RefusesWhatIsNotACurvePluginOfThisInterface) {
  CMEDLLWeightList list;
  EXPECT_EQ(list.AddWeightDll((modeltest::ProgramFolder() + "/Weight/missing.so").c_str()), 0);
  EXPECT_EQ(list.AddWeightDll(FakeCurvePlugin("OldInterface").c_str()), 0);
  EXPECT_EQ(list.GetSize(), 0);
  // A library without Dll_CalcWeight is kept, and answers "unknown curve".
  ASSERT_EQ(list.AddWeightDll(FakeCurvePlugin("NoCalc").c_str()), 1);
  CMEDLLWeightArray plugins;
  list.GetArray(plugins);
  EXPECT_EQ(plugins[0]->GetWeightTypeNum(), 2);
  EXPECT_EQ(plugins[0]->CalcWeight(0, 0.5f), -1.0f);
}

TEST(CurvePluginHost, InformationBlockIsSizedAndZeroed) {
  CMEDLLWeight plugin;
  ASSERT_EQ(plugin.LoadWeightDll(FakeCurvePlugin("Probe").c_str()), 1);
  EXPECT_EQ(plugin.GetWeightTypeNum(), 7);  // the probe's sign that the block was as required
}

TEST(CurvePluginHost, DroppingACopyKeepsTheOriginalsLibrariesLoaded) {
  CMEDLLWeightList list;
  ASSERT_EQ(list.AddWeightDll(RealCurvePlugin().c_str()), 1);
  {
    CMEDLLWeightList copy;
    copy.Copy(list);
    CMEDLLWeightArray copied;
    copy.GetArray(copied);
    ASSERT_EQ(copied.GetSize(), 1);
    EXPECT_EQ(copied[0]->GetGID(), 0);
    EXPECT_TRUE(copied[0]->IsLoaded());
    // Copying back onto the original must not drop its library on the way.
    list.Copy(copy);
  }
  CMEDLLWeightArray plugins;
  list.GetArray(plugins);
  ASSERT_EQ(plugins.GetSize(), 1);
  EXPECT_FLOAT_EQ(plugins[0]->CalcWeight(2, 0.25f), 0.5f);
}

TEST(CurvePluginHost, FileNameLookups) {
  CMEDLLWeightList list;
  ASSERT_EQ(list.AddWeightDll(RealCurvePlugin().c_str()), 1);
  CMEDLLWeightArray plugins;
  list.GetArray(plugins);
  std::string upper = RealCurvePlugin();
  upper.replace(upper.find("Exw_Ovandir"), 11, "EXW_OVANDIR");
  EXPECT_NE(plugins.FindByFileName(RealCurvePlugin().c_str()), nullptr);
  EXPECT_EQ(plugins.FindByFileName(upper.c_str()), nullptr);
  // A key saved elsewhere names the library by a path that does not exist
  // here; it finds the plug-in of this Weight folder by its file name.
  EXPECT_EQ(plugins.FindForKeyFile("C:\\Program Files\\Vesk\\Weight\\Exw_Ovandir.DLL"), plugins[0]);
  EXPECT_EQ(plugins.FindForKeyFile("/elsewhere/Other.so"), nullptr);
  EXPECT_EQ(plugins.FindForKeyFile(""), nullptr);
}

TEST(CurvePluginHost, LongPathsSurviveTheKeyFileName) {
  CMEDLLWeightList list;
  ASSERT_EQ(list.AddWeightDll(RealCurvePlugin().c_str()), 1);
  CMEDLLWeightArray plugins;
  list.GetArray(plugins);
  CTextString txName;
  plugins[0]->GetKeyFileName(txName, 20);
  EXPECT_EQ(txName, "Exw_Ovandir.so");
  plugins[0]->GetKeyFileName(txName, 4000);
  EXPECT_EQ(txName, RealCurvePlugin().c_str());
}

// A plug-in whose file name alone is longer than a key's field is stored cut
// between two characters, never after the first byte of one.
TEST(CurvePluginHost, AKeysFileNameIsCutBetweenCharacters) {
  testsupport::TempFolder folder("vesk_curve_");
  std::string chars;
  for (int i = 0; i < 63; ++i) chars += "曲";
  // The field's last byte ends a character and is kept; then the cut that
  // would leave the first byte of the 64th character stops before it.
  const std::pair<std::string, std::string> cases[] = {{"a" + chars + ".so", "a" + chars},
                                                       {chars + "曲.so", chars}};
  for (const auto& [file, kept] : cases) {
    SCOPED_TRACE(file.size());
    std::filesystem::copy_file(RealCurvePlugin(), folder.Path() / vesk::text::Cp932ToUtf8(file));
    CMEDLLWeightList list;
    ASSERT_EQ(list.AddWeightDll((folder.Path().string() + "/" + file).c_str()), 1);
    CMEDLLWeightArray plugins;
    list.GetArray(plugins);
    CTextString txName;
    plugins[0]->GetKeyFileName(txName, 127);
    EXPECT_EQ(std::string(txName.GetPtr()), kept);
  }
}

// Every value of a pose record, for the finite check.
std::vector<float> PoseValues(const ME_JOINTABSOLUTE& r) {
  std::vector<float> values = {r.POS.x,   r.POS.y,   r.POS.z,   r.ROT.x,   r.ROT.y,   r.ROT.z,   r.ROT.w,
                               r.SCA.x,   r.SCA.y,   r.SCA.z,   r.ABPOS.x, r.ABPOS.y, r.ABPOS.z, r.ABROT.x,
                               r.ABROT.y, r.ABROT.z, r.ABROT.w, r.ABSCA.x, r.ABSCA.y, r.ABSCA.z};
  values.insert(values.end(), r.TRS.m, r.TRS.m + 16);
  values.insert(values.end(), r.ABTRS.m, r.ABTRS.m + 16);
  return values;
}

TEST(CurvePluginHost, AnswersBeyondAnyOvershootAreUnknownAndEveryPoseStaysFinite) {
  // A chain of 18 joints under the root, each moving, turning and growing
  // from frame 0 to frame 4 along the hostile plug-in's curve.
  CMEJointContainer joints;
  joints.Init();
  ASSERT_EQ(joints.AddWeightDll(FakeCurvePlugin("Hostile").c_str()), 1);  // GID 0
  joints.AddMotion(-1);
  int parent = 0;
  for (int i = 0; i < 18; ++i) parent = joints.AddJoint(parent, -1);
  const float s = std::sqrt(0.5f);
  for (int id = 1; id <= 18; ++id) {
    CMEKeyFrameList& keys = *joints.GetKeyFrameList(id, 0);
    modeltest::Key(keys, 0, 1.0f);
    ME_KEYFRAME* pEnd = modeltest::Key(keys, 4, 2.0f);
    pEnd->QROT[2] = s;  // a quarter turn about Z
    pEnd->QROT[3] = s;
    for (float& scale : pEnd->SCA) scale = 2.0f;
  }
  const auto poseWith = [&](int iWType, CMEJointAbsoluteArray& pose) {
    for (int id = 1; id <= 18; ++id) {
      ME_KEYFRAME* pEnd = joints.GetKeyFrameList(id, 0)->GetKeyFrameAtFrame(4);
      pEnd->GWID = 0;
      pEnd->WTYPE = iWType;
    }
    joints.CalcPose(pose, 0, 3);  // linear parameter 0.75
  };
  struct Case {
    int iWType;
    float fT;  // the parameter the pose must show
  };
  const Case cases[] = {
      {6, 0.75f},  // 1e30: unknown, linear
      {7, 0.75f},  // FLT_MAX: unknown, linear
      {9, 0.75f},  // 2.5: past any overshoot, linear
      {8, 2.0f},   // 2: the largest overshoot is kept
      {1, 1.5f},   // 1.5 kept
      {10, 0.0f},  // -1e30: held to 0 like every negative answer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.iWType);
    CMEJointAbsoluteArray pose;
    poseWith(c.iWType, pose);
    ASSERT_EQ(pose.GetSize(), 19);
    for (int i = 0; i < pose.GetSize(); ++i)
      for (float value : PoseValues(pose[i])) ASSERT_TRUE(std::isfinite(value)) << "joint " << pose[i].JID;
    const ME_JOINTABSOLUTE& last = pose[18];
    EXPECT_FLOAT_EQ(last.POS.x, 1.0f + c.fT);
    EXPECT_FLOAT_EQ(last.SCA.y, 1.0f + c.fT);
  }
}

}  // namespace
