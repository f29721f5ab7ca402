// The rule every model list uses for a new identifier: the smallest
// non-negative integer that no item of the list holds. Negative ids (which
// only a damaged file can bring) never block the search.
#pragma once

#include <algorithm>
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
