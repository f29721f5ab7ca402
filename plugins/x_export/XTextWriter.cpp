/*
 * Gathers the text in m_piece and passes it to the sink whenever the piece reaches the size limit.
 * Every data line goes through Line, which indents by the depth BeginObject and EndObject keep, so
 * those two must be paired. Finish must come last, or the final partial piece never reaches the
 * sink.
 */
#include "XTextWriter.h"

#include <charconv>

#include "XTemplates.h"

namespace {

// The .X files of the Windows tools end their lines as Windows text files do.
const char kLineEnd[] = "\r\n";

}  // namespace

CXTextWriter::CXTextWriter(Sink sink, size_t iPieceSize) : m_sink(std::move(sink)), m_iPieceSize(iPieceSize) {
  m_piece.reserve(m_iPieceSize + 256);
  m_piece = "xof 0303txt 0032";
  m_piece += kLineEnd;
  AppendXTemplates(m_piece, kLineEnd);
  HandOnIfFull();
}

// After a refusal the sink is not called again, yet the piece is still emptied, so memory stays
// bounded while the caller writes on.
void CXTextWriter::HandOnIfFull() {
  if (m_piece.size() < m_iPieceSize) return;
  if (!m_bFailed && !m_sink(m_piece.data(), m_piece.size())) m_bFailed = true;
  m_piece.clear();
}

bool CXTextWriter::Finish() {
  if (!m_piece.empty() && !m_bFailed && !m_sink(m_piece.data(), m_piece.size())) m_bFailed = true;
  m_piece.clear();
  return !m_bFailed;
}

void CXTextWriter::Line(const std::string& text) {
  m_piece.append(static_cast<size_t>(m_iDepth), ' ');
  m_piece += text;
  m_piece += kLineEnd;
  HandOnIfFull();
}

void CXTextWriter::BeginObject(const char* pszType, const std::string& name) {
  if (m_iDepth == 0) m_piece += kLineEnd;
  Line(name.empty() ? std::string(pszType) + " {" : std::string(pszType) + " " + name + " {");
  ++m_iDepth;
}

void CXTextWriter::EndObject() {
  // Lowered first, so the brace lines up with the line that opened the object.
  --m_iDepth;
  Line("}");
}

void CXTextWriter::Reference(const std::string& name) { Line("{" + name + "}"); }

std::string CXTextWriter::Float(float fValue) {
  char buffer[64];
  const std::to_chars_result result =
      std::to_chars(buffer, buffer + sizeof(buffer), fValue, std::chars_format::fixed, 6);
  // to_chars writes no terminating zero; result.ptr marks the end.
  std::string text(buffer, result.ptr);
  // -0.0000001 comes out as "-0.000000": nothing but zeros and the dot follow the sign, so it is
  // dropped.
  if (text.size() > 1 && text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos) text.erase(0, 1);
  return text;
}

std::string CXTextWriter::Floats(const float* pValues, int iCount, const char* pszSeparator) {
  std::string text;
  for (int i = 0; i < iCount; ++i) {
    if (i > 0) text += pszSeparator;
    text += Float(pValues[i]);
  }
  return text;
}

std::string CXTextWriter::Matrix(const float* pValues) { return Floats(pValues, 16, ",") + ";;"; }
