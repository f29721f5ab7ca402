// Reading an exported .X file back with assimp, a reader of the format that
// owes nothing to the plug-in, and the checks every written file must pass:
// the root frame, skin weights and animations that name frames of the tree,
// and keys in every animation channel.
#pragma once

#include <gtest/gtest.h>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace plugintest {

inline const aiNode* FindNode(const aiNode* node, const std::string& name) {
  if (node == nullptr) return nullptr;
  if (name == node->mName.C_Str()) return node;
  for (unsigned i = 0; i < node->mNumChildren; ++i) {
    if (const aiNode* found = FindNode(node->mChildren[i], name)) return found;
  }
  return nullptr;
}

// The node tree as "name(child,child)" text, for comparing whole trees.
inline std::string TreeText(const aiNode* node) {
  std::string text = node->mName.C_Str();
  if (node->mNumChildren == 0) return text;
  text += "(";
  for (unsigned i = 0; i < node->mNumChildren; ++i) text += (i > 0 ? "," : "") + TreeText(node->mChildren[i]);
  return text + ")";
}

// Every weight each bone gives, over all meshes (assimp splits a mesh by
// material and gives each face corner a vertex of its own).
inline std::map<std::string, std::vector<float>> BoneWeights(const aiScene* scene) {
  std::map<std::string, std::vector<float>> weights;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    const aiMesh* mesh = scene->mMeshes[m];
    for (unsigned b = 0; b < mesh->mNumBones; ++b) {
      std::vector<float>& list = weights[mesh->mBones[b]->mName.C_Str()];
      for (unsigned w = 0; w < mesh->mBones[b]->mNumWeights; ++w) list.push_back(mesh->mBones[b]->mWeights[w].mWeight);
    }
  }
  for (auto& entry : weights) std::sort(entry.second.begin(), entry.second.end());
  return weights;
}

inline unsigned FaceCount(const aiScene* scene) {
  unsigned count = 0;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) count += scene->mMeshes[m]->mNumFaces;
  return count;
}

inline unsigned VertexCount(const aiScene* scene) {
  unsigned count = 0;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) count += scene->mMeshes[m]->mNumVertices;
  return count;
}

// The node that holds the meshes, or null.
inline const aiNode* MeshNode(const aiNode* node) {
  if (node->mNumMeshes > 0) return node;
  for (unsigned i = 0; i < node->mNumChildren; ++i) {
    if (const aiNode* found = MeshNode(node->mChildren[i])) return found;
  }
  return nullptr;
}

// Loads the file; null (with the reader's reason reported) when the reader
// refuses it. assimp's own validation runs on every scene with a mesh (it
// takes a scene without one, a skeleton with its motions, for incomplete).
inline const aiScene* LoadX(Assimp::Importer& importer, const std::string& path) {
  const aiScene* scene = importer.ReadFile(path, 0);
  if (scene != nullptr && scene->mNumMeshes > 0) scene = importer.ApplyPostProcessing(aiProcess_ValidateDataStructure);
  if (scene == nullptr) ADD_FAILURE() << "assimp: " << importer.GetErrorString();
  return scene;
}

inline void CheckXScene(const aiScene* scene) {
  ASSERT_NE(scene->mRootNode, nullptr);
  EXPECT_STREQ(scene->mRootNode->mName.C_Str(), "SCENL_ROOT");
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    for (unsigned b = 0; b < scene->mMeshes[m]->mNumBones; ++b) {
      const std::string name = scene->mMeshes[m]->mBones[b]->mName.C_Str();
      EXPECT_NE(FindNode(scene->mRootNode, name), nullptr) << "bone " << name;
    }
  }
  for (unsigned a = 0; a < scene->mNumAnimations; ++a) {
    const aiAnimation* animation = scene->mAnimations[a];
    for (unsigned c = 0; c < animation->mNumChannels; ++c) {
      const aiNodeAnim* channel = animation->mChannels[c];
      EXPECT_NE(FindNode(scene->mRootNode, channel->mNodeName.C_Str()), nullptr)
          << "animated node " << channel->mNodeName.C_Str();
      EXPECT_GT(channel->mNumPositionKeys, 0u);
      EXPECT_EQ(channel->mNumPositionKeys, channel->mNumRotationKeys);
      EXPECT_EQ(channel->mNumPositionKeys, channel->mNumScalingKeys);
    }
  }
}

}  // namespace plugintest
