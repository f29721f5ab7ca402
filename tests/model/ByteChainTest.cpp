// The chain of blocks an open's scan reads the file into: a part lent holds
// the file's bytes, the blocks go back to the kept blocks once the scan and
// every reader let them go, and a part is lent only as far as the chain
// holds its bytes (let go, past the bound).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "ByteChain.h"

namespace {

// The bytes of a lent view from llBegin to llEnd, as a reader sees them.
std::string Gather(const CMEChainView& view, long long llBegin, long long llEnd) {
  std::string out;
  for (long long i = llBegin; i < llEnd; ++i) {
    const CMEChainView::MEPIECE* p = view.Find(i);
    if (p == nullptr) break;
    out.push_back(static_cast<char>(p->p[i - p->llStart]));
  }
  return out;
}

// The scan's part: the next block of the text read into the chain from
// llPos on; false when the chain gave no block (the scan then skips).
bool ReadBlock(CMEByteChain& chain, const std::string& text, long long& llPos) {
  unsigned char* p = chain.TakeBlock();
  if (p == nullptr) {
    chain.Skip();
    llPos += chain.BlockBytes();
    return false;
  }
  const int n = static_cast<int>(std::min<long long>(chain.BlockBytes(), static_cast<long long>(text.size()) - llPos));
  std::memcpy(p, text.data() + llPos, static_cast<size_t>(n));
  chain.Append(p, llPos, n);
  llPos += n;
  return true;
}

std::string Text(size_t n) {
  std::string text;
  for (size_t i = 0; i < n; ++i) text.push_back(static_cast<char>('a' + i % 23));
  return text;
}

}  // namespace

// Parts spanning several blocks are lent with the file's bytes; what the
// scan let go before a part begun is not lent any more; a view reads on
// after the scan is done and gives back what it has read past.
TEST(ByteChain, LentPartsHoldTheFileBytesAndTheirBlocksGoBackWhenLetGo) {
  constexpr int kBytes = 100;
  const std::string text = Text(1000);
  {
    CMEByteChain chain(kBytes, 100);
    long long llPos = 0;
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(ReadBlock(chain, text, llPos));
    // Nothing kept yet: only the current block stays with the scan.
    EXPECT_TRUE(chain.Lend(50, 150).Empty());
    chain.KeepFrom(330);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(ReadBlock(chain, text, llPos));
    CMEChainView first = chain.Lend(330, 745);
    ASSERT_FALSE(first.Empty());
    EXPECT_EQ(Gather(first, 330, 800), text.substr(330, 470));  // the last block's bytes past the part too
    chain.KeepFrom(745);
    // Before 700 every block but the one with 745 is let go by the scan.
    EXPECT_TRUE(chain.Lend(600, 750).Empty());
    while (llPos < static_cast<long long>(text.size())) ASSERT_TRUE(ReadBlock(chain, text, llPos));
    CMEChainView last = chain.Lend(745, 1000);
    ASSERT_FALSE(last.Empty());
    EXPECT_EQ(Gather(last, 745, 1000), text.substr(745));
    EXPECT_EQ(chain.GetLentCount(), 2);
    EXPECT_EQ(chain.GetMissedCount(), 2);
    chain.EndScan();
    // A view goes on reading what it was lent after the scan ends.
    EXPECT_EQ(Gather(first, 330, 745), text.substr(330, 415));
    // A piece left behind goes back; the rest stays.
    first.ReleasePieceAt(300);
    EXPECT_EQ(first.Find(399), nullptr);
    EXPECT_EQ(Gather(first, 400, 745), text.substr(400, 345));
    first.Release();
    last = CMEChainView();
  }
}

// At its bound the chain gives no block (the scan reads elsewhere): a part
// running into the bytes read elsewhere is lent up to them, a part wholly
// among them not at all, and the parts after them are lent again.
TEST(ByteChain, PastTheBoundTheScanReadsElsewhereAndThoseBytesAreNotLent) {
  const std::string text = Text(1000);
  CMEByteChain chain(100, 3);
  long long llPos = 0;
  chain.KeepFrom(0);
  EXPECT_TRUE(ReadBlock(chain, text, llPos));
  EXPECT_TRUE(ReadBlock(chain, text, llPos));
  EXPECT_TRUE(ReadBlock(chain, text, llPos));
  CMEChainView held = chain.Lend(0, 250);
  ASSERT_FALSE(held.Empty());
  EXPECT_FALSE(ReadBlock(chain, text, llPos));
  CMEChainView across = chain.Lend(250, 350);
  EXPECT_EQ(Gather(across, 250, 350), text.substr(250, 50));
  EXPECT_EQ(across.Find(300), nullptr);
  EXPECT_TRUE(chain.Lend(300, 350).Empty());
  EXPECT_EQ(chain.GetLentCount(), 2);
  EXPECT_EQ(chain.GetMissedCount(), 1);
  // Once the readers give their blocks back there is room again.
  held.Release();
  across.Release();
  chain.KeepFrom(400);
  EXPECT_TRUE(ReadBlock(chain, text, llPos));
  CMEChainView view = chain.Lend(420, 480);
  EXPECT_EQ(Gather(view, 420, 480), text.substr(420, 60));
}

// A part whose first byte lies in a block before the scan's current one
// (its keyword read across two blocks) keeps that block; the blocks before
// it go. A block the scan filled with nothing (the file's end) goes back
// to the kept blocks, so the next open takes it again.
TEST(ByteChain, KeepsTheBlockAPartBeginsInAndGivesBackAnEmptyRead) {
  constexpr int kBytes = 123;  // a size no other chain of this program keeps
  const std::string text = Text(3 * kBytes);
  CMEByteChain chain(kBytes, 10);
  long long llPos = 0;
  chain.KeepFrom(0);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(ReadBlock(chain, text, llPos));
  chain.KeepFrom(kBytes + 100);
  EXPECT_TRUE(chain.Lend(50, 3 * kBytes).Empty());
  CMEChainView view = chain.Lend(kBytes + 100, 3 * kBytes);
  ASSERT_FALSE(view.Empty());
  EXPECT_EQ(Gather(view, kBytes + 100, 3 * kBytes), text.substr(kBytes + 100));

  unsigned char* pEmpty = chain.TakeBlock();
  ASSERT_NE(pEmpty, nullptr);
  chain.Append(pEmpty, llPos, 0);
  unsigned char* pAgain = chain.TakeBlock();
  EXPECT_EQ(pAgain, pEmpty);
  chain.Append(pAgain, llPos, 0);
  view.Release();
  chain.EndScan();
}
