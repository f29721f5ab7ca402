#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "ArrayBuffer.h"

namespace {

// Pages of the array's elements first to last - 1 present in memory, asked
// of the kernel.
template <class T>
size_t ResidentPages(const CArrayBuffer<T>& array, int first, int last) {
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t from = reinterpret_cast<uintptr_t>(array.GetData() + first) & ~(page - 1);
  const uintptr_t to = reinterpret_cast<uintptr_t>(array.GetData() + last);
  std::vector<unsigned char> in((to - from + page - 1) / page);
  if (mincore(reinterpret_cast<void*>(from), in.size() * page, in.data()) != 0) return SIZE_MAX;
  size_t n = 0;
  for (unsigned char c : in) n += c & 1;
  return n;
}

struct RECORD12 {
  int a;
  int b;
  int c;
};

// Records which elements were released, in order.
class CRecordingArray : public CArrayBuffer<RECORD12> {
 public:
  ~CRecordingArray() override { ReleaseAll(); }
  void DeleteAt(int index) override { released.push_back(index); }
  std::vector<int> released;
};

void Fill(CArrayBuffer<RECORD12>& array) {
  for (int i = 0; i < array.GetSize(); ++i) array[i] = {i + 1, 10 * (i + 1), 100 * (i + 1)};
}

// Notes the order in which it is destroyed.
struct CTracked : CObjectBase {
  CTracked(std::vector<int>* log, int id) : log_(log), id_(id) {}
  ~CTracked() override { log_->push_back(id_); }
  std::vector<int>* log_;
  int id_;
};

}  // namespace

TEST(ArrayBuffer, StartsEmptyWithoutBlock) {
  CArrayBuffer<RECORD12> array;
  EXPECT_EQ(array.GetSize(), 0);
  EXPECT_EQ(array.m_pData, nullptr);
}

TEST(ArrayBuffer, SetSizeToCountClearsInPlaceWithoutRelease) {
  CRecordingArray array;
  array.SetSize(4);
  Fill(array);
  RECORD12* block = array.m_pData;
  array.SetSize(4);
  EXPECT_EQ(array.m_pData, block);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(array[i].a | array[i].b | array[i].c, 0);
  EXPECT_TRUE(array.released.empty());
}

TEST(ArrayBuffer, ResizeKeepsLeadingElementsAndZeroesNewOnes) {
  CRecordingArray array;
  array.SetSize(5);
  Fill(array);
  array.SetSize(3);
  ASSERT_EQ(array.GetSize(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(array[i].b, 10 * (i + 1));
  EXPECT_TRUE(array.released.empty()) << "a plain record array drops without release";

  array.SetSize(7);
  ASSERT_EQ(array.GetSize(), 7);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(array[i].c, 100 * (i + 1));
  for (int i = 3; i < 7; ++i) EXPECT_EQ(array[i].a | array[i].b | array[i].c, 0);
}

TEST(ArrayBuffer, EmptyingReleasesEveryElementInOrderThenFreesBlock) {
  CRecordingArray array;
  array.SetSize(0);
  EXPECT_TRUE(array.released.empty());

  array.SetSize(3);
  array.SetSize(0);
  EXPECT_EQ(array.released, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(array.m_pData, nullptr);

  array.released.clear();
  EXPECT_EQ(array.RemoveAll(), 0);
  EXPECT_TRUE(array.released.empty());
  array.SetSize(2);
  EXPECT_EQ(array.RemoveAll(), 0);
  EXPECT_EQ(array.released, (std::vector<int>{0, 1}));
  EXPECT_EQ(array.GetSize(), 0);
  EXPECT_EQ(array.m_pData, nullptr);
}

TEST(ArrayBuffer, DestructorReleasesThroughTheDerivedDeleteAt) {
  std::vector<int> log;
  {
    CPtrArrayBuffer<CTracked> array(1);
    array.SetSize(3);
    array.SetAt(0, new CTracked(&log, 0));
    array.SetAt(2, new CTracked(&log, 2));
  }
  EXPECT_EQ(log, (std::vector<int>{0, 2}));
}

TEST(ArrayBuffer, NegativeCountLeavesArrayAsItWas) {
  CArrayBuffer<RECORD12> array;
  array.SetSize(2);
  Fill(array);
  RECORD12* block = array.m_pData;
  array.SetSize(-1);
  array.SetSize(INT32_MIN);
  EXPECT_EQ(array.GetSize(), 2);
  EXPECT_EQ(array.m_pData, block);
  EXPECT_EQ(array[1].b, 20);
}

TEST(ArrayBuffer, ByteArrayResizesExactly) {
  CArrayBuffer<BYTE> bytes;
  bytes.SetSize(5);
  for (int i = 0; i < 5; ++i) bytes[i] = static_cast<BYTE>('a' + i);
  bytes.SetSize(3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.m_pData), 3), "abc");
  bytes.SetSize(6);
  const BYTE expected[6] = {'a', 'b', 'c', 0, 0, 0};
  EXPECT_EQ(std::memcmp(bytes.m_pData, expected, 6), 0);
  const BYTE value = 'z';
  bytes.SetAt(5, &value);
  EXPECT_EQ(bytes[5], 'z');
}

TEST(ArrayBuffer, IntegerArrayAssignmentCopiesOrEmpties) {
  CArrayBuffer<int> source;
  CArrayBuffer<int> target;
  target.SetSize(2);
  target = source;
  EXPECT_EQ(target.GetSize(), 0);
  EXPECT_EQ(target.m_pData, nullptr);

  source.SetSize(3);
  for (int i = 0; i < 3; ++i) source.SetAt(i, &i);
  target = source;
  ASSERT_EQ(target.GetSize(), 3);
  EXPECT_NE(target.m_pData, source.m_pData);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(target[i], i);
}

TEST(PtrArrayBuffer, OwningArrayDeletesNonNullElementsInAscendingOrder) {
  std::vector<int> log;
  CPtrArrayBuffer<CTracked> array(1);
  array.SetSize(4);
  array.SetAt(0, new CTracked(&log, 0));
  array.SetAt(1, new CTracked(&log, 1));
  array.SetAt(3, new CTracked(&log, 3));
  array.DeleteAt(2);
  EXPECT_TRUE(log.empty());
  array.SetSize(0);
  EXPECT_EQ(log, (std::vector<int>{0, 1, 3}));
}

TEST(PtrArrayBuffer, NonOwningArrayNeverDeletes) {
  std::vector<int> log;
  CTracked* object = new CTracked(&log, 7);
  {
    CPtrArrayBuffer<CTracked> array(0);
    array.SetSize(2);
    array.SetAt(0, object);
    array.DeleteAt(0);
    EXPECT_TRUE(array.GetAt(0) == object);
    array.SetSize(1);
    array.SetSize(0);
  }
  EXPECT_TRUE(log.empty());
  delete object;
}

TEST(PtrArrayBuffer, OwningArrayReleasesWhatAResizeDropsOrWipes) {
  std::vector<int> log;
  CPtrArrayBuffer<CTracked> array(1);
  array.SetSize(4);
  for (int i = 0; i < 4; ++i) array.SetAt(i, new CTracked(&log, i));
  array.SetSize(2);
  EXPECT_EQ(log, (std::vector<int>{2, 3}));
  EXPECT_EQ(array.GetAt(0)->id_, 0);

  array.SetSize(2);
  EXPECT_EQ(log, (std::vector<int>{2, 3, 0, 1}));
  EXPECT_EQ(array.GetAt(0), nullptr);
  EXPECT_EQ(array.GetAt(1), nullptr);
}

TEST(PtrArrayBuffer, AddGrowsByOneAndStoresThePointerLast) {
  std::vector<int> log;
  CPtrArrayBuffer<CTracked> array(1);
  EXPECT_EQ(array.Add(new CTracked(&log, 0)), 0);
  EXPECT_EQ(array.Add(new CTracked(&log, 1)), 1);
  ASSERT_EQ(array.GetSize(), 2);
  EXPECT_EQ(array.GetAt(0)->id_, 0);
  EXPECT_EQ(array.GetAt(1)->id_, 1);
  EXPECT_TRUE(log.empty());
}

// Arrays of 2 MB or more live in regions of their own on a 2 MB boundary;
// across that size, both ways, a resize keeps the leading bytes and zeroes
// the new ones, and an array of the same size is cleared in place.
TEST(ArrayBuffer, ResizesAcrossTheLargeBlockSizeKeepWhatTheyHold) {
  const int kSpan = 2 << 20;
  const int kSizes[] = {kSpan - 1, kSpan, kSpan + 1, 5 * kSpan + 3, kSpan, 100, 5 * kSpan + 3, 5 * kSpan + 3};
  CArrayBuffer<BYTE> array;
  int previous = 0;
  for (int size : kSizes) {
    const BYTE* block = array.m_pData;
    array.SetSize(size);
    ASSERT_EQ(array.GetSize(), size);
    if (size >= kSpan) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(array.m_pData) % kSpan, 0u) << size;
    }
    if (size == previous) {
      EXPECT_EQ(array.m_pData, block);
      for (int i = 0; i < size; i += 4093) ASSERT_EQ(array[i], 0) << size << " at " << i;
    } else {
      for (int i = 0; i < size; i += 4093) {
        const BYTE want = i < previous ? static_cast<BYTE>(i * 7 + previous) : 0;
        ASSERT_EQ(array[i], want) << size << " at " << i;
      }
      ASSERT_EQ(array[size - 1], size - 1 < previous ? static_cast<BYTE>((size - 1) * 7 + previous) : 0) << size;
    }
    for (int i = 0; i < size; ++i) array[i] = static_cast<BYTE>(i * 7 + size);
    previous = size;
  }
  array.SetSize(0);
  EXPECT_EQ(array.m_pData, nullptr);
}

// A standard container on the same blocks keeps what it holds as it grows
// from the heap into a region of its own and back.
TEST(ArrayBuffer, AContainerOnLargeBlocksKeepsItsRecordsAcrossTheLargeSize) {
  std::vector<int, CLargeBlockAllocator<int>> records;
  const int kLarge = static_cast<int>(kLargeBlockBytes / sizeof(int)) + 5;
  for (int i = 0; i < kLarge; ++i) records.push_back(i * 3);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(records.data()) % kLargeBlockBytes, 0u);
  for (int i = 0; i < kLarge; i += 4099) ASSERT_EQ(records[static_cast<size_t>(i)], i * 3);
  EXPECT_EQ(records.back(), (kLarge - 1) * 3);
  records.resize(10);
  records.shrink_to_fit();
  EXPECT_EQ(records, (std::vector<int, CLargeBlockAllocator<int>>{0, 3, 6, 9, 12, 15, 18, 21, 24, 27}));
}

// An array is sized to what is about to be written: from 64 KB on its new
// pages are in memory at once, one call instead of a fault at each page;
// sized for parts, each part brings in its own. Either way it reads as
// zeros and keeps what a resize keeps.
TEST(ArrayBuffer, NewBlocksFromTheirPrefaultSizeOnAreInMemoryUnlessSizedForParts) {
  // A block an earlier array gave up would be in memory already.
  FreeKeptRecordBlocks();
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const int kSizes[] = {static_cast<int>(kPrefaultBytes), static_cast<int>(kLargeBlockBytes) + 3 * 4096 + 5};
  for (int size : kSizes) {
    SCOPED_TRACE(size);
    const size_t pages = (static_cast<size_t>(size) + page - 1) / page;
    CArrayBuffer<BYTE> whole;
    whole.SetSize(size);
    EXPECT_GE(ResidentPages(whole, 0, size), pages - 1) << "every page but a heap block's partial first";
    for (int i = 0; i < size; i += 4093) ASSERT_EQ(whole[i], 0) << i;

    CArrayBuffer<BYTE> parts;
    parts.SetSizeForParts(size);
    const int half = size / 2;
    // A heap block may lie in pages the heap holds already: only a region
    // shows that nothing was brought in.
    const bool bRegion = IsLargeBlock(static_cast<size_t>(size));
    if (bRegion) {
      EXPECT_EQ(ResidentPages(parts, 0, size), 0u);
    }
    parts.PrefaultRange(half, size);
    EXPECT_GE(ResidentPages(parts, half, size), (static_cast<size_t>(size - half)) / page);
    for (int i = 0; i < size; i += 4093) ASSERT_EQ(parts[i], 0) << i;
  }
  // Under the size the block is left as the heap gives it; ranges outside
  // the array bring in nothing and do no harm.
  CArrayBuffer<BYTE> small;
  small.SetSize(100);
  small.PrefaultRange(-1, 50);
  small.PrefaultRange(50, 101);
  small.PrefaultRange(60, 60);
  EXPECT_EQ(small[99], 0);
}

// Growing an array sized for parts keeps its elements, as SetSize does.
TEST(ArrayBuffer, SizedForPartsAResizeKeepsTheLeadingElements) {
  CArrayBuffer<RECORD12> array;
  array.SetSize(3);
  Fill(array);
  array.SetSizeForParts(100000);
  ASSERT_EQ(array.GetSize(), 100000);
  EXPECT_EQ(array[2].c, 300);
  EXPECT_EQ(array[3].a, 0);
  EXPECT_EQ(array[99999].c, 0);
}
