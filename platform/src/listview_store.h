// The rows of a list view as the control keeps them: a small record a row
// (item data, state bits, image) and the texts of the cells as numbers into
// one pool in which every distinct text is kept once, in the code page 932
// bytes the program gave. A list of a million rows that repeat a few names
// costs some thirty bytes a row; Qt asks for a row's texts only when it
// draws the row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "wintypes.h"

namespace vesk::ctl {

class TextPool {
 public:
  // The number of the empty text, which every new cell holds.
  static constexpr uint32_t kEmpty = 0;
  // Not a text: the cell's text is asked of the list's parent when needed.
  static constexpr uint32_t kCallback = 0xFFFFFFFFu;

  TextPool() { Clear(); }
  uint32_t Intern(std::string_view text);
  // NUL-terminated in the pool.
  std::string_view Text(uint32_t id) const {
    return std::string_view(arena_.data() + starts_[id], starts_[id + 1] - starts_[id] - 1);
  }
  // Distinct texts, the empty one included.
  size_t Size() const { return starts_.size() - 1; }
  void Clear();
  size_t Bytes() const;

 private:
  void Grow();
  std::vector<char> arena_;
  std::vector<uint32_t> starts_;  // text k is arena_[starts_[k], starts_[k + 1] - 1)
  std::vector<uint32_t> slots_;   // hash table of text numbers; 0 is a free slot
};

struct ListRow {
  LPARAM param = 0;
  UINT state = 0;
  int image = 0;
};

// The rows column by column: item data and state bits for every row; the
// images and each text column only once one row has something there (a
// column of empty cells costs nothing).
class ListRows {
 public:
  int Count() const { return static_cast<int>(params_.size()); }
  LPARAM Param(int i) const { return params_[static_cast<size_t>(i)]; }
  UINT State(int i) const { return states_[static_cast<size_t>(i)] & ~kAsksParent; }
  int Image(int i) const { return images_.empty() ? 0 : images_[static_cast<size_t>(i)]; }
  void SetParam(int i, LPARAM param) { params_[static_cast<size_t>(i)] = param; }
  void SetState(int i, UINT state) {
    UINT& kept = states_[static_cast<size_t>(i)];
    kept = (state & ~kAsksParent) | (kept & kAsksParent);
  }
  void SetImage(int i, int image);
  std::string_view Text(int row, int sub) const;
  void SetText(int row, int sub, std::string_view text);
  // LPSTR_TEXTCALLBACK: the parent gives the cell's text when it is drawn or
  // read. A row whose item text is given so asks for each of its sub-item
  // texts too until it is given one, so a list of a million rows whose
  // texts all come from the parent keeps no texts at all (the item text's
  // mark is a bit of the row's state word, which no state uses).
  void SetCallback(int row, int sub);
  bool AsksParent(int row, int sub) const;
  void Insert(int at, const ListRow& row);
  void Erase(int at);
  void Clear();
  // This many rows at once: the first keep what they hold, the new ones are
  // empty (an owner-data list's rows, made without a word per row).
  void Resize(int rows);
  // Room for this many rows, so a long fill neither moves its rows nor
  // leaves the room of their earlier moves behind.
  void Reserve(int rows);
  // A text column inserted before (or taken away at) `sub`; later ones move.
  void InsertSubItem(int sub);
  void EraseSubItem(int sub);
  // Row k becomes the old row order[k].
  void Permute(const std::vector<int>& order);
  // Bytes held for the rows and their texts.
  size_t Bytes() const;

 private:
  // Texts no cell holds any longer are dropped when they outnumber the
  // cells, so a long-lived list whose texts change keeps its size.
  void CompactIfStale();
  static constexpr UINT kAsksParent = 0x80000000u;
  // A text column's numbers, made (every cell empty) when `make` is set;
  // null when the column has no cells and is not to have them.
  std::vector<uint32_t>* Column(int sub, bool make);
  std::vector<LPARAM> params_;
  std::vector<UINT> states_;
  std::vector<int> images_;                   // empty: every image 0
  std::vector<std::vector<uint32_t>> texts_;  // per text column, one number a row; empty: every cell empty
  TextPool pool_;
  size_t reserved_ = 0;
};

}  // namespace vesk::ctl
