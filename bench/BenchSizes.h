// The character sizes the drawing benchmarks run on, and the generated
// Metasequoia file of each size (written once per size and process).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "BenchCharacter.h"

namespace bench_sizes {

// Positions of the generated characters; imported, every face corner
// becomes a vertex record of its own (about four records a position).
inline constexpr int kSizes[] = {5000, 50000, 200000, 800000};
inline constexpr int kDefaultSize = 50000;

inline const std::string& CharacterFile(int iPositions, int iParts, const char* stem) {
  static std::map<int, std::string> paths;
  auto found = paths.find(iPositions);
  if (found == paths.end()) {
    const std::string name = std::string(stem) + "_" + std::to_string(iPositions) + ".mqo";
    found = paths.emplace(iPositions, bench_character::WriteBenchFile(
                                          name, bench_character::MqoText(
                                                    bench_character::MakeCharacter(iPositions, iParts))))
                .first;
  }
  return found->second;
}

// One character of a benchmark at a time, made with its size: the largest
// takes gigabytes with its lists, so asking for another size lets go of the
// one before. Character has a constructor from the size and a `positions`.
template <class Character>
Character& SharedOfSize(int iPositions) {
  static std::unique_ptr<Character> pCharacter;
  if (!pCharacter || pCharacter->positions != iPositions) {
    pCharacter.reset();
    pCharacter = std::make_unique<Character>(iPositions);
  }
  return *pCharacter;
}

}  // namespace bench_sizes
