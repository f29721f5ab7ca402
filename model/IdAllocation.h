// The rule every model list uses for a new identifier: the smallest
// non-negative integer that no item of the list holds. Negative ids (which
// only a damaged file can bring) never block the search.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ListWalk.h"

// Sorts the gathered ids in place and returns the first gap from 0.
inline int SmallestUnusedId(std::vector<int>& ids) {
  std::sort(ids.begin(), ids.end());
  int iCandidate = 0;
  for (int id : ids) {
    if (id < iCandidate) continue;
    if (id > iCandidate) break;
    ++iCandidate;
  }
  return iCandidate;
}

// SmallestUnusedId over getId(element) of every element of a pooled list.
template <class List, class GetId>
int SmallestUnusedListId(const List& list, GetId getId) {
  std::vector<int> ids;
  ids.reserve(static_cast<size_t>(list.GetSize()));
  ForEachElement(const_cast<List&>(list), [&](const auto& element) { ids.push_back(getId(element)); });
  return SmallestUnusedId(ids);
}

// The smallest unused id of a set that only grows, answered again and again
// in amortised constant time: ids below the cursor are all taken, so the
// answer never goes down. Ids too large to matter yet wait in a side list
// until the table grows past them.
class CMEUnusedIdSet {
 public:
  void Clear() {
    m_taken.clear();
    m_far.clear();
    m_iNext = 0;
  }
  void Add(int id) {
    if (id < 0) return;
    if (static_cast<size_t>(id) < m_taken.size()) {
      m_taken[static_cast<size_t>(id)] = 1;
    } else {
      m_far.push_back(id);
    }
  }
  int Smallest() {
    for (;;) {
      while (m_iNext < m_taken.size() && m_taken[m_iNext]) ++m_iNext;
      if (m_iNext < m_taken.size()) return static_cast<int>(m_iNext);
      // n ids taken leave a gap at n at the latest, so doubling the table
      // until the gap shows grows it only a logarithmic number of times.
      const size_t size = m_taken.size() * 2 + 64;
      if (size > static_cast<size_t>(INT32_MAX) + 1) return static_cast<int>(m_iNext);
      m_taken.resize(size, 0);
      std::vector<int> far;
      far.swap(m_far);
      for (int id : far) Add(id);
    }
  }

 private:
  std::vector<char> m_taken;
  std::vector<int> m_far;
  size_t m_iNext = 0;
};
