// Files for the format tests: written from bytes, read back as bytes, in a
// folder of their own under the system's temporary folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace formats_test {

// A folder of this process's own (test cases run as parallel processes), in
// memory where the system offers it, since some tests write many files. It
// is removed when the process ends.
class TempFolder {
 public:
  TempFolder() {
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::random_device random;
    m_path = base / ("vesk_formats_tests_" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(m_path);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  const std::filesystem::path& Path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

inline std::filesystem::path TempDir() {
  static const TempFolder folder;
  return folder.Path();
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
