// A set of integer ids in one flat table (open addressing), for the readers
// and checks that meet hundreds of thousands of ids: no allocation per id,
// and the ids of a large document stay close in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CMEIdSet {
 public:
  // True when the id was not in the set.
  bool Insert(int id) {
    if ((m_nCount + 1) * 2 > m_aSlots.size()) Rehash(m_aSlots.empty() ? 16 : m_aSlots.size() * 2);
    int64_t& slot = m_aSlots[Find(id)];
    if (slot == id) return false;
    slot = id;
    ++m_nCount;
    return true;
  }
  bool Contains(int id) const { return !m_aSlots.empty() && m_aSlots[Find(id)] == id; }
  size_t Size() const { return m_nCount; }

 private:
  static constexpr int64_t kEmpty = INT64_MIN;

  // The slot holding the id, or the empty slot where it would go.
  size_t Find(int id) const {
    const size_t mask = m_aSlots.size() - 1;
    size_t i = static_cast<size_t>((static_cast<uint64_t>(static_cast<uint32_t>(id)) * 0x9E3779B97F4A7C15ull) >> 20) & mask;
    while (m_aSlots[i] != kEmpty && m_aSlots[i] != id) i = (i + 1) & mask;
    return i;
  }
  void Rehash(size_t capacity) {
    std::vector<int64_t> old(capacity, kEmpty);
    old.swap(m_aSlots);
    for (const int64_t v : old) {
      if (v != kEmpty) m_aSlots[Find(static_cast<int>(v))] = v;
    }
  }

  std::vector<int64_t> m_aSlots;
  size_t m_nCount = 0;
};
