#include "VertexServerMesh.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Mesh.h"
#include "RenderWorkers.h"
#include "RunState.h"
#include "VertexServer.h"
#include "ViewGeometry.h"

namespace {

// A mesh's lists go when the mesh has not been queued in this many queues
// (some frames of a character of hundreds of meshes): a deleted or hidden
// mesh's lists do not stay, and no mesh drawn in every frame is ever made
// again for want of room.
constexpr unsigned kUnusedQueues = 8192;

const int kFaceLineEdges[10] = {0, 1, 1, 3, 3, 0, 1, 2, 2, 3};
const int kTriLineEdges[6] = {0, 1, 1, 2, 2, 0};

// What the lists were made from, compared at every queue: the faces and
// materials for the face lists, and for the wire frame's also the shared
// positions (taken when the wire frame is made). The faces alone are checked
// when no wire frame is drawn: reading every record's position link costs a
// pass over the whole vertex array per view.
struct MeshShape {
  int vertexCount = 0;
  std::vector<int> faces;      // per face: corners, the four corners, material
  std::vector<int> positions;  // MVI of every vertex, when the wire frame was made
  std::vector<int> materials;  // per material: 0 none, 1 plain, 2 textured
  // The texture corners of the textured faces, in face order, and how many
  // texture coordinates the mesh has.
  std::vector<int> textureCorners;
  int texUVCount = 0;

  static BOOL IsTextured(const ME_FACE& face, const std::vector<int>& kinds) {
    return face.MAT >= 0 && size_t(face.MAT) < kinds.size() && kinds[size_t(face.MAT)] == 2 ? 1 : 0;
  }

  void Take(const CMEMesh& mesh, const std::vector<int>& kinds) {
    vertexCount = mesh.m_aVertices.GetSize();
    texUVCount = mesh.m_aTexUVs.GetSize();
    // Sized once: a freshly imported character's first drawing makes these
    // for every part, and growing them step by step costs more than filling.
    const int faceCount = mesh.m_aFaces.GetSize();
    faces.resize(size_t(faceCount) * 6);
    for (int f = 0; f < faceCount; ++f) {
      const ME_FACE& face = mesh.m_aFaces[f];
      int* out = faces.data() + size_t(f) * 6;
      out[0] = face.m_byVertex, out[1] = face.UVR[0], out[2] = face.UVR[1], out[3] = face.UVR[2];
      out[4] = face.UVR[3], out[5] = face.MAT;
      if (IsTextured(face, kinds)) textureCorners.insert(textureCorners.end(), face.UTX, face.UTX + 4);
    }
    materials = kinds;
  }

  void TakePositions(const CMEMesh& mesh) {
    positions.resize(size_t(vertexCount));
    for (int i = 0; i < vertexCount; ++i) positions[size_t(i)] = mesh.m_aVertices[i].MVI;
  }

  BOOL FacesMatch(const CMEMesh& mesh, const std::vector<int>& kinds) const {
    if (vertexCount != mesh.m_aVertices.GetSize() || faces.size() != size_t(mesh.m_aFaces.GetSize()) * 6 ||
        texUVCount != mesh.m_aTexUVs.GetSize() || materials != kinds) {
      return 0;
    }
    const int* f = faces.data();
    const int* t = textureCorners.data();
    const int* const tEnd = t + textureCorners.size();
    for (int i = 0; i < mesh.m_aFaces.GetSize(); ++i, f += 6) {
      const ME_FACE& face = mesh.m_aFaces[i];
      if (f[0] != face.m_byVertex || f[1] != face.UVR[0] || f[2] != face.UVR[1] || f[3] != face.UVR[2] ||
          f[4] != face.UVR[3] || f[5] != face.MAT) {
        return 0;
      }
      if (IsTextured(face, kinds)) {
        if (t == tEnd || !std::equal(t, t + 4, face.UTX)) return 0;
        t += 4;
      }
    }
    return 1;
  }

  BOOL PositionsMatch(const CMEMesh& mesh) const {
    for (int i = 0; i < vertexCount; ++i) {
      if (positions[size_t(i)] != mesh.m_aVertices[i].MVI) return 0;
    }
    return 1;
  }
};

// Per material: 0 none, 1 plain, 2 textured.
std::vector<int> KindsOf(const CMEMaterialArray& list) {
  std::vector<int> kinds;
  for (int m = 0; m < list.GetSize(); ++m) {
    const CMEMaterial* pMaterial = list.GetAt(m);
    kinds.push_back(pMaterial == nullptr ? 0 : pMaterial->m_mtMaterial.m_byTexture == 1 ? 2 : 1);
  }
  return kinds;
}

// Which faces a cache's lists carry: the edit view's, or the motion
// preview's (a face whose material index names no material is drawn in a
// colour of its own, a face that cannot be drawn leaves the mesh to the
// face-by-face path, which counts it).
enum class FacePolicy { EditView, Preview };

// Consecutive faces drawn in one batch, as the face-by-face path hands them
// over: untextured faces of any material, lit in their material's colour
// without one (kind 0 records), or the faces of one textured material with
// it (kind 1 records). A run's face vertices are its own, from firstVertex
// on in the face vertex lists and from firstRecord on in its kind's records;
// its triangles index them from 0.
struct FaceRun {
  int material;  // the textured material's index, -1 for untextured faces
  // The material slot of every face of the run (so one colour for all its
  // records), or -1 when its faces have more than one.
  int slot;
  int firstVertex;
  int vertexCount;
  int firstRecord;
  size_t firstIndex;
  size_t indexCount;
};

// A mesh's index lists and the records they index, gathered at each queue.
struct MeshLists {
  MeshShape shape;
  // Faces: 0 when the mesh has faces only the face-by-face path draws.
  BOOL bFacesIndexed = 1;
  std::vector<int> faceRecord;    // per face vertex: its vertex record
  std::vector<int> faceMaterial;  // per face vertex: its material
  std::vector<int> faceUV;        // per face vertex: its texture coordinate, -1 untextured
  std::vector<FaceRun> faceRuns;
  std::vector<DWORD> triangles;
  // The wire frame: each edge once between positions (a record that shares
  // its position with an earlier one stands for it there), and each edge
  // once between records as (record, record, its edge between positions).
  std::vector<DWORD> edgesOfPositions;
  std::vector<DWORD> recordEdges;
  std::vector<DT_DEVVERTEX0> faceVertices;     // the untextured runs' records
  std::vector<DT_DEVVERTEX1> texturedVertices;  // the textured runs' records
  std::vector<DT_DEVVERTEX2> wireVertices;
  BOOL bWireBuilt = 0;
  // The depth pass: every face of three or four corners as triangles over
  // the records themselves (its colours depend on the place alone); 0 when
  // a face of two corners leaves the pass to the face-by-face path.
  BOOL bDepthBuilt = 0;
  BOOL bDepthIndexed = 1;
  std::vector<DWORD> depthTriangles;
  unsigned lastUse = 0;
  // The sharing round whose records faceVertices and wireVertices hold (0
  // none): the views of one redraw queue them as they are.
  unsigned facesShared = 0;
  unsigned wireShared = 0;
  // The round in which the lists were last checked against the mesh, and
  // the edges of the wire frame worked out in it (the kept ones, or
  // sharedEdges across seams posed apart).
  unsigned checkedRound = 0;
  unsigned edgesRound = 0;
  // The vertex marks' sources gathered in a round (marksRound) for the
  // selected joint marksJoint: every view reads them instead of the records.
  unsigned marksRound = 0;
  int marksJoint = -1;
  std::vector<MARK_SOURCE> marks;
  const std::vector<DWORD>* pSharedEdges = nullptr;
  std::vector<DWORD> sharedEdges;
};

// The sharing round of a cache's lists: from ShareMeshRecords to
// EndSharedMeshRecords the meshes are only read, and what the round gathered
// serves every view. The round also keeps each part's marks from round to
// round, so that a drag step writes into memory it has already touched.
class CShareRound {
 public:
  // A new round, not in force until Open: the lists are being gathered.
  unsigned Begin() {
    m_uOpen.store(0, std::memory_order_relaxed);
    if (++m_uLast == 0) ++m_uLast;
    return m_uLast;
  }
  void Open(unsigned round) { m_uOpen.store(round, std::memory_order_relaxed); }
  void End() { m_uOpen.store(0, std::memory_order_relaxed); }
  BOOL IsOpen() const { return m_uOpen.load(std::memory_order_relaxed) != 0; }
  // Whether `round` (a round some lists were gathered or checked in) is the
  // one in force.
  BOOL IsNow(unsigned round) const { return round != 0 && round == m_uOpen.load(std::memory_order_relaxed); }
  // The marks of `parts` parts, kept for the next round.
  std::vector<MARK_SOURCE>* PartMarks(size_t parts) {
    if (m_PartMarks.size() < parts) m_PartMarks.resize(parts);
    return m_PartMarks.data();
  }

 private:
  std::atomic<unsigned> m_uOpen{0};  // the round in force, 0 while none is
  unsigned m_uLast = 0;
  std::vector<std::vector<MARK_SOURCE>> m_PartMarks;
};

// The first record at the record's exact position.
int PositionOf(const CMEMesh& mesh, int record) {
  const int first = mesh.m_aVertices[record].MVI;
  return first >= 0 && first < mesh.m_aVertices.GetSize() ? first : record;
}

// A face's run: -1 for an untextured face, the material for a textured one;
// -2 for a face the indexed form does not carry (the whole mesh then goes
// face by face), -3 for a face neither path draws.
int RunKeyOf(const CMEMesh& mesh, const ME_FACE& face, const std::vector<int>& kinds, FacePolicy policy) {
  const int materials = static_cast<int>(kinds.size());
  const BOOL bKnown = face.MAT >= 0 && face.MAT < materials;
  if (policy == FacePolicy::Preview) {
    // The table's last entry colours the faces without a material.
    if (face.m_byVertex < 3 || face.m_byVertex > 4 || !FaceCornersValid(mesh, face, 0) ||
        (bKnown && kinds[size_t(face.MAT)] == 2)) {
      return -2;
    }
    return -1;
  }
  if (face.m_byVertex < 2 || face.m_byVertex > 4 || !bKnown || kinds[size_t(face.MAT)] == 0) return -3;
  if (face.m_byVertex == 2) return -2;
  const BOOL bTextured = kinds[size_t(face.MAT)] == 2;
  if (!FaceCornersValid(mesh, face, bTextured)) return -3;
  return bTextured ? face.MAT : -1;
}

void BuildFaces(MeshLists& lists, const CMEMesh& mesh, FacePolicy policy) {
  const std::vector<int>& kinds = lists.shape.materials;
  const int records = mesh.m_aVertices.GetSize();
  const int materials = static_cast<int>(kinds.size());
  // Within a run a record gets a face vertex per material (its colour is
  // the face's) and, in a textured run, per texture coordinate.
  std::vector<int> first(size_t(records), -1);
  std::unordered_map<int64_t, int> more;
  FaceRun* pRun = nullptr;
  int records0 = 0, records1 = 0;
  auto vertexOf = [&](int record, int material, int uv) {
    int& slot = first[size_t(record)];
    const BOOL bInRun = slot >= pRun->firstVertex;
    if (bInRun && lists.faceMaterial[size_t(slot)] == material && lists.faceUV[size_t(slot)] == uv)
      return slot - pRun->firstVertex;
    const int64_t key = int64_t(record) << 32 | unsigned(uv >= 0 ? uv : material);
    if (bInRun) {
      const auto found = more.find(key);
      if (found != more.end()) return found->second;
    }
    const int index = static_cast<int>(lists.faceRecord.size());
    lists.faceRecord.push_back(record);
    lists.faceMaterial.push_back(material);
    lists.faceUV.push_back(uv);
    ++pRun->vertexCount;
    if (bInRun) {
      more.emplace(key, index - pRun->firstVertex);
    } else {
      slot = index;
    }
    return index - pRun->firstVertex;
  };
  // At most a face vertex per corner (one per record, material and texture
  // coordinate).
  int corners = 0;
  for (int f = 0; f < mesh.m_aFaces.GetSize(); ++f) corners += mesh.m_aFaces[f].m_byVertex == 4 ? 4 : 3;
  lists.faceRecord.reserve(size_t(corners));
  lists.faceMaterial.reserve(size_t(corners));
  lists.faceUV.reserve(size_t(corners));
  lists.triangles.reserve(size_t(corners) * 3 / 2 + 3);
  for (int f = 0; f < mesh.m_aFaces.GetSize(); ++f) {
    const ME_FACE& face = mesh.m_aFaces[f];
    const int run = RunKeyOf(mesh, face, kinds, policy);
    if (run == -3) continue;
    if (run == -2) {
      lists.bFacesIndexed = 0;
      lists.faceRecord.clear();
      lists.faceMaterial.clear();
      lists.faceUV.clear();
      lists.faceRuns.clear();
      lists.triangles.clear();
      return;
    }
    const BOOL bKnown = face.MAT >= 0 && face.MAT < materials;
    const int slot = bKnown ? face.MAT : materials;
    if (pRun == nullptr || pRun->material != run) {
      if (pRun != nullptr) (pRun->material < 0 ? records0 : records1) += pRun->vertexCount;
      const int firstRecord = run < 0 ? records0 : records1;
      lists.faceRuns.push_back(FaceRun{run, slot, static_cast<int>(lists.faceRecord.size()), 0, firstRecord,
                                       lists.triangles.size(), 0});
      pRun = &lists.faceRuns.back();
      more.clear();
    }
    if (pRun->slot != slot) pRun->slot = -1;
    DWORD corner[4];
    for (int k = 0; k < face.m_byVertex; ++k)
      corner[k] = DWORD(vertexOf(face.UVR[k], slot, run >= 0 ? face.UTX[k] : -1));
    lists.triangles.insert(lists.triangles.end(), {corner[0], corner[1], corner[2]});
    if (face.m_byVertex == 4) lists.triangles.insert(lists.triangles.end(), {corner[2], corner[3], corner[0]});
    pRun->indexCount = lists.triangles.size() - pRun->firstIndex;
  }
  if (pRun != nullptr) (pRun->material < 0 ? records0 : records1) += pRun->vertexCount;
  lists.faceVertices.resize(size_t(records0));
  lists.texturedVertices.resize(size_t(records1));
}

void BuildWireFrame(MeshLists& lists, const CMEMesh& mesh) {
  const int records = mesh.m_aVertices.GetSize();
  auto key = [](DWORD a, DWORD b) { return a < b ? uint64_t(a) << 32 | b : uint64_t(b) << 32 | a; };
  std::unordered_set<uint64_t> seenRecords;
  std::unordered_map<uint64_t, DWORD> positionEdges;
  for (int f = 0; f < mesh.m_aFaces.GetSize(); ++f) {
    const ME_FACE& face = mesh.m_aFaces[f];
    if (face.m_byVertex != 3 && face.m_byVertex != 4) continue;
    if (!FaceCornersValid(mesh, face, 0)) continue;
    const int* table = face.m_byVertex == 4 ? kFaceLineEdges : kTriLineEdges;
    const int ends = face.m_byVertex == 4 ? 10 : 6;
    for (int e = 0; e < ends; e += 2) {
      const DWORD a = DWORD(face.UVR[table[e]]), b = DWORD(face.UVR[table[e + 1]]);
      if (!seenRecords.insert(key(a, b)).second) continue;
      const DWORD pa = DWORD(PositionOf(mesh, int(a))), pb = DWORD(PositionOf(mesh, int(b)));
      const auto found = positionEdges.emplace(key(pa, pb), DWORD(lists.edgesOfPositions.size() / 2));
      if (found.second) lists.edgesOfPositions.insert(lists.edgesOfPositions.end(), {pa, pb});
      lists.recordEdges.insert(lists.recordEdges.end(), {a, b, found.first->second});
    }
  }
  lists.wireVertices.resize(size_t(records));
}

void BuildDepthFaces(MeshLists& lists, const CMEMesh& mesh) {
  for (int f = 0; f < mesh.m_aFaces.GetSize(); ++f) {
    const ME_FACE& face = mesh.m_aFaces[f];
    if (face.m_byVertex < 2 || face.m_byVertex > 4 || !FaceCornersValid(mesh, face, 0)) continue;
    if (face.m_byVertex == 2) {
      lists.bDepthIndexed = 0;
      lists.depthTriangles.clear();
      return;
    }
    const DWORD c[4] = {DWORD(face.UVR[0]), DWORD(face.UVR[1]), DWORD(face.UVR[2]), DWORD(face.UVR[3])};
    lists.depthTriangles.insert(lists.depthTriangles.end(), {c[0], c[1], c[2]});
    if (face.m_byVertex == 4) lists.depthTriangles.insert(lists.depthTriangles.end(), {c[2], c[3], c[0]});
  }
}

// Whether the record was posed elsewhere than the first record at its
// position (a seam bound otherwise).
inline bool PosedApart(const CMEMesh& mesh, int record) {
  const ME_VERTEX& v = mesh.m_aVertices[record];
  return v.MVI >= 0 && v.MVI < mesh.m_aVertices.GetSize() &&
         std::memcmp(v.PW, mesh.m_aVertices[v.MVI].PW, sizeof v.PW) != 0;
}

// The edges to draw now: each edge between positions once while every
// record there was posed onto one place (same rest position, same binding);
// a record posed elsewhere (a seam bound otherwise) draws its own edges.
// Answers the list, made in `scratch` when it is not the kept one.
const std::vector<DWORD>& EdgesNow(const MeshLists& lists, const CMEMesh& mesh, std::vector<DWORD>& scratch) {
  const int records = mesh.m_aVertices.GetSize();
  auto disagrees = [&](int i) { return PosedApart(mesh, i); };
  // Every view queues every mesh each frame, and seams posed apart are rare:
  // the common answer costs one pass and nothing allocated.
  int firstApart = 0;
  while (firstApart < records && !disagrees(firstApart)) ++firstApart;
  if (firstApart == records) return lists.edgesOfPositions;
  std::vector<char> agrees(size_t(records), 1);
  for (int i = firstApart; i < records; ++i) agrees[size_t(i)] = disagrees(i) ? 0 : 1;
  auto key = [](DWORD a, DWORD b) { return a < b ? uint64_t(a) << 32 | b : uint64_t(b) << 32 | a; };
  std::vector<char> drawn(lists.edgesOfPositions.size() / 2, 0);
  std::unordered_set<uint64_t> seen;
  scratch.clear();
  for (size_t i = 0; i < lists.recordEdges.size(); i += 3) {
    const DWORD a = lists.recordEdges[i], b = lists.recordEdges[i + 1], e = lists.recordEdges[i + 2];
    if (agrees[a] && agrees[b]) {
      if (drawn[e]) continue;
      drawn[e] = 1;
      scratch.insert(scratch.end(), {lists.edgesOfPositions[2 * e], lists.edgesOfPositions[2 * e + 1]});
      continue;
    }
    const DWORD ca = agrees[a] ? DWORD(PositionOf(mesh, int(a))) : a;
    const DWORD cb = agrees[b] ? DWORD(PositionOf(mesh, int(b))) : b;
    if (seen.insert(key(ca, cb)).second) scratch.insert(scratch.end(), {ca, cb});
  }
  return scratch;
}

class CMeshIndexCache {
 public:
  explicit CMeshIndexCache(FacePolicy policy) : m_Policy(policy) {}

  // The mesh's lists, made again when the mesh or the kinds of its
  // materials have changed shape; the wire frame's with the first asking.
  // The depth pass's with the first asking (bDepth).
  std::shared_ptr<MeshLists> Find(const CMEMesh& mesh, const std::vector<int>& kinds, BOOL bWireFrame,
                                  BOOL bDepth = 0) {
    std::lock_guard<std::mutex> lock(m_Lock);
    std::shared_ptr<MeshLists>& slot = m_Lists[&mesh];
    if (Refresh(slot, mesh, kinds, bWireFrame, bDepth, 0)) ++m_iBuilds;
    return Used(slot);
  }

  // Find for the one caller of a mesh while nothing else asks for it (the
  // sharing round, a job a mesh): the check, a pass over every face and
  // record, and any making go on without the cache's lock, so the meshes are
  // checked beside one another instead of in turn.
  // With bOwnPositionCheck the caller compares the wire frame's positions
  // with the records itself, in the pass it makes over them anyway.
  std::shared_ptr<MeshLists> FindAlone(const CMEMesh& mesh, const std::vector<int>& kinds, BOOL bWireFrame,
                                       BOOL bOwnPositionCheck) {
    std::shared_ptr<MeshLists> lists;
    {
      std::lock_guard<std::mutex> lock(m_Lock);
      const auto found = m_Lists.find(&mesh);
      if (found != m_Lists.end()) lists = found->second;
    }
    const BOOL bMade = Refresh(lists, mesh, kinds, bWireFrame, 0, bOwnPositionCheck);
    std::lock_guard<std::mutex> lock(m_Lock);
    if (bMade) ++m_iBuilds;
    std::shared_ptr<MeshLists>& slot = m_Lists[&mesh];
    slot = lists;
    return Used(slot);
  }

  // The mesh's lists as they are, unchecked: within a sharing round the
  // meshes do not change. Null when it has none.
  std::shared_ptr<MeshLists> Peek(const CMEMesh& mesh) {
    std::lock_guard<std::mutex> lock(m_Lock);
    const auto found = m_Lists.find(&mesh);
    return found == m_Lists.end() ? nullptr : found->second;
  }

  void Forget(const CMEMesh* pMesh) {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Lists.erase(pMesh);
  }

  int GetSize() {
    std::lock_guard<std::mutex> lock(m_Lock);
    return static_cast<int>(m_Lists.size());
  }
  int GetBuildCount() {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_iBuilds;
  }

  CShareRound& Round() { return m_Round; }

 private:
  // Brings `slot` up to the mesh; 1 when it had to be made anew.
  BOOL Refresh(std::shared_ptr<MeshLists>& slot, const CMEMesh& mesh, const std::vector<int>& kinds,
               BOOL bWireFrame, BOOL bDepth, BOOL bOwnPositionCheck) const {
    BOOL bMade = 0;
    // Within a sharing round the meshes do not change: the lists checked at
    // its start need no second look from every view.
    const BOOL bChecked = slot && m_Round.IsNow(slot->checkedRound) && (!bWireFrame || slot->bWireBuilt);
    if (!bChecked && (!slot || !slot->shape.FacesMatch(mesh, kinds) ||
                      (bWireFrame && slot->bWireBuilt && !bOwnPositionCheck && !slot->shape.PositionsMatch(mesh)))) {
      // A new object: batches still queued keep the old one.
      slot = std::make_shared<MeshLists>();
      slot->shape.Take(mesh, kinds);
      BuildFaces(*slot, mesh, m_Policy);
      bMade = 1;
    }
    if (bWireFrame && !slot->bWireBuilt) {
      slot->shape.TakePositions(mesh);
      BuildWireFrame(*slot, mesh);
      slot->bWireBuilt = 1;
    }
    if (bDepth && !slot->bDepthBuilt) {
      BuildDepthFaces(*slot, mesh);
      slot->bDepthBuilt = 1;
    }
    return bMade;
  }

  // Marks the lists used now (under the lock) and lets go of the lists of
  // meshes long not queued.
  std::shared_ptr<MeshLists> Used(const std::shared_ptr<MeshLists>& slot) {
    slot->lastUse = ++m_uUse;
    std::shared_ptr<MeshLists> found = slot;
    if (m_uUse % 1024 == 0) {
      for (auto it = m_Lists.begin(); it != m_Lists.end();) {
        it = m_uUse - it->second->lastUse > kUnusedQueues ? m_Lists.erase(it) : std::next(it);
      }
    }
    return found;
  }

  const FacePolicy m_Policy;
  std::mutex m_Lock;
  std::unordered_map<const CMEMesh*, std::shared_ptr<MeshLists>> m_Lists;
  unsigned m_uUse = 0;
  int m_iBuilds = 0;
  CShareRound m_Round;
};

struct MeshIndexCaches {
  CMeshIndexCache edit{FacePolicy::EditView};
  CMeshIndexCache preview{FacePolicy::Preview};
};

void ForgetMeshLists(const CMEMesh* pMesh);

// The caches are made with the listener that empties them of each mesh as it
// is destroyed: a closed document's lists would otherwise stay until enough
// other meshes had been drawn, tens of megabytes for a large character.
MeshIndexCaches& Caches() {
  static MeshIndexCaches* pCaches = [] {
    auto* pMade = new MeshIndexCaches;
    SetMeshDestroyedListener(&ForgetMeshLists);
    return pMade;
  }();
  return *pCaches;
}

void ForgetMeshLists(const CMEMesh* pMesh) {
  Caches().edit.Forget(pMesh);
  Caches().preview.Forget(pMesh);
}

CMeshIndexCache& MeshIndexCache() { return Caches().edit; }

CMeshIndexCache& PreviewIndexCache() { return Caches().preview; }

// Whether the edit view's sharing round `round` is in force.
BOOL IsSharedNow(unsigned round) { return MeshIndexCache().Round().IsNow(round); }

}  // namespace

namespace {

// The runs' records of the face vertices [begin, end), each run's into its
// kind's array from its first record on.
void GatherFaces(DT_DEVVERTEX0* out0, DT_DEVVERTEX1* out1, const CMEMesh& mesh, const MeshLists& lists,
                 const MESH_FACE_COLOURS* pColours, int begin, int end) {
  const ME_VERTEX* records = mesh.m_aVertices.GetData();
  const ME_TEXUV* uvs = mesh.m_aTexUVs.GetData();
  for (const FaceRun& run : lists.faceRuns) {
    const int from = std::max(begin, run.firstVertex) - run.firstVertex;
    const int to = std::min(end, run.firstVertex + run.vertexCount) - run.firstVertex;
    const int* record = lists.faceRecord.data() + run.firstVertex;
    const int* material = lists.faceMaterial.data() + run.firstVertex;
    if (run.material < 0) {
      DT_DEVVERTEX0* out = out0 + run.firstRecord;
      for (int i = from; i < to; ++i) {
        const ME_VERTEX& v = records[record[i]];
        const MESH_FACE_COLOURS& c = pColours[material[i]];
        out[i] = DT_DEVVERTEX0{v.PW[0], v.PW[1], v.PW[2], v.NORW[0], v.NORW[1], v.NORW[2], c.dwDiffuse, c.dwAmbient};
      }
    } else {
      const int* uv = lists.faceUV.data() + run.firstVertex;
      DT_DEVVERTEX1* out = out1 + run.firstRecord;
      for (int i = from; i < to; ++i) {
        const ME_VERTEX& v = records[record[i]];
        const MESH_FACE_COLOURS& c = pColours[material[i]];
        const ME_TEXUV& t = uvs[uv[i]];
        out[i] = DT_DEVVERTEX1{v.PW[0],   v.PW[1],     v.PW[2],     v.NORW[0], v.NORW[1],
                               v.NORW[2], c.dwDiffuse, c.dwAmbient, t.UV[0],   t.UV[1]};
      }
    }
  }
}

void GatherFaces(DT_DEVVERTEX0* out0, DT_DEVVERTEX1* out1, const CMEMesh& mesh, const MeshLists& lists,
                 const MESH_FACE_COLOURS* pColours) {
  GatherFaces(out0, out1, mesh, lists, pColours, 0, static_cast<int>(lists.faceRecord.size()));
}

void GatherWire(DT_DEVVERTEX2* out, const CMEMesh& mesh, size_t begin, size_t end) {
  const ME_VERTEX* records = mesh.m_aVertices.GetData();
  for (size_t i = begin; i < end; ++i) {
    const ME_VERTEX& v = records[i];
    out[i] = DT_DEVVERTEX2{v.PW[0], v.PW[1], v.PW[2], kWireColor};
  }
}

// `pColours` holds per material slot the vertex colour and the record's
// last word. The records come from the sharing round when it gathered
// them; a render worker outside a round gathers into a copy of its own, as
// other views may be reading the kept ones. Each run is one batch, its
// textured material with it.
BOOL QueueFaces(const CMEMesh& mesh, const std::shared_ptr<MeshLists>& lists, const MESH_FACE_COLOURS* pColours) {
  if (!lists->bFacesIndexed) return 0;
  if (lists->triangles.empty()) return 1;
  DT_DEVVERTEX0* pPlain = lists->faceVertices.data();
  DT_DEVVERTEX1* pTextured = lists->texturedVertices.data();
  std::shared_ptr<const void> keep = lists;
  if (!IsSharedNow(lists->facesShared)) {
    if (GetRenderWorkerSlot() >= 0) {
      struct Own {
        std::shared_ptr<MeshLists> lists;
        std::vector<DT_DEVVERTEX0> plain;
        std::vector<DT_DEVVERTEX1> textured;
      };
      auto own = std::make_shared<Own>(Own{lists, std::vector<DT_DEVVERTEX0>(lists->faceVertices.size()),
                                           std::vector<DT_DEVVERTEX1>(lists->texturedVertices.size())});
      pPlain = own->plain.data();
      pTextured = own->textured.data();
      keep = own;
    }
    GatherFaces(pPlain, pTextured, mesh, *lists, pColours);
  }
  const CMEMaterialArray& materials = mesh.GetMaterials();
  for (const FaceRun& run : lists->faceRuns) {
    const BOOL bTextured = run.material >= 0;
    const void* pVertices = bTextured ? static_cast<const void*>(pTextured + run.firstRecord)
                                      : static_cast<const void*>(pPlain + run.firstRecord);
    g_VertexServer_Tri.QueueIndexed(DEV_INDEXED_BATCH{
        bTextured ? BYTE(DEVVERTYPE_1) : BYTE(DEVVERTYPE_0), pVertices, run.vertexCount,
        lists->triangles.data() + run.firstIndex, static_cast<int>(run.indexCount),
        bTextured ? materials.GetAt(run.material) : nullptr, keep, 0, run.slot >= 0});
  }
  return 1;
}

void QueueWireFrame(CMEMesh& mesh, const std::shared_ptr<MeshLists>& found) {
  // The lists and, across a seam, this frame's edges stay alive until drawn.
  struct Keep {
    std::shared_ptr<MeshLists> lists;
    std::vector<DWORD> edges;
    std::vector<DT_DEVVERTEX2> vertices;  // a worker's own copy outside a round
  };
  auto keep = std::make_shared<Keep>();
  keep->lists = found;
  const MeshLists& lists = *keep->lists;
  const std::vector<DWORD>& edges =
      IsSharedNow(lists.edgesRound) ? *lists.pSharedEdges : EdgesNow(lists, mesh, keep->edges);
  if (edges.empty()) return;
  const size_t count = lists.wireVertices.size();
  DT_DEVVERTEX2* out = keep->lists->wireVertices.data();
  if (!IsSharedNow(lists.wireShared)) {
    if (GetRenderWorkerSlot() >= 0) {
      keep->vertices.resize(count);
      out = keep->vertices.data();
    }
    GatherWire(out, mesh, 0, count);
  }
  g_VertexServer_Line.QueueIndexed(DEV_INDEXED_BATCH{DEVVERTYPE_2, out, static_cast<int>(count), edges.data(),
                                                     static_cast<int>(edges.size()), nullptr, keep, 0, 1});
}

// The edit view's colours: each material's diffuse colour, the last word 0.
std::vector<MESH_FACE_COLOURS> EditViewColours(const CMEMesh& mesh) {
  const CMEMaterialArray& materials = mesh.GetMaterials();
  std::vector<MESH_FACE_COLOURS> colours(size_t(materials.GetSize()) + 1, MESH_FACE_COLOURS{0, 0, 0});
  for (int m = 0; m < materials.GetSize(); ++m) {
    if (const CMEMaterial* pMaterial = materials.GetAt(m)) colours[size_t(m)].dwDiffuse = PackDiffuse(pMaterial->m_mtMaterial.DEF);
  }
  return colours;
}

}  // namespace

BOOL QueueMeshFacesIndexed(CMEMesh& mesh) {
  AddRunState("QueueMeshFacesIndexed");
  return QueueFaces(mesh, MeshIndexCache().Find(mesh, KindsOf(mesh.GetMaterials()), 0), EditViewColours(mesh).data());
}

void QueueMeshWireFrameIndexed(CMEMesh& mesh) {
  AddRunState("QueueMeshWireFrameIndexed");
  QueueWireFrame(mesh, MeshIndexCache().Find(mesh, KindsOf(mesh.GetMaterials()), 1));
}

void QueueMeshIndexed(CDeviceBase& device, CMEMesh& mesh, BOOL bFaces, BOOL bWireFrame) {
  AddRunState("QueueMeshIndexed");
  if (!bFaces && !bWireFrame) return;
  const std::shared_ptr<MeshLists> lists = MeshIndexCache().Find(mesh, KindsOf(mesh.GetMaterials()), bWireFrame);
  if (bFaces && !QueueFaces(mesh, lists, EditViewColours(mesh).data())) QueueMeshFaces(device, mesh);
  if (bWireFrame) QueueWireFrame(mesh, lists);
}

BOOL QueueDepthFacesIndexed(CMEMesh& mesh, const CVector3& eye) {
  AddRunState("QueueDepthFacesIndexed");
  const std::shared_ptr<MeshLists> lists = MeshIndexCache().Find(mesh, KindsOf(mesh.GetMaterials()), 0, 1);
  if (!lists->bDepthIndexed) return 0;
  if (lists->depthTriangles.empty()) return 1;
  // The view's own colours, in a buffer of its thread's that the frames
  // after it use again.
  struct Keep {
    std::shared_ptr<MeshLists> lists;
    std::shared_ptr<std::vector<DT_DEVVERTEX2>> vertices;
  };
  auto keep = std::make_shared<Keep>(Keep{lists, FreeBuffer<DT_DEVVERTEX2>(size_t(mesh.m_aVertices.GetSize()))});
  std::vector<DT_DEVVERTEX2>& vertices = *keep->vertices;
  vertices.resize(size_t(mesh.m_aVertices.GetSize()));
  const ME_VERTEX* records = mesh.m_aVertices.GetData();
  for (size_t i = 0; i < vertices.size(); ++i) {
    const CVector3 p{records[i].PW[0], records[i].PW[1], records[i].PW[2]};
    vertices[i] = DT_DEVVERTEX2{p.x, p.y, p.z, DepthColor(CVector3::Distance(eye, p))};
  }
  g_VertexServer_Tri.QueueIndexed(DEV_INDEXED_BATCH{DEVVERTYPE_2, vertices.data(), static_cast<int>(vertices.size()),
                                                    lists->depthTriangles.data(),
                                                    static_cast<int>(lists->depthTriangles.size()), nullptr, keep});
  return 1;
}

BOOL QueueMeshFacesIndexedIn(const CMEMesh& mesh, const MESH_FACE_COLOURS* pColours, int count) {
  AddRunState("QueueMeshFacesIndexedIn");
  std::vector<int> kinds;
  for (int m = 0; m < count; ++m) kinds.push_back(pColours[m].bTextured ? 2 : 1);
  return QueueFaces(mesh, PreviewIndexCache().Find(mesh, kinds, 0), pColours);
}

namespace {

// Records a share part gathers at least: a smaller mesh is one part.
constexpr int kSharePartRecords = 32768;
// Records a part gathers in one stretch, faces and records together: a
// stretch's records (84 bytes each) stay in a core's own cache.
constexpr int kShareBlockRecords = 4096;

// A part of one mesh's records and face vertices, gathered by one job.
struct SharePart {
  int mesh;
  int index;  // of the mesh's parts
  int count;  // the mesh's parts
  BOOL bApart = 0;                  // a record of the part was posed apart from its position
  BOOL bRelinked = 0;               // a record of the part links to another position than the lists know
  std::vector<MARK_SOURCE>* pMarks;  // the part's marks, in record order
};

// Part `index` of `count` of [0, total).
int PartStart(int total, int index, int count) { return static_cast<int>(int64_t(total) * index / count); }

void GatherPart(SharePart& part, const CMEMesh& mesh, MeshLists& lists, BOOL bFaces, BOOL bWireFrame, BOOL bMarks,
                int selJointId) {
  const BOOL bFaceRecords = bFaces && lists.bFacesIndexed;
  const int faceVertices = static_cast<int>(lists.faceRecord.size());
  const int faceBegin = PartStart(faceVertices, part.index, part.count);
  const int faceEnd = PartStart(faceVertices, part.index + 1, part.count);
  const int records = mesh.m_aVertices.GetSize();
  const int begin = PartStart(records, part.index, part.count), end = PartStart(records, part.index + 1, part.count);
  const std::vector<MESH_FACE_COLOURS> colours = EditViewColours(mesh);
  const ME_VERTEX* pRecords = mesh.m_aVertices.GetData();
  DT_DEVVERTEX2* pWire = lists.wireVertices.data();
  const int* pLinks = lists.shape.positions.data();
  std::vector<MARK_SOURCE>& marks = *part.pMarks;
  marks.clear();
  // Block by block, the faces' vertices first and then the records of the
  // same stretch: an import gives each face corner a record of its own in
  // face order, so the records the faces read are still in the processor's
  // cache for the wire frame, the checks and the marks, and each 84-byte
  // record comes from memory once.
  const int blocks = std::max(1, (end - begin) / kShareBlockRecords);
  for (int k = 0; k < blocks; ++k) {
    if (bFaceRecords) {
      GatherFaces(lists.faceVertices.data(), lists.texturedVertices.data(), mesh, lists, colours.data(),
                  faceBegin + PartStart(faceEnd - faceBegin, k, blocks),
                  faceBegin + PartStart(faceEnd - faceBegin, k + 1, blocks));
    }
    const int to = begin + PartStart(end - begin, k + 1, blocks);
    for (int i = begin + PartStart(end - begin, k, blocks); i < to; ++i) {
      const ME_VERTEX& v = pRecords[i];
      if (bWireFrame) {
        pWire[i] = DT_DEVVERTEX2{v.PW[0], v.PW[1], v.PW[2], kWireColor};
        part.bRelinked |= pLinks[i] != v.MVI;
        if (!part.bApart) part.bApart = PosedApart(mesh, i);
      }
      // What a mark needs of each position's first record, in record order:
      // a view reads 16 bytes a position instead of every record.
      if (bMarks && v.MVI < 0)
        marks.push_back(MARK_SOURCE{v.PW[0], v.PW[1], v.PW[2], VertexMarkColor(v, selJointId)});
    }
  }
}

}  // namespace

void ShareMeshRecords(CMEMesh* const* ppMeshes, int count, BOOL bFaces, BOOL bWireFrame, BOOL bMarks, int selJointId) {
  AddRunState("ShareMeshRecords");
  CShareRound& share = MeshIndexCache().Round();
  const unsigned round = share.Begin();
  if (!bFaces && !bWireFrame && !bMarks) return;
  // First each mesh's lists, checked against its faces (and made again
  // after an import), a mesh a job on the share threads; the parts check
  // the wire frame's positions as they gather.
  std::vector<std::shared_ptr<MeshLists>> lists(static_cast<size_t>(count));
  RunShareJobs(count, [&](int m) {
    const CMEMesh& mesh = *ppMeshes[m];
    lists[size_t(m)] = MeshIndexCache().FindAlone(mesh, KindsOf(mesh.GetMaterials()), bWireFrame, 1);
    lists[size_t(m)]->checkedRound = round;
  });
  // Then the records, each large mesh in as many parts as there are share
  // threads, so that every thread gathers about as much whatever the
  // meshes' sizes; each part writes only its own stretch of the lists.
  std::vector<SharePart> parts;
  for (int m = 0; m < count; ++m) {
    const int records = ppMeshes[m]->m_aVertices.GetSize();
    const int n = std::clamp(records / kSharePartRecords, 1, kShareWorkerCount);
    for (int k = 0; k < n; ++k) parts.push_back(SharePart{m, k, n, 0, 0, nullptr});
  }
  std::vector<MARK_SOURCE>* pPartMarks = share.PartMarks(parts.size());
  for (size_t p = 0; p < parts.size(); ++p) parts[p].pMarks = &pPartMarks[p];
  RunShareJobs(static_cast<int>(parts.size()), [&](int p) {
    SharePart& part = parts[size_t(p)];
    GatherPart(part, *ppMeshes[part.mesh], *lists[size_t(part.mesh)], bFaces, bWireFrame, bMarks, selJointId);
  });
  // Last, per mesh, what needs the whole of it: the marks in one list, and
  // the edges across seams posed apart when a part found one.
  RunShareJobs(count, [&](int m) {
    CMEMesh& mesh = *ppMeshes[m];
    std::vector<SharePart*> meshParts;
    BOOL bRelinked = 0;
    for (SharePart& part : parts) {
      if (part.mesh != m) continue;
      meshParts.push_back(&part);
      bRelinked |= part.bRelinked;
    }
    // A record linked to another position since the lists were made: the
    // lists are made again and the mesh gathered whole.
    SharePart whole{m, 0, 1, 0, 0, nullptr};
    std::vector<MARK_SOURCE> wholeMarks;
    if (bRelinked) {
      lists[size_t(m)] = MeshIndexCache().FindAlone(mesh, KindsOf(mesh.GetMaterials()), bWireFrame, 0);
      lists[size_t(m)]->checkedRound = round;
      whole.pMarks = &wholeMarks;
      GatherPart(whole, mesh, *lists[size_t(m)], bFaces, bWireFrame, bMarks, selJointId);
      meshParts = {&whole};
    }
    MeshLists& mine = *lists[size_t(m)];
    BOOL bApart = 0;
    if (bMarks) mine.marks.clear();
    for (const SharePart* part : meshParts) {
      bApart |= part->bApart;
      if (bMarks) mine.marks.insert(mine.marks.end(), part->pMarks->begin(), part->pMarks->end());
    }
    if (bFaces && mine.bFacesIndexed) mine.facesShared = round;
    if (bWireFrame) {
      mine.wireShared = round;
      mine.pSharedEdges = bApart ? &EdgesNow(mine, mesh, mine.sharedEdges) : &mine.edgesOfPositions;
      mine.edgesRound = round;
    }
    if (bMarks) {
      mine.marksJoint = selJointId;
      mine.marksRound = round;
    }
  });
  share.Open(round);
}

std::shared_ptr<const MARK_SOURCE> SharedMarkSources(const CMEMesh& mesh, int selJointId, int& count) {
  count = 0;
  if (!MeshIndexCache().Round().IsOpen()) return nullptr;
  std::shared_ptr<MeshLists> lists = MeshIndexCache().Peek(mesh);
  if (!lists || !IsSharedNow(lists->marksRound) || lists->marksJoint != selJointId) return nullptr;
  count = static_cast<int>(lists->marks.size());
  const MARK_SOURCE* pFirst = lists->marks.data();
  return std::shared_ptr<const MARK_SOURCE>(std::move(lists), pFirst);
}

void EndSharedMeshRecords() { MeshIndexCache().Round().End(); }

int GetMeshIndexCacheSize() { return MeshIndexCache().GetSize(); }
int GetMeshIndexBuildCount() { return MeshIndexCache().GetBuildCount(); }
