// The readers open files by path: each fuzz input is written to a file of
// this process's own before the reader runs on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace fuzz {

// A file in memory where the system offers one: rewriting a file on disk for
// every input makes the disk, not the reader, the measure of the run. It is
// removed when the process ends.
class InputFile {
 public:
  InputFile() {
    std::random_device random;
    const std::filesystem::path dir = std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                                : std::filesystem::temp_directory_path();
    m_path = (dir / ("vesk_fuzz_" + std::to_string(random()) + ".dat")).string();
  }
  ~InputFile() {
    std::error_code ignored;
    std::filesystem::remove(m_path, ignored);
  }
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

inline const std::string& InputPath() {
  static const InputFile file;
  return file.Path();
}

inline const char* WriteInput(const uint8_t* data, size_t size) {
  std::ofstream out(InputPath(), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return InputPath().c_str();
}

}  // namespace fuzz
