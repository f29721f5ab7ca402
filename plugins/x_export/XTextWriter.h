// The text form of a DirectX .X file, built in memory: the header line, the
// template definitions, then data objects with one space of indentation per
// level of nesting. Numbers are written the same whatever the locale.
#pragma once

#include <string>

class CXTextWriter {
 public:
  CXTextWriter();

  // "Type name {" (or "Type {" for an unnamed object) and its closing "}".
  void BeginObject(const char* pszType, const std::string& name);
  void EndObject();
  // A reference to a named object: "{name}".
  void Reference(const std::string& name);
  // One line of data at the current depth.
  void Line(const std::string& text);

  const std::string& GetText() const { return m_text; }

  // A float with six decimals; a value that rounds to zero is "0.000000",
  // never "-0.000000".
  static std::string Float(float fValue);
  // Floats joined by sep, as the members of one record or one array.
  static std::string Floats(const float* pValues, int iCount, const char* pszSeparator);
  // The 16 elements of a matrix, as a Matrix4x4 record: "a,b,...,p;;".
  static std::string Matrix(const float* pValues);

 private:
  std::string m_text;
  int m_iDepth = 0;
};
