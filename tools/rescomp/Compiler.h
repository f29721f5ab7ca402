// Compiles a resource script into the module's resources.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace rescomp {

struct Resource {
  unsigned typeId = 0;   // RT_* number, or 0 with typeName
  std::string typeName;  // upper case
  unsigned id = 0;       // number, or 0 with name
  std::string name;      // upper case
  std::vector<uint8_t> data;
};

struct CompileResult {
  std::vector<Resource> resources;
  // Every file the result depends on (scripts, headers, data files).
  std::set<std::string> inputs;
};

// Throws ScriptError with file and line on a fault.
CompileResult CompileScript(const std::string& scriptPath, const std::vector<std::string>& includeDirs);

}  // namespace rescomp
