// Walking the pooled lists of the model in list order.
#pragma once

// The position after pos, or null at the last element.
template <class List>
typename List::POSITION NextPosition(const List& list, typename List::POSITION pos) {
  typename List::POSITION next = nullptr;
  return list.GetNext(next, pos) ? next : nullptr;
}

// Calls f(element) for every element in list order; f may change the element
// in place but must not insert or remove nodes.
template <class List, class F>
void ForEachElement(List& list, F f) {
  for (auto pos = list.GetHeadPosition(); pos != nullptr; pos = NextPosition(list, pos)) f(List::GetAt(pos));
}

// The first position whose element satisfies pred, or null.
template <class List, class Pred>
typename List::POSITION FindPosition(const List& list, Pred pred) {
  for (auto pos = list.GetHeadPosition(); pos != nullptr; pos = NextPosition(list, pos)) {
    if (pred(List::GetAt(pos))) return pos;
  }
  return nullptr;
}
