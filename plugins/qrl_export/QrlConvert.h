// Conversion of the host's export records into QRL file images, one file for
// the whole character or one per mesh. The records are only read.
#pragma once

#include "ExportRecords.h"
#include "QrlFileImage.h"
#include "TextString.h"
#include "wintypes.h"

// Both conversions first check every limit of the format, then build and
// write. 1 when every file was written; 0 when a limit refused the character
// or a file could not be written, after a message box owned by hOwner (may be
// null) that names the limit and the item, or the file. Nothing is written
// then, and no target is left half written. Joint names longer than their
// field are cut, not refused, and stay apart from every other joint's name:
// after the files are written one message box names every joint cut and
// what it became.
int ExportQrlSingleFile(const EXPORT_DATA* pData, const char* pszPath, HWND hOwner);
// One file per mesh, "folder/stem_n.ext" from the chosen path; an empty mesh
// table writes nothing and succeeds.
int ExportQrlPerMesh(const EXPORT_DATA* pData, const char* pszPath, HWND hOwner);

// The file name of mesh n: the chosen path's folder, its name without the
// extension, "_" and n, then the extension when the path had one.
void MakePerMeshPath(CTextString& rOut, const char* pszPath, int n);

// The byte a colour component in 0..1 becomes: component x 255 truncated, with
// values outside held to 0..255 and NaN taken as 0.
BYTE QrlColorByte(float fComponent);
