// Tokens of a resource script: strings, numbers, names, punctuation and
// whole preprocessor lines.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace rescomp {

struct Token {
  enum Kind { End, String, Number, Name, Punct, Directive } kind = End;
  std::string text;   // string contents (escapes resolved), name, punctuation or directive line
  int64_t number = 0;
  int line = 0;
};

// A script error with its place.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::vector<Token> Tokenize(const std::string& source, const std::string& fileName);

}  // namespace rescomp
