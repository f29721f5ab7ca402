// Names of the data objects of one .X file. The joints, materials and motions
// of a character may be named with anything (Japanese names above all), and a
// frame must be found again by its name from the animations and the skin
// weights. Each name keeps its own text, in code page 932 like every file the
// program writes, with only what the format's grammar reserves replaced; it is
// made once and then kept for every use.
#pragma once

#include <set>
#include <string>
#include <vector>

// A name the file could not keep as it stands, and what it became.
struct XNameChange {
  std::string kind;  // the object's word for the user ("ジョイント", ...)
  std::string from;
  std::string to;
};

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
  // The same for a name the user gave an object of the kind named (a joint,
  // a material, a motion): a name that does not reach the file as it stands
  // is kept in the list of changes.
  std::string Take(const std::string& name, bool bRequired, const char* pszKind);

  // The user's names that the file holds under another, in the order taken.
  const std::vector<XNameChange>& GetChanges() const { return m_changes; }
  // The message that tells the user which names were changed and to what;
  // empty when every name reached the file as it stands.
  std::string ChangeReport() const;

  // The safe form of a name, before it is made unique.
  static std::string MakeSafe(const std::string& name);

 private:
  std::set<std::string> m_taken;
  std::vector<XNameChange> m_changes;
};
