// Id-ordered views of a pooled list, for the snapshots that hand out copies
// in ascending id order. Ids are ordered as unsigned 32-bit values, as the
// id lists always did, so a joint 0 always comes first; items sharing an id
// keep their list order and each gets a place of its own.
#pragma once

#include <algorithm>
#include <vector>

#include "ListWalk.h"
#include "wintypes.h"

template <class List, class GetId>
auto SortedById(const List& list, GetId getId) {
  using Element = std::remove_reference_t<decltype(List::GetAt(list.GetHeadPosition()))>;
  std::vector<const Element*> items;
  items.reserve(static_cast<size_t>(list.GetSize()));
  ForEachElement(const_cast<List&>(list), [&](const Element& e) { items.push_back(&e); });
  auto byId = [&](const Element* a, const Element* b) {
    return static_cast<DWORD>(getId(*a)) < static_cast<DWORD>(getId(*b));
  };
  if (!std::is_sorted(items.begin(), items.end(), byId)) std::stable_sort(items.begin(), items.end(), byId);
  return items;
}
