#include "TexturePath.h"

#include <cstring>
#include <string>
#include <vector>

#include "crtio.h"
#include "vesk_text.h"
#include "windows.h"

namespace {

// "C:\x", "z:x": a drive of the author's machine, which no folder here is.
BOOL IsDriveName(const char* name) {
  const char letter = static_cast<char>(name[0] | 0x20);
  return letter >= 'a' && letter <= 'z' && name[1] == ':' ? 1 : 0;
}

// An existing regular file named exactly by path, its file name matched
// without regard to case as the file system of the texture's author did.
// Anything that is not a plain file names no texture (a pipe would hold the
// program until someone writes to it). On success out holds the file's own
// path.
BOOL FindTextureFile(CTextString& out, const char* path) {
  if (CrtIsRegularFile(path)) {
    out = path;
    return 1;
  }
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(path, &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  FindClose(find);
  if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return 0;
  CTextString folder;
  CTextString given(path);
  if (given.GetDirectory(folder)) {
    out = folder;
    out.Append("/");
    out.Append(found.cFileName);
  } else {
    out = found.cFileName;
  }
  return CrtIsRegularFile(out.GetPtr());
}

// A file part holding search wildcards names no file where textures were
// made (the search would take it for a pattern and find another file);
// folders are only ever opened by their exact names.
BOOL IsPattern(const CTextString& file) { return std::strpbrk(file.GetPtr(), "*?") != nullptr ? 1 : 0; }

BOOL HasWildcardFile(const char* name) {
  CTextString file;
  CTextString(name).GetFileName(file);
  return IsPattern(file);
}

// A name that does not start from a root: "tex\skin.bmp", "skin.bmp".
// "\x", "/x" and "C:\x" are absolute.
BOOL IsRelativeName(const char* name) {
  if (name[0] == '\\' || name[0] == '/') return 0;
  return IsDriveName(name) ? 0 : 1;
}

// The folders and file of an absolute path, "." and ".." worked out by
// their text; either separator.
std::vector<std::string> AbsoluteParts(const char* path) {
  std::string whole;
  if (path[0] != '/' && path[0] != '\\') {
    char cwd[4096] = {};
    GetCurrentDirectoryA(sizeof(cwd), cwd);
    whole = std::string(cwd) + "/";
  }
  whole += path;
  std::vector<std::string> parts;
  std::string part;
  auto close = [&]() {
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
  };
  for (size_t i = 0; i < whole.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(whole[i]);
    if (vesk::text::IsCp932LeadByte(c) && i + 1 < whole.size()) {
      part += whole[i];
      part += whole[++i];
    } else if (c == '/' || c == '\\') {
      close();
    } else {
      part += whole[i];
    }
  }
  close();
  return parts;
}

std::string JoinParts(const std::vector<std::string>& parts, size_t from, const std::string& lead) {
  std::string text = lead;
  for (size_t i = from; i < parts.size(); ++i) text += (i > from ? "/" : "") + parts[i];
  return text;
}

// The same file or folder by its worked-out absolute path.
bool SamePath(const char* a, const char* b) { return AbsoluteParts(a) == AbsoluteParts(b); }


// The file the name finds by itself: a relative name in the folder, a name
// from the root as given. The working folder takes no part: whatever file
// of that name lies there belongs to no document. A drive's name finds
// nothing by itself.
BOOL FindTextureDirect(CTextString& rOut, const char* pszName, const char* pszFolder) {
  if (pszName == nullptr || pszName[0] == '\0' || HasWildcardFile(pszName)) return 0;
  if (IsRelativeName(pszName)) {
    const CTextString base(pszFolder != nullptr && pszFolder[0] != '\0' ? pszFolder : ".");
    return FindTextureFile(rOut, (base + "/" + pszName).GetPtr());
  }
  return IsDriveName(pszName) ? 0 : FindTextureFile(rOut, pszName);
}

}  // namespace

BOOL FindTexturePath(CTextString& rOut, const char* pszName, const char* pszFolder) {
  if (FindTextureDirect(rOut, pszName, pszFolder)) return 1;
  if (pszName == nullptr || pszName[0] == '\0') return 0;
  const CTextString base(pszFolder != nullptr && pszFolder[0] != '\0' ? pszFolder : ".");
  CTextString file;
  CTextString(pszName).GetFileName(file);
  return file.GetLength() > 0 && !IsPattern(file) && FindTextureFile(rOut, (base + "/" + file).GetPtr());
}

void GetAbsolutePath(CTextString& rOut, const char* pszPath) {
  rOut = JoinParts(AbsoluteParts(pszPath != nullptr && pszPath[0] != '\0' ? pszPath : "."), 0, "/").c_str();
}

BOOL RebaseTextureName(CTextString& rOut, const char* pszName, const char* pszOldFolder, const char* pszNewFolder,
                       int iFieldSize) {
  const char* oldFolder = pszOldFolder != nullptr && pszOldFolder[0] != '\0' ? pszOldFolder : ".";
  const char* newFolder = pszNewFolder != nullptr && pszNewFolder[0] != '\0' ? pszNewFolder : ".";
  if (SamePath(oldFolder, newFolder)) return 0;
  CTextString file, again;
  if (!FindTexturePath(file, pszName, oldFolder)) return 0;
  // A name found only by its file part beside the model is mended: that
  // rule is the last resort for names whose folders are gone.
  if (FindTextureDirect(again, pszName, newFolder) && SamePath(again.GetPtr(), file.GetPtr())) return 0;
  // The name fits its field and finds the file by itself from the new folder.
  auto findsFile = [&](const std::string& name) {
    CTextString found;
    return static_cast<int>(name.size()) < iFieldSize && FindTextureDirect(found, name.c_str(), newFolder) &&
           SamePath(found.GetPtr(), file.GetPtr());
  };
  const std::vector<std::string> target = AbsoluteParts(file.GetPtr());
  const std::vector<std::string> from = AbsoluteParts(newFolder);
  size_t common = 0;
  while (common < from.size() && common + 1 < target.size() && from[common] == target[common]) ++common;
  std::string relative;
  for (size_t i = common; i < from.size(); ++i) relative += "../";
  relative = JoinParts(target, common, relative);
  for (const std::string& name : {relative, JoinParts(target, 0, "/")}) {
    if (findsFile(name)) {
      rOut = name.c_str();
      return 1;
    }
  }
  return 0;
}
