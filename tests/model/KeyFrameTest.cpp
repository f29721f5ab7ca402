// Key lists: insertion order and ids, lookups, the search for the keys around
// a frame, and the plug-in names keys carry through files.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <vector>

#include "KeyFrame.h"
#include "ModelTestSupport.h"
#include "WeightPlugin.h"

namespace {

std::vector<int> Frames(const CMEKeyFrameList& keys) {
  std::vector<int> frames;
  ForEachElement(const_cast<CMEKeyFrameList&>(keys), [&](const ME_KEYFRAME& k) { frames.push_back(k.FVAL); });
  return frames;
}

TEST(KeyFrameList, InsertsInFrameOrderWithSmallestFreeIds) {
  CMEKeyFrameList keys;
  keys.AddKeyFrame(30);
  keys.AddKeyFrame(10);
  keys.AddKeyFrame(20);
  EXPECT_EQ(Frames(keys), (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(keys.GetKeyFrameAtFrame(30)->ID, 0);
  EXPECT_EQ(keys.GetKeyFrameAtFrame(10)->ID, 1);
  EXPECT_EQ(keys.GetKeyFrameAtFrame(20)->ID, 2);

  // A second key at an occupied frame goes after it; the first is returned.
  ME_KEYFRAME* pFirst = keys.GetKeyFrameAtFrame(20);
  EXPECT_EQ(keys.AddKeyFrame(20), pFirst);
  EXPECT_EQ(Frames(keys), (std::vector<int>{10, 20, 20, 30}));

  keys.DeleteKeyFrame(1);
  EXPECT_EQ(keys.AddKeyFrame(40)->ID, 1);
  EXPECT_EQ(keys.GetMaxFrame(), 40);

  EXPECT_EQ(keys.GetNextKeyFrame(20)->FVAL, 30);
  EXPECT_EQ(keys.GetNextKeyFrame(40), nullptr);
}

TEST(KeyFrameList, DefaultKeyAndPaste) {
  CMEKeyFrameList keys;
  const ME_KEYFRAME* pKey = keys.AddKeyFrame(5);
  EXPECT_EQ(pKey->QROT[3], 1.0f);
  EXPECT_EQ(pKey->SCA[0], 1.0f);
  EXPECT_EQ(pKey->POS[0], 0.0f);

  ME_KEYFRAME copy;
  CopyKeyFrame(copy, *pKey, -1, 2);
  copy.POS[1] = 7.0f;
  const ME_KEYFRAME* pPasted = keys.PasteKeyFrame(copy);
  EXPECT_EQ(pPasted->ID, 1);
  EXPECT_EQ(pPasted->POS[1], 7.0f);
  EXPECT_EQ(Frames(keys), (std::vector<int>{2, 5}));
}

TEST(KeyFrameList, SetArrayKeepsTheArraysOrderAndGetArraySorts) {
  CMEKeyFrameArray array;
  array.SetSize(3);
  array[0].FVAL = 30;
  array[1].FVAL = 10;
  array[2].FVAL = 20;
  array.m_iRepeat = 1;
  CMEKeyFrameList keys;
  keys.SetArray(array);
  EXPECT_EQ(Frames(keys), (std::vector<int>{30, 10, 20}));
  EXPECT_EQ(keys.GetRepeat(), 1);

  CMEKeyFrameArray sorted;
  keys.GetArray(sorted);
  ASSERT_EQ(sorted.GetSize(), 3);
  EXPECT_EQ(sorted[0].FVAL, 10);
  EXPECT_EQ(sorted[2].FVAL, 30);
  EXPECT_EQ(sorted.m_iRepeat, 1);
}

struct Surrounding {
  int iFrame;
  int iPrevFrame;  // -1: the default key
  int iPrevFVAL;
  int iNextFrame;
  int iNextFVAL;
};

void ExpectSurrounding(const CMEKeyFrameArray& keys, const Surrounding& c) {
  ME_KEYFRAME prev, next;
  keys.FindSurroundingKeys(c.iFrame, prev, next);
  SCOPED_TRACE(::testing::Message() << "frame " << c.iFrame);
  EXPECT_EQ(prev.FVAL, c.iPrevFVAL);
  EXPECT_EQ(next.FVAL, c.iNextFVAL);
  // Keys are told apart by their x position, which is their own frame.
  EXPECT_EQ(prev.POS[0], c.iPrevFrame < 0 ? 0.0f : static_cast<float>(c.iPrevFrame));
  EXPECT_EQ(next.POS[0], static_cast<float>(c.iNextFrame));
}

// Keys at the frames, each with x = its frame.
void KeysAt(CMEKeyFrameArray& array, std::initializer_list<int> frames, int iRepeat) {
  CMEKeyFrameList list;
  for (int f : frames) modeltest::Key(list, f, static_cast<float>(f));
  list.SetRepeat(iRepeat);
  list.GetArray(array);
}

TEST(SurroundingKeys, WithoutRepeat) {
  CMEKeyFrameArray keys;
  KeysAt(keys, {10, 20}, 0);
  for (const Surrounding& c : {Surrounding{5, -1, 0, 10, 10}, Surrounding{10, 10, 10, 20, 20},
                               Surrounding{15, 10, 10, 20, 20}, Surrounding{25, 20, 20, 20, 20}}) {
    ExpectSurrounding(keys, c);
  }
}

TEST(SurroundingKeys, WithRepeat) {
  CMEKeyFrameArray keys;
  KeysAt(keys, {0, 20}, 1);
  for (const Surrounding& c : {Surrounding{20, 20, 20, 20, 20}, Surrounding{25, 0, 20, 20, 40},
                               Surrounding{40, 0, 40, 20, 60}}) {
    ExpectSurrounding(keys, c);
  }
  // A lone key at frame 0 gives nothing to repeat.
  CMEKeyFrameArray lone;
  KeysAt(lone, {0}, 1);
  ExpectSurrounding(lone, Surrounding{35, 0, 0, 0, 0});
}

// Posing searches the list itself: it must find the very keys the sorted
// array does, also in a list read out of order, with keys sharing a frame.
TEST(SurroundingKeys, ListFindsWhatTheSortedArrayFinds) {
  for (int iRepeat : {0, 1}) {
    CMEKeyFrameArray written;
    written.SetSize(5);
    const int frames[5] = {30, 10, 20, 10, 30};
    for (int i = 0; i < 5; ++i) {
      InitKeyFrame(written[i]);
      written[i].FVAL = frames[i];
      written[i].POS[0] = static_cast<float>(i);
    }
    written.m_iRepeat = iRepeat;
    CMEKeyFrameList list;
    list.SetArray(written);
    CMEKeyFrameArray sorted;
    list.GetArray(sorted);
    for (int frame : {0, 5, 10, 15, 20, 25, 30, 35, 45, 60, 75, -1}) {
      SCOPED_TRACE(::testing::Message() << "repeat " << iRepeat << " frame " << frame);
      ME_KEYFRAME fromList[2], fromArray[2];
      list.FindSurroundingKeys(frame, fromList[0], fromList[1]);
      sorted.FindSurroundingKeys(frame, fromArray[0], fromArray[1]);
      for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(fromList[k].FVAL, fromArray[k].FVAL);
        EXPECT_EQ(fromList[k].POS[0], fromArray[k].POS[0]);
      }
    }
  }
  CMEKeyFrameList empty;
  ME_KEYFRAME prev, next;
  empty.FindSurroundingKeys(17, prev, next);
  EXPECT_EQ(prev.FVAL, 17);
  EXPECT_EQ(next.SCA[2], 1.0f);
}

TEST(SurroundingKeys, EmptyArrayGivesDefaultKeysAtTheFrame) {
  CMEKeyFrameArray empty;
  ME_KEYFRAME prev, next;
  empty.FindSurroundingKeys(17, prev, next);
  EXPECT_EQ(prev.FVAL, 17);
  EXPECT_EQ(next.FVAL, 17);
  EXPECT_EQ(next.SCA[2], 1.0f);
}

// Keys name their curve plug-in by file when saved and find it again when
// loaded, even from a folder whose path does not fit the key's name field.
TEST(KeyFramePluginNames, StoreAndResolveSurviveLongPaths) {
  namespace fs = std::filesystem;
  const fs::path deep = fs::temp_directory_path() / ("vesk-model-" + std::to_string(std::random_device()())) /
                        std::string(70, 'd') / std::string(70, 'e') / "Weight";
  fs::create_directories(deep);
  const fs::path copied = deep / "Exw_Ovandir.so";
  fs::copy_file(modeltest::RealCurvePlugin(), copied, fs::copy_options::overwrite_existing);
  ASSERT_GT(copied.string().size(), 127u);

  CMEDLLWeightList saving;
  ASSERT_EQ(saving.AddWeightDll(copied.c_str()), 1);
  CMEDLLWeightArray savingArray;
  saving.GetArray(savingArray);
  CMEKeyFrameList keys;
  ME_KEYFRAME* pKey = keys.AddKeyFrame(10);
  pKey->GWID = 0;
  pKey->WTYPE = 2;
  modeltest::Key(keys, 20, 0.0f)->GWID = 5;  // names no plug-in
  keys.StoreWeightDllNames(savingArray);
  EXPECT_STREQ(keys.GetKeyFrameAtFrame(10)->FNM, "Exw_Ovandir.so");
  EXPECT_STREQ(keys.GetKeyFrameAtFrame(20)->FNM, "");

  // Another run: the plug-in of this program's Weight folder, another GID.
  CMEDLLWeightList loading;
  ASSERT_EQ(loading.AddWeightDll(modeltest::FakeCurvePlugin("Hostile").c_str()), 1);
  ASSERT_EQ(loading.AddWeightDll(modeltest::RealCurvePlugin().c_str()), 1);
  CMEDLLWeightArray loadingArray;
  loading.GetArray(loadingArray);
  keys.GetKeyFrameAtFrame(20)->WTYPE = 1;
  keys.ResolveWeightDllIds(loadingArray);
  EXPECT_EQ(keys.GetKeyFrameAtFrame(10)->GWID, 1);
  EXPECT_EQ(keys.GetKeyFrameAtFrame(10)->WTYPE, 2);
  EXPECT_EQ(keys.GetKeyFrameAtFrame(20)->GWID, 0);
  EXPECT_EQ(keys.GetKeyFrameAtFrame(20)->WTYPE, 0);

  std::error_code ignored;
  fs::remove_all(deep.parent_path().parent_path().parent_path(), ignored);
}

// A key's name field holds 127 bytes: a plug-in path that fits is stored
// whole, to its last byte, and finds its plug-in again; one byte longer is
// stored by the file name alone.
TEST(KeyFramePluginNames, APathOfTheFieldsLengthIsStoredWholeAndOneByteMoreByItsFileName) {
  namespace fs = std::filesystem;
  const fs::path base = fs::temp_directory_path() / ("vesk-model-" + std::to_string(std::random_device()()));
  const std::string file = "Exw_Ovandir.so";
  for (const size_t length : {size_t{126}, size_t{127}, size_t{128}}) {
    SCOPED_TRACE("a path of " + std::to_string(length) + " bytes");
    const size_t folder = length - base.string().size() - 2 - file.size();
    const fs::path copied = base / std::string(folder, 'w') / file;
    ASSERT_EQ(copied.string().size(), length);
    fs::create_directories(copied.parent_path());
    fs::copy_file(modeltest::RealCurvePlugin(), copied, fs::copy_options::overwrite_existing);
    CMEDLLWeightList list;
    ASSERT_EQ(list.AddWeightDll(copied.c_str()), 1);
    CMEDLLWeightArray plugins;
    list.GetArray(plugins);
    CMEKeyFrameList keys;
    keys.AddKeyFrame(10)->GWID = plugins[0]->GetGID();
    keys.StoreWeightDllNames(plugins);
    const std::string stored = keys.GetKeyFrameAtFrame(10)->FNM;
    EXPECT_EQ(stored, length <= 127 ? copied.string() : file);
    keys.GetKeyFrameAtFrame(10)->GWID = -1;
    keys.ResolveWeightDllIds(plugins);
    EXPECT_EQ(keys.GetKeyFrameAtFrame(10)->GWID, plugins[0]->GetGID()) << "the stored name finds its plug-in";
  }
  std::error_code ignored;
  fs::remove_all(base, ignored);
}

}  // namespace
