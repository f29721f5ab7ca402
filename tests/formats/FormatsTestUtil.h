// Files for the format tests: written from bytes, read back as bytes, in a
// folder of their own under the system's temporary folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace formats_test {

inline std::filesystem::path TempDir() {
  static const std::filesystem::path dir = [] {
    std::filesystem::path p = std::filesystem::temp_directory_path() / "vesk_formats_tests";
    std::filesystem::create_directories(p);
    return p;
  }();
  return dir;
}

// A path in the temporary folder, unique per name.
inline std::string TempPath(const std::string& name) { return (TempDir() / name).string(); }

inline std::string WriteTemp(const std::string& name, const std::string& bytes) {
  const std::string path = TempPath(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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

inline std::string StripCr(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}

}  // namespace formats_test
