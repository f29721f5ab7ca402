/*
 * Turns script text into a flat token list in one forward pass. Tokenize builds a Lexer for a
 * single call; its Run loop looks at the current character, skips blanks and comments, and hands
 * anything else to the reader for that kind of token. The loop and the readers share one position
 * and one line counter, and each reader leaves the position just past what it consumed. Faults end
 * the pass with a ScriptError, so a returned list is complete.
 */
#include "Lexer.h"

#include <cctype>

namespace rescomp {
namespace {

class Lexer {
 public:
  Lexer(const std::string& source, const std::string& fileName) : m_src(source), m_file(fileName) {}

  std::vector<Token> Run() {
    std::vector<Token> tokens;
    bool lineStart = true;
    while (m_at < m_src.size()) {
      char c = m_src[m_at];
      if (c == '\n') {
        ++m_line;
        ++m_at;
        lineStart = true;
        continue;
      }
      if (std::isspace(static_cast<unsigned char>(c))) {
        ++m_at;
        continue;
      }
      if (c == '/' && Peek(1) == '/') {
        SkipLine();
        continue;
      }
      if (c == '/' && Peek(1) == '*') {
        SkipBlockComment();
        continue;
      }
      // Blanks and comments leave lineStart set, so an indented # still opens a directive. After
      // another token on the line, # falls through to the error below.
      if (c == '#' && lineStart) {
        tokens.push_back(ReadDirective());
        continue;
      }
      lineStart = false;
      // Tested before names, or the L of L"text" would become a Name token of its own.
      if (c == '"' || ((c == 'L' || c == 'l') && Peek(1) == '"')) {
        tokens.push_back(ReadString());
      } else if (std::isdigit(static_cast<unsigned char>(c))) {
        tokens.push_back(ReadNumber());
      } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
        tokens.push_back(ReadName());
      } else if (std::string_view(",|&()+-~{}").find(c) != std::string_view::npos) {
        // A minus sign is its own token: -5 gives Punct "-" and then Number 5.
        tokens.push_back(Token{Token::Punct, std::string(1, c), 0, m_line});
        ++m_at;
      } else {
        Fail(std::string("unexpected character '") + c + "'");
      }
    }
    // The closing End token carries the last line number, so a caller can stop on it without
    // checking the list's size.
    tokens.push_back(Token{Token::End, "", 0, m_line});
    return tokens;
  }

 private:
  // Gives NUL past the end, so lookahead tests need no bounds check of their own.
  char Peek(size_t ahead) const { return m_at + ahead < m_src.size() ? m_src[m_at + ahead] : '\0'; }

  [[noreturn]] void Fail(const std::string& what) const {
    throw ScriptError(m_file + ":" + std::to_string(m_line) + ": " + what);
  }

  void SkipLine() {
    while (m_at < m_src.size() && m_src[m_at] != '\n') ++m_at;
  }

  void SkipBlockComment() {
    m_at += 2;
    while (m_at < m_src.size() && !(m_src[m_at] == '*' && Peek(1) == '/')) {
      if (m_src[m_at] == '\n') ++m_line;
      ++m_at;
    }
    if (m_at >= m_src.size()) Fail("unterminated comment");
    m_at += 2;
  }

  Token ReadDirective() {
    size_t start = m_at;
    SkipLine();
    return Token{Token::Directive, m_src.substr(start, m_at - start), 0, m_line};
  }

  // Escapes of the resource compiler: \n \t \r \\ \" \a \0, \x hex, and ""
  // for a quote.
  Token ReadString() {
    if (m_src[m_at] != '"') ++m_at;  // L prefix
    ++m_at;
    std::string text;
    for (;;) {
      if (m_at >= m_src.size() || m_src[m_at] == '\n') Fail("unterminated string");
      char c = m_src[m_at++];
      if (c == '"') {
        // The position is already past the first quote, so Peek(0) is the character after it.
        // "a""b" therefore yields a"b.
        if (Peek(0) == '"') {
          text += '"';
          ++m_at;
          continue;
        }
        break;
      }
      if (c != '\\') {
        text += c;
        continue;
      }
      char e = m_src[m_at++];
      switch (e) {
        case 'n': text += '\n'; break;
        case 't': text += '\t'; break;
        case 'r': text += '\r'; break;
        case 'a': text += '\b'; break;  // the resource compiler's right-alignment mark in menus
        case '0': text += '\0'; break;
        case '\\': text += '\\'; break;
        case '"': text += '"'; break;
        case 'x': {
          int value = 0, digits = 0;
          // Takes two digits at most: \x41B gives 4 * 16 + 1 = 65, the letter A, followed by a
          // plain B.
          while (digits < 2 && std::isxdigit(static_cast<unsigned char>(Peek(0)))) {
            value = value * 16 + std::stoi(std::string(1, m_src[m_at++]), nullptr, 16);
            ++digits;
          }
          if (digits == 0) Fail("\\x without hex digits");
          text += static_cast<char>(value);
          break;
        }
        default:
          Fail(std::string("unknown escape \\") + e);
      }
    }
    return Token{Token::String, text, 0, m_line};
  }

  Token ReadNumber() {
    size_t start = m_at;
    int base = 10;
    if (m_src[m_at] == '0' && (Peek(1) == 'x' || Peek(1) == 'X')) {
      base = 16;
      m_at += 2;
    }
    while (m_at < m_src.size() && std::isxdigit(static_cast<unsigned char>(m_src[m_at]))) ++m_at;
    // The 0x prefix stays in the text, which stoull accepts in base 16; the suffix letters skipped
    // next are left out.
    std::string digits = m_src.substr(start, m_at - start);
    while (m_at < m_src.size() && std::string_view("LlUu").find(m_src[m_at]) != std::string_view::npos) ++m_at;
    size_t used = 0;
    int64_t value = 0;
    try {
      value = static_cast<int64_t>(std::stoull(digits, &used, base));
    } catch (const std::exception&) {
      Fail("bad number " + digits);
    }
    // The scan above takes hex digits in either base, so 12AB reaches stoull whole; base 10 stops
    // after 2 of 4 characters and the number is refused here.
    if (used != digits.size()) Fail("bad number " + digits);
    return Token{Token::Number, digits, value, m_line};
  }

  Token ReadName() {
    size_t start = m_at;
    while (m_at < m_src.size() && (std::isalnum(static_cast<unsigned char>(m_src[m_at])) || m_src[m_at] == '_'))
      ++m_at;
    return Token{Token::Name, m_src.substr(start, m_at - start), 0, m_line};
  }

  // Held by reference: the source must outlive the Lexer.
  const std::string& m_src;
  std::string m_file;
  size_t m_at = 0;
  int m_line = 1;
};

}  // namespace

std::vector<Token> Tokenize(const std::string& source, const std::string& fileName) {
  return Lexer(source, fileName).Run();
}

}  // namespace rescomp
