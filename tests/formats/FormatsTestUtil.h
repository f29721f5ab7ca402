// Files for the format tests: written from bytes, read back as bytes, in a
// folder of their own under the system's temporary folder.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "TempFolder.h"

namespace formats_test {

// A folder of this process's own (test cases run as parallel processes), in
// memory where the system offers it, since some tests write many files. It
// is removed when the process ends.
class TempFolder : public testsupport::TempFolder {
 public:
  TempFolder() : testsupport::TempFolder("vesk_formats_tests_") {}
};

inline std::filesystem::path TempDir() {
  static const TempFolder folder;
  return folder.Path();
}

// A path in the temporary folder, unique per name.
inline std::string TempPath(const std::string& name) { return (TempDir() / name).string(); }

inline std::string WriteTemp(const std::string& name, const std::string& bytes) {
  const std::string path = TempPath(name);
  testsupport::WriteAll(path, bytes);
  return path;
}

using testsupport::ReadAll;

inline std::string DataPath(const std::string& name) { return std::string(VESK_TEST_DATA_DIR) + "/formats/" + name; }

// Line feeds turned into carriage return and line feed.
inline std::string ToCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Lengths at which a file cut off loses more than its trailing blanks:
// about every 1/steps of the file, and the last few bytes that are not
// blanks.
inline std::vector<size_t> DamagingCuts(const std::string& full, size_t steps = 40) {
  std::vector<size_t> lengths;
  auto add = [&](size_t length) {
    if (length < full.size() && full.find_first_not_of(" \t\r\n", length) != std::string::npos) lengths.push_back(length);
  };
  for (size_t i = 0; i < steps; ++i) add(full.size() * i / steps);
  const size_t last = full.find_last_not_of(" \t\r\n");
  if (last != std::string::npos)
    for (size_t back = 0; back < 3 && back <= last; ++back) add(last - back);
  return lengths;
}

// Damaged copies of a file: cut at its damaging cuts, then with each piece
// replaced by another at its first occurrence (a piece the file does not hold
// gives no copy, which the caller sees in the count).
inline std::vector<std::string> DamagedCopies(const std::string& full, size_t steps,
                                              const std::vector<std::pair<std::string, std::string>>& replacements) {
  std::vector<std::string> copies;
  for (size_t length : DamagingCuts(full, steps)) copies.push_back(full.substr(0, length));
  for (const auto& [piece, by] : replacements) {
    const size_t at = full.find(piece);
    if (at != std::string::npos) copies.push_back(full.substr(0, at) + by + full.substr(at + piece.size()));
  }
  return copies;
}

inline std::string StripCr(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}

}  // namespace formats_test
