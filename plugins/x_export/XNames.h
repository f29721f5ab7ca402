// Names of the data objects of one .X file. The joints, materials and motions
// of a character may be named with anything (Japanese names above all), and a
// frame must be found again by its name from the animations and the skin
// weights. Each name keeps its own text, in code page 932 like every file the
// program writes, with only what the format's grammar reserves replaced; it is
// made once and then kept for every use.
#pragma once

#include <set>
#include <string>

class CXNameTable {
 public:
  CXNameTable() {}

  // Takes a name for the file: a safe name that is still free stays as it is;
  // otherwise each character the grammar reserves (white space, control
  // characters, braces, brackets, parentheses, angle brackets, commas,
  // semicolons, dots, quotes, '/' and '#', and a double-byte character whose
  // second byte is a brace) becomes '_', a name that begins with a digit or
  // '-' or is a reserved word of the format gets a '_' in front, and a name
  // already taken gets "_2", "_3", ... behind it. An empty name gives the
  // empty result (an unnamed object) unless bRequired, which names it "_".
  std::string Take(const std::string& name, bool bRequired);

  // The safe form of a name, before it is made unique.
  static std::string MakeSafe(const std::string& name);

 private:
  std::set<std::string> m_taken;
};
