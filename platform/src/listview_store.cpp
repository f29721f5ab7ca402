/*
 * Holds list rows as parallel arrays (item data, state, image) and their cell texts as numbers
 * into a pool of distinct strings. Setting a text interns it, which finds or appends the bytes,
 * and stores the number in the cell; reading goes back from number to bytes. Image and text
 * columns stay empty until a row needs them, and one that is not empty must be exactly as long as
 * the item data, so inserting, erasing, resizing and permuting go through every array. Texts are
 * never removed singly: the pool is rebuilt from the live cells once it has grown well past them.
 */
#include "listview_store.h"

#include <algorithm>
#include <functional>

namespace vesk::ctl {

// Leaves just text 0: with starts 0 and 1 its length is 1 - 0 - 1 = 0. The slot count must be a
// power of two, because the probes wrap with a mask.
void TextPool::Clear() {
  arena_.assign(1, '\0');
  arena_.shrink_to_fit();
  starts_.assign({0u, 1u});
  starts_.shrink_to_fit();
  slots_.assign(16, 0u);
  slots_.shrink_to_fit();
}

size_t TextPool::Bytes() const {
  return arena_.capacity() + (starts_.capacity() + slots_.capacity()) * sizeof(uint32_t);
}

void TextPool::Grow() {
  std::vector<uint32_t> slots(slots_.size() * 2, 0u);
  const size_t mask = slots.size() - 1;
  // Text 0 is never hashed, since 0 marks a free slot. The texts are distinct, so finding a free
  // slot is enough and nothing is compared.
  for (uint32_t id = 1; id < Size(); ++id) {
    size_t i = std::hash<std::string_view>{}(Text(id)) & mask;
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = id;
  }
  slots_.swap(slots);
}

// The view must not point into this pool, as the insert below can move the arena; views handed out
// earlier can go stale for the same reason.
uint32_t TextPool::Intern(std::string_view text) {
  if (text.empty()) return kEmpty;
  // At most half the slots taken keeps the probes short.
  if (Size() * 2 > slots_.size()) Grow();
  const size_t mask = slots_.size() - 1;
  // Ends without a bound check because at least half the slots are free.
  for (size_t i = std::hash<std::string_view>{}(text) & mask;; i = (i + 1) & mask) {
    const uint32_t id = slots_[i];
    if (id == 0) {
      // The count before the append is the new number. In a fresh pool "ab" becomes text 1, and
      // the starts grow to 0, 1, 4.
      const auto fresh = static_cast<uint32_t>(Size());
      arena_.insert(arena_.end(), text.begin(), text.end());
      arena_.push_back('\0');
      starts_.push_back(static_cast<uint32_t>(arena_.size()));
      slots_[i] = fresh;
      return fresh;
    }
    if (Text(id) == text) return id;
  }
}

namespace {

// Room for one more element; a long list grows by a quarter at a time, so
// it never holds twice what its rows need.
template <class T>
void MakeRoom(std::vector<T>& v) {
  if (v.size() < v.capacity()) return;
  // A full vector of 1000 gets room for 1250; one below 16 goes to 16.
  v.reserve(std::max<size_t>(16, v.size() + v.size() / 4));
}

template <class T>
void InsertAt(std::vector<T>& v, int at, const T& value) {
  MakeRoom(v);
  v.insert(v.begin() + at, value);
}

// The order needs one valid old index per row: order 2, 0, 1 turns a, b, c into c, a, b. An unused
// column stays empty.
template <class T>
void Reorder(std::vector<T>& v, const std::vector<int>& order) {
  if (v.empty()) return;
  std::vector<T> moved(v.size());
  for (size_t k = 0; k < order.size(); ++k) moved[k] = v[static_cast<size_t>(order[k])];
  v.swap(moved);
}

}  // namespace

void ListRows::SetImage(int i, int image) {
  if (images_.empty()) {
    // Image 0 is what a missing array already reads as.
    if (image == 0) return;
    images_.reserve(std::max(reserved_, params_.size()));
    images_.assign(params_.size(), 0);
  }
  images_[static_cast<size_t>(i)] = image;
}

namespace {

uint32_t CellId(const std::vector<std::vector<uint32_t>>& texts, int row, int sub) {
  if (sub >= static_cast<int>(texts.size())) return TextPool::kEmpty;
  const std::vector<uint32_t>& column = texts[static_cast<size_t>(sub)];
  return column.empty() ? TextPool::kEmpty : column[static_cast<size_t>(row)];
}

}  // namespace

std::string_view ListRows::Text(int row, int sub) const {
  if (sub < 0 || row < 0 || row >= Count()) return {};
  const uint32_t id = CellId(texts_, row, sub);
  // The callback number is no index into the pool and must not reach it.
  return id == TextPool::kCallback ? std::string_view() : pool_.Text(id);
}

bool ListRows::AsksParent(int row, int sub) const {
  if (sub < 0 || row < 0 || row >= Count()) return false;
  const uint32_t id = CellId(texts_, row, sub);
  const bool rowAsks = (states_[static_cast<size_t>(row)] & kAsksParent) != 0;
  return id == TextPool::kCallback || (id == TextPool::kEmpty && rowAsks);
}

std::vector<uint32_t>* ListRows::Column(int sub, bool make) {
  if (sub >= static_cast<int>(texts_.size())) {
    if (!make) return nullptr;
    texts_.resize(static_cast<size_t>(sub) + 1);
  }
  std::vector<uint32_t>& column = texts_[static_cast<size_t>(sub)];
  if (column.empty()) {
    if (!make) return nullptr;
    column.reserve(std::max(reserved_, params_.size()));
    column.assign(params_.size(), TextPool::kEmpty);
  }
  return &column;
}

void ListRows::SetText(int row, int sub, std::string_view text) {
  if (sub < 0 || row < 0 || row >= Count()) return;
  if (sub == 0) states_[static_cast<size_t>(row)] &= ~kAsksParent;
  std::vector<uint32_t>* column = Column(sub, !text.empty());
  if (column == nullptr) return;
  const size_t before = pool_.Size();
  (*column)[static_cast<size_t>(row)] = pool_.Intern(text);
  // Only a text new to the pool can make it stale, so the cells are not counted on other calls.
  if (pool_.Size() != before) CompactIfStale();
}

void ListRows::SetCallback(int row, int sub) {
  if (sub < 0 || row < 0 || row >= Count()) return;
  if (sub > 0) {
    (*Column(sub, true))[static_cast<size_t>(row)] = TextPool::kCallback;
    return;
  }
  // The item text: the row's mark, and no text of its own.
  states_[static_cast<size_t>(row)] |= kAsksParent;
  if (std::vector<uint32_t>* column = Column(0, false)) (*column)[static_cast<size_t>(row)] = TextPool::kEmpty;
}

void ListRows::Reserve(int rows) {
  reserved_ = static_cast<size_t>(std::max(rows, 0));
  params_.reserve(reserved_);
  states_.reserve(reserved_);
  if (!images_.empty()) images_.reserve(reserved_);
  for (auto& column : texts_)
    if (!column.empty()) column.reserve(reserved_);
}

void ListRows::CompactIfStale() {
  size_t cells = 0;
  for (const auto& column : texts_) cells += column.size();
  // With 1000 cells the rebuild waits until there are more than 6096 texts, which keeps it rare
  // for small lists too.
  if (pool_.Size() <= 2 * cells + 4096) return;
  TextPool fresh;
  for (auto& column : texts_)
    for (uint32_t& id : column)
      if (id != TextPool::kCallback) id = fresh.Intern(pool_.Text(id));
  pool_ = std::move(fresh);
}

void ListRows::Insert(int at, const ListRow& row) {
  InsertAt(params_, at, row.param);
  InsertAt(states_, at, row.state & ~kAsksParent);
  if (!images_.empty() || row.image != 0) {
    // The new row is already in the item data, so the older rows number one less.
    if (images_.empty()) images_.assign(params_.size() - 1, 0);
    InsertAt(images_, at, row.image);
  }
  for (auto& column : texts_)
    if (!column.empty()) InsertAt(column, at, TextPool::kEmpty);
}

void ListRows::Erase(int at) {
  params_.erase(params_.begin() + at);
  states_.erase(states_.begin() + at);
  if (!images_.empty()) images_.erase(images_.begin() + at);
  for (auto& column : texts_)
    if (!column.empty()) column.erase(column.begin() + at);
  if (params_.empty()) Clear();
}

void ListRows::Clear() {
  // Swapping with a temporary frees the memory, which clear() would keep.
  std::vector<LPARAM>().swap(params_);
  std::vector<UINT>().swap(states_);
  std::vector<int>().swap(images_);
  for (auto& column : texts_) std::vector<uint32_t>().swap(column);
  pool_.Clear();
  reserved_ = 0;
}

void ListRows::Resize(int rows) {
  if (rows <= 0) {
    Clear();
    return;
  }
  const size_t n = static_cast<size_t>(rows);
  // A list cut to less than half its length gives the room back.
  const bool shrink = n < params_.size() / 2;
  auto fit = [&](auto& v, auto value) {
    v.resize(n, value);
    if (shrink) v.shrink_to_fit();
  };
  fit(params_, LPARAM{0});
  fit(states_, UINT{0});
  if (!images_.empty()) fit(images_, 0);
  for (auto& column : texts_)
    if (!column.empty()) fit(column, TextPool::kEmpty);
  // Columns made later reserve this much, so a cut list must lower it.
  reserved_ = std::min(reserved_, n);
}

void ListRows::InsertSubItem(int sub) {
  // A column past those made reads as empty already and needs no shifting.
  if (sub < static_cast<int>(texts_.size())) texts_.insert(texts_.begin() + sub, std::vector<uint32_t>());
}

void ListRows::EraseSubItem(int sub) {
  if (sub >= 0 && sub < static_cast<int>(texts_.size())) texts_.erase(texts_.begin() + sub);
}

void ListRows::Permute(const std::vector<int>& order) {
  Reorder(params_, order);
  Reorder(states_, order);
  Reorder(images_, order);
  for (auto& column : texts_) Reorder(column, order);
}

size_t ListRows::Bytes() const {
  size_t bytes = params_.capacity() * sizeof(LPARAM) + states_.capacity() * sizeof(UINT) +
                 images_.capacity() * sizeof(int) + texts_.capacity() * sizeof(std::vector<uint32_t>);
  for (const auto& column : texts_) bytes += column.capacity() * sizeof(uint32_t);
  return bytes + pool_.Bytes();
}

}  // namespace vesk::ctl
