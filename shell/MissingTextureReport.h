// Texture pictures that are not found while one file is opened or imported:
// told in one message when the file is done, each name once, however many
// materials and meshes use it. Outside such a file each is told at once.
#pragma once

#include <string>
#include <vector>

class CMissingTextureReport {
 public:
  // Gathers from now on; of reports made inside one another the outermost
  // tells.
  CMissingTextureReport();
  // Tells what was gathered, unless Discard was called.
  ~CMissingTextureReport();
  CMissingTextureReport(const CMissingTextureReport&) = delete;
  CMissingTextureReport& operator=(const CMissingTextureReport&) = delete;

  // The file was refused: its textures are no concern of the user's.
  void Discard() { m_names.clear(); }

  // Where a texture picture is not found (user-interface thread only).
  static void Add(const char* name);

 private:
  static void Tell(const std::vector<std::string>& names);

  CMissingTextureReport* m_pOuter;
  std::vector<std::string> m_names;
};
