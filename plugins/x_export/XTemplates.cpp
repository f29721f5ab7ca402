/*
 * Builds the block of template definitions that the CXTextWriter constructor puts right after the
 * header line of the text. A fixed table holds one entry per template, and AppendXTemplates walks
 * it from top to bottom, so the order of the table is the order in the file. The data objects
 * CXFileExporter writes must list their values in the member order given here, because a reader
 * takes them apart by these definitions.
 */
#include "XTemplates.h"

namespace {

// The three strings are pasted into the text as they stand, so the punctuation of the members,
// semicolons included, belongs in the table.
struct XTEMPLATE {
  const char* pszName;
  const char* pszUuid;
  const char* pszMembers;  // one member per line, '\n' between them
};

// An entry must stand below each template its members name: MeshFace and Vector come before Mesh,
// FloatKeys before TimedFloatKeys. "[...]" lets an object hold children of any type, which is how
// a Mesh carries its material list and skin weights; "[Animation]" admits that type alone. A count
// member comes before the array it sizes.
const XTEMPLATE kTemplates[] = {
    {"Header", "3D82AB43-62DA-11cf-AB39-0020AF71E433", "WORD major;\nWORD minor;\nDWORD flags;"},
    {"Vector", "3D82AB5E-62DA-11cf-AB39-0020AF71E433", "FLOAT x;\nFLOAT y;\nFLOAT z;"},
    {"Coords2d", "F6F23F44-7686-11cf-8F52-0040333594A3", "FLOAT u;\nFLOAT v;"},
    {"Matrix4x4", "F6F23F45-7686-11cf-8F52-0040333594A3", "array FLOAT matrix[16];"},
    {"ColorRGBA", "35FF44E0-6C7C-11cf-8F52-0040333594A3", "FLOAT red;\nFLOAT green;\nFLOAT blue;\nFLOAT alpha;"},
    {"ColorRGB", "D3E16E81-7835-11cf-8F52-0040333594A3", "FLOAT red;\nFLOAT green;\nFLOAT blue;"},
    {"TextureFilename", "A42790E1-7810-11cf-8F52-0040333594A3", "STRING filename;"},
    {"Material", "3D82AB4D-62DA-11cf-AB39-0020AF71E433",
     "ColorRGBA faceColor;\nFLOAT power;\nColorRGB specularColor;\nColorRGB emissiveColor;\n[...]"},
    {"MeshFace", "3D82AB5F-62DA-11cf-AB39-0020AF71E433",
     "DWORD nFaceVertexIndices;\narray DWORD faceVertexIndices[nFaceVertexIndices];"},
    {"MeshTextureCoords", "F6F23F40-7686-11cf-8F52-0040333594A3",
     "DWORD nTextureCoords;\narray Coords2d textureCoords[nTextureCoords];"},
    {"MeshMaterialList", "F6F23F42-7686-11cf-8F52-0040333594A3",
     "DWORD nMaterials;\nDWORD nFaceIndexes;\narray DWORD faceIndexes[nFaceIndexes];\n[Material]"},
    {"MeshNormals", "F6F23F43-7686-11cf-8F52-0040333594A3",
     "DWORD nNormals;\narray Vector normals[nNormals];\nDWORD nFaceNormals;\narray MeshFace faceNormals[nFaceNormals];"},
    {"Mesh", "3D82AB44-62DA-11cf-AB39-0020AF71E433",
     "DWORD nVertices;\narray Vector vertices[nVertices];\nDWORD nFaces;\narray MeshFace faces[nFaces];\n[...]"},
    {"FrameTransformMatrix", "F6F23F41-7686-11cf-8F52-0040333594A3", "Matrix4x4 frameMatrix;"},
    {"Frame", "3D82AB46-62DA-11cf-AB39-0020AF71E433", "[...]"},
    {"FloatKeys", "10DD46A9-775B-11cf-8F52-0040333594A3", "DWORD nValues;\narray FLOAT values[nValues];"},
    {"TimedFloatKeys", "F406B180-7B3B-11cf-8F52-0040333594A3", "DWORD time;\nFloatKeys tfkeys;"},
    {"AnimationKey", "10DD46A8-775B-11cf-8F52-0040333594A3",
     "DWORD keyType;\nDWORD nKeys;\narray TimedFloatKeys keys[nKeys];"},
    {"AnimationOptions", "E2BF56C0-840F-11cf-8F52-0040333594A3", "DWORD openclosed;\nDWORD positionquality;"},
    {"Animation", "3D82AB4F-62DA-11cf-AB39-0020AF71E433", "[...]"},
    {"AnimationSet", "3D82AB50-62DA-11cf-AB39-0020AF71E433", "[Animation]"},
    {"AnimTicksPerSecond", "9E415A43-7BA6-4a73-8743-B73D47E88476", "DWORD AnimTicksPerSecond;"},
    {"XSkinMeshHeader", "3CF169CE-FF7C-44ab-93C0-F78F62D172E2",
     "WORD nMaxSkinWeightsPerVertex;\nWORD nMaxSkinWeightsPerFace;\nWORD nBones;"},
    {"VertexDuplicationIndices", "B8D65549-D7C9-4995-89CF-53A9A8B031E3",
     "DWORD nIndices;\nDWORD nOriginalVertices;\narray DWORD indices[nIndices];"},
    {"SkinWeights", "6F0D123B-BAD2-4167-A0D0-80224F25FABB",
     "STRING transformNodeName;\nDWORD nWeights;\narray DWORD vertexIndices[nWeights];\narray FLOAT "
     "weights[nWeights];\nMatrix4x4 matrixOffset;"},
};

}  // namespace

// Appends to rText and leaves what it already holds. The '\n' in the table only separates members;
// each line written ends with pszLineEnd instead.
void AppendXTemplates(std::string& rText, const char* pszLineEnd) {
  for (const XTEMPLATE& t : kTemplates) {
    rText += pszLineEnd;
    rText += std::string("template ") + t.pszName + " {" + pszLineEnd;
    rText += std::string(" <") + t.pszUuid + ">" + pszLineEnd;
    // For "FLOAT u;\nFLOAT v;" the first pass writes " FLOAT u;" and the second " FLOAT v;", then
    // p rests on the terminator and the loop ends.
    for (const char* p = t.pszMembers; *p != 0;) {
      const char* pEnd = p;
      while (*pEnd != 0 && *pEnd != '\n') ++pEnd;
      rText += " ";
      rText.append(p, pEnd);
      rText += pszLineEnd;
      // Steps over a '\n' but not over the terminating zero, since going past that would read
      // beyond the string.
      p = *pEnd == '\n' ? pEnd + 1 : pEnd;
    }
    rText += std::string("}") + pszLineEnd;
  }
}
