// The text form of a DirectX .X file: the header line, the template
// definitions, then data objects with one space of indentation per level of
// nesting. Numbers are written the same whatever the locale. The text goes
// to its sink in pieces of a bounded size as it is made, so a character of
// millions of vertices never stands whole in memory.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

class CXTextWriter {
 public:
  // Takes the next piece of the text; false when it could not be kept
  // (the file could not be written).
  using Sink = std::function<bool(const char* pData, size_t iSize)>;

  // The text is handed on whenever about iPieceSize bytes have gathered.
  explicit CXTextWriter(Sink sink, size_t iPieceSize = kPieceSize);

  // "Type name {" (or "Type {" for an unnamed object) and its closing "}".
  void BeginObject(const char* pszType, const std::string& name);
  void EndObject();
  // A reference to a named object: "{name}".
  void Reference(const std::string& name);
  // One line of data at the current depth.
  void Line(const std::string& text);

  // Hands on what is left; false when any piece of the text was refused.
  bool Finish();

  // A float with six decimals; a value that rounds to zero is "0.000000",
  // never "-0.000000".
  static std::string Float(float fValue);
  // Floats joined by sep, as the members of one record or one array.
  static std::string Floats(const float* pValues, int iCount, const char* pszSeparator);
  // The 16 elements of a matrix, as a Matrix4x4 record: "a,b,...,p;;".
  static std::string Matrix(const float* pValues);

  static constexpr size_t kPieceSize = 1 << 16;

 private:
  void HandOnIfFull();

  Sink m_sink;
  size_t m_iPieceSize;
  std::string m_piece;
  int m_iDepth = 0;
  bool m_bFailed = false;
};
