// vesk_rescomp: the build's resource compiler.
//   vesk_rescomp compile <script> <out.cpp> <depfile> [-I<folder>]...
//       compiles a module's resource script into its resource table
//   vesk_rescomp pxb <image.png> <out.pxb>
//       packs one picture into a "PXB" image record
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "Compiler.h"
#include "Lexer.h"
#include "PxbPacker.h"
#include "TableWriter.h"

namespace {

// Exit status 2 marks a wrong command line; failed work returns 1.
int Usage() {
  std::cerr << "usage: vesk_rescomp compile <script> <out.cpp> <depfile> [-I<folder>]...\n"
               "       vesk_rescomp pxb <image> <out.pxb>\n";
  return 2;
}

// Writes only when the text changed, so that an unchanged table does not
// rebuild its module.
bool WriteIfChanged(const std::string& path, const std::string& text) {
  std::ifstream old(path, std::ios::binary);
  if (old) {
    std::stringstream current;
    current << old.rdbuf();
    // Returning before the file is opened for writing keeps its timestamp, which is what the build
    // compares.
    if (current.str() == text) return true;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

std::string DepfileEscape(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == ' ' || c == '#' || c == '\\') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

int Compile(int argc, char** argv) {
  if (argc < 5) return Usage();
  std::vector<std::string> includeDirs;
  for (int i = 5; i < argc; ++i) {
    std::string arg = argv[i];
    // The folder must be joined to the switch: -Iinc adds inc, while a separate "-I inc" ends in
    // the usage text because inc lacks the prefix.
    if (arg.rfind("-I", 0) != 0) return Usage();
    includeDirs.push_back(arg.substr(2));
  }
  rescomp::CompileResult result;
  try {
    result = rescomp::CompileScript(argv[2], includeDirs);
  } catch (const rescomp::ScriptError& error) {
    std::cerr << error.what() << "\n";
    return 1;
  }
  // The table is built in memory first, so a script error leaves the previous output file
  // untouched.
  std::ostringstream source;
  rescomp::WriteTableSource(source, result.resources);
  if (!WriteIfChanged(argv[3], source.str())) {
    std::cerr << "cannot write " << argv[3] << "\n";
    return 1;
  }
  // Forms one make rule, the output followed by a colon and one input per continued line. The
  // inputs come from a set, so their order is the same from run to run.
  std::ostringstream deps;
  deps << DepfileEscape(argv[3]) << ":";
  for (const auto& input : result.inputs) deps << " \\\n  " << DepfileEscape(input);
  deps << "\n";
  std::ofstream(argv[4], std::ios::trunc) << deps.str();
  return 0;
}

int Pxb(int argc, char** argv) {
  if (argc != 4) return Usage();
  std::string error;
  auto record = rescomp::PackPxbFromImageFile(argv[2], error);
  if (!record) {
    std::cerr << error << "\n";
    return 1;
  }
  // Binary mode keeps Windows from expanding 0x0A bytes in the record into two.
  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(record->data()), static_cast<std::streamsize>(record->size()));
  return out ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string command = argv[1];
  if (command == "compile") return Compile(argc, argv);
  if (command == "pxb") return Pxb(argc, argv);
  return Usage();
}
