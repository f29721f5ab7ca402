// Names a resource script may use for numbers: Windows' style, key and
// dialog-result constants (their documented values) and the script's own
// #define lines.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace rescomp {

class Symbols {
 public:
  Symbols();
  std::optional<int64_t> Find(const std::string& name) const;
  void Define(const std::string& name, int64_t value) { m_values[name] = value; }

 private:
  std::map<std::string, int64_t> m_values;
};

}  // namespace rescomp
