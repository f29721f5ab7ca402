// Names of the data objects of one .X file. The format allows names of
// letters, digits and '_' that do not begin with a digit; the joints,
// materials and motions of a character may be named with anything (Japanese
// names above all), and a frame must be found again by its name from the
// animations and the skin weights. Each name is therefore made safe once and
// then kept for every use.
#pragma once

#include <set>
#include <string>

class CXNameTable {
 public:
  CXNameTable() {}

  // Takes a name for the file: a safe name that is still free stays as it is;
  // otherwise every character outside the allowed ones becomes '_', a leading
  // digit or a reserved word of the format gets a '_' in front, and a name
  // already taken gets "_2", "_3", ... behind it. An empty name gives the
  // empty result (an unnamed object) unless bRequired, which names it "_".
  std::string Take(const std::string& name, bool bRequired);

  // The safe form of a name, before it is made unique.
  static std::string MakeSafe(const std::string& name);

 private:
  std::set<std::string> m_taken;
};
