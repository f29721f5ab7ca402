// Where a material's texture file is: the rule by which the program finds
// the picture a texture name stands for, and the name under which a file
// found from one folder is found from another (a document saved elsewhere).
#pragma once

#include "TextString.h"
#include "wintypes.h"

// The texture file the name stands for. A relative name belongs to the
// model and is looked up in the model's folder, a name from the root as
// given; a drive's name ("C:\...") is no folder here. Last comes the name's
// file part in the model's folder, for names whose folders are gone. The
// working folder never takes part: what a document's name finds must not
// depend on where the program was started. Either separator may stand in
// the name ('\' as the second byte of a double-byte character is none);
// file names match without regard to case. A file part with search
// wildcards, and anything that is not a plain file, name no texture. On
// success rOut holds the file's path.
BOOL FindTexturePath(CTextString& rOut, const char* pszName, const char* pszFolder);

// The path worked out from the working folder as it stands now, "." and
// ".." resolved by their text: a folder kept for later must not change its
// meaning when the working folder does.
void GetAbsolutePath(CTextString& rOut, const char* pszPath);

// The name to store for a texture that pszName finds from pszOldFolder, so
// that it finds the same file from pszNewFolder: 1 with the name in rOut,
// relative to the new folder where one fits the field of iFieldSize bytes,
// else the file's absolute path. 0 when the name is to stay as written: it
// finds nothing from the old folder, it already finds the same file from
// the new one, or no name that fits finds it.
BOOL RebaseTextureName(CTextString& rOut, const char* pszName, const char* pszOldFolder, const char* pszNewFolder,
                       int iFieldSize);
