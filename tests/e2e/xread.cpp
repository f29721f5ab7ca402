// Reads a DirectX .X file with assimp and prints what the journey checks
// compare, one fact per line (names as the file spells them, code page 932):
//   meshes N / vertices N / faces N / materials N / textures N
//   bone <name>            one line per bone of every mesh
//   node <name>            one line per node of the scene graph
//   animation <name> <channels> <largest key count>
// Exit status 1 when the file does not read.
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

namespace {

void PrintNodes(const aiNode* node) {
  std::printf("node %s\n", node->mName.C_Str());
  for (unsigned i = 0; i < node->mNumChildren; ++i) PrintNodes(node->mChildren[i]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: xread <file.x>\n");
    return 2;
  }
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(argv[1], 0);
  if (scene == nullptr) {
    std::fprintf(stderr, "%s\n", importer.GetErrorString());
    return 1;
  }
  unsigned vertices = 0, faces = 0, textures = 0;
  std::set<std::string> bones;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    const aiMesh* mesh = scene->mMeshes[m];
    vertices += mesh->mNumVertices;
    faces += mesh->mNumFaces;
    for (unsigned b = 0; b < mesh->mNumBones; ++b) bones.insert(mesh->mBones[b]->mName.C_Str());
  }
  for (unsigned i = 0; i < scene->mNumMaterials; ++i)
    textures += scene->mMaterials[i]->GetTextureCount(aiTextureType_DIFFUSE);
  std::printf("meshes %u\nvertices %u\nfaces %u\nmaterials %u\ntextures %u\n", scene->mNumMeshes, vertices,
              faces, scene->mNumMaterials, textures);
  for (const std::string& bone : bones) std::printf("bone %s\n", bone.c_str());
  if (scene->mRootNode != nullptr) PrintNodes(scene->mRootNode);
  for (unsigned a = 0; a < scene->mNumAnimations; ++a) {
    const aiAnimation* animation = scene->mAnimations[a];
    unsigned keys = 0;
    for (unsigned c = 0; c < animation->mNumChannels; ++c) {
      const aiNodeAnim* channel = animation->mChannels[c];
      keys = std::max({keys, channel->mNumPositionKeys, channel->mNumRotationKeys, channel->mNumScalingKeys});
    }
    std::printf("animation %s %u %u\n", animation->mName.C_Str(), animation->mNumChannels, keys);
  }
  return 0;
}
