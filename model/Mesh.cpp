#include "Mesh.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "DumpContext.h"
#include "DumpLine.h"
#include "IdAllocation.h"
#include "LargeBlock.h"
#include "ListWalk.h"
#include "ModelWorkers.h"
#include "PositionKey.h"

namespace {
// A text field of a record that a damaged file may have left without a NUL.
template <size_t N>
CTextString FieldText(const char (&field)[N]) {
  return CTextString(field, static_cast<int>(strnlen(field, N)));
}

CVector3 VertexPoint(const float* p) { return CVector3{p[0], p[1], p[2]}; }

bool IsVertexIndex(int index, int count) { return index >= 0 && index < count; }

template <class Array, class DumpOne>
void DumpArray(CMEDumpContext& dc, const char* pszName, const Array& array, DumpOne dumpOne) {
  DumpListHeader(dc, pszName, array.GetSize());
  dc.Indent();
  for (int i = 0; i < array.GetSize(); ++i) dumpOne(array[i]);
  dc.Unindent();
}
}  // namespace

// ---------------------------------------------------------------------------
// Record lines

void DumpVertex(CMEDumpContext& dc, const ME_VERTEX& v) {
  CMEDumpLine line("ME_VERTEX: ");
  line.Tag("ID:", v.ID).Tag("POS:", v.POS, 3).Tag("MID:", v.MID).Tag("JIT:", v.JIT, 2).Tag("WEI:", v.WEI, 2);
  if (v.Lock == 1) line.Text("Lock ");
  if (v.Select == 1) line.Text("Select ");
  if (v.IsSelect == 1) line.Text("IsSelect ");
  line.Tag("PW:", v.PW, 3).Tag("NORW:", v.NORW, 3).Tag("V2D:", v.V2D, 2).Tag("MVI:", v.MVI).Tag("MII:", v.MII);
  line.WriteLine(dc);
}

void DumpFace(CMEDumpContext& dc, const ME_FACE& f) {
  CMEDumpLine line("ME_FACE: ");
  line.Tag("ID:", f.ID).Tag("VER:", f.m_byVertex).Tag("MAT:", f.MAT).Tag("UVR:", f.UVR, 4).Tag("UTX:", f.UTX, 4);
  if (f.m_byShowNormal == 1) line.Tag("NOR:", f.NOR, 3);
  line.WriteLine(dc);
}

void DumpTexUV(CMEDumpContext& dc, const ME_TEXUV& uv) {
  CMEDumpLine("ME_TEXUV: ").Tag("ID:", uv.ID).Tag("UV:", uv.UV, 2).WriteLine(dc);
}

void DumpMaterial(CMEDumpContext& dc, const ME_MATERIAL& m) {
  CMEDumpLine line("ME_MATERIAL: ");
  line.Tag("MID:", m.MID).TagText("MNM:", FieldText(m.MNM).GetPtr());
  if (m.m_byTexture == 1) line.TagText("TNM:", FieldText(m.TNM).GetPtr());
  line.Tag("DEF:", m.DEF, 4).Tag("SPE:", m.SPE, 4).Tag("EMI:", m.EMI, 4).Tag("AMB:", m.AMB, 4);
  line.TagFloat("POW:", m.POW).WriteLine(dc);
}

void DumpVertexId(CMEDumpContext& dc, const ME_VERTEXID& id) {
  CMEDumpLine("ME_VERTEXID: ").Tag("MID:", id.MID).Tag("VID:", id.VID).WriteLine(dc);
}

// ---------------------------------------------------------------------------
// CMEMaterial

CMEMaterial::CMEMaterial() : m_pTextureImage(nullptr), m_pDXTexture(nullptr) {
  std::memset(&m_mtMaterial, 0, sizeof(m_mtMaterial));
}

CMEMaterial::~CMEMaterial() {
  delete m_pDXTexture;
  delete m_pTextureImage;
}

void CMEMaterial::SetTextureImage(CObjectBase* pImage) {
  if (pImage == m_pTextureImage) return;
  delete m_pTextureImage;
  m_pTextureImage = pImage;
}

void CMEMaterial::SetDXTexture(CObjectBase* pTexture) {
  if (pTexture == m_pDXTexture) return;
  delete m_pDXTexture;
  m_pDXTexture = pTexture;
}

void CMEMaterial::Dump(CMEDumpContext& dc) const { DumpMaterial(dc, m_mtMaterial); }

void CMEMaterialArray::Dump(CMEDumpContext& dc) const {
  DumpListHeader(dc, "CMEMaterialArray", m_iCount);
  dc.Indent();
  for (int i = 0; i < m_iCount; ++i) {
    if (m_pData[i] != nullptr) m_pData[i]->Dump(dc);
  }
  dc.Unindent();
}

void CMEFaceArray::Dump(CMEDumpContext& dc) const {
  DumpArray(dc, "CMEFaceArray", *this, [&](const ME_FACE& f) { DumpFace(dc, f); });
}

void CMETexUVArray::Dump(CMEDumpContext& dc) const {
  DumpArray(dc, "CMETexUVArray", *this, [&](const ME_TEXUV& uv) { DumpTexUV(dc, uv); });
}

// ---------------------------------------------------------------------------
// CMEVertexArray

ME_VERTEX* CMEVertexArray::FindVertex(int id) {
  if (IsVertexIndex(id, m_iCount) && m_pData[id].ID == id) return &m_pData[id];
  for (int i = 0; i < m_iCount; ++i) {
    if (m_pData[i].ID == id) return &m_pData[i];
  }
  return nullptr;
}

void CMEVertexArray::ReplaceJointId(int newId, int oldId) {
  for (int i = 0; i < m_iCount; ++i) {
    ME_VERTEX& v = m_pData[i];
    if (v.JIT[0] == oldId) v.JIT[0] = newId;
    if (v.JIT[1] == oldId) v.JIT[1] = newId;
  }
}

void CMEVertexArray::Dump(CMEDumpContext& dc) const {
  DumpArray(dc, "CMEVertexArray", *this, [&](const ME_VERTEX& v) { DumpVertex(dc, v); });
}

// ---------------------------------------------------------------------------
// CMEVertexIdList, CMEVertexList

void CMEVertexIdList::GetArray(CArrayBuffer<ME_VERTEXID>& array) const { CopyToArray(array, 1); }

void CMEVertexIdList::RemoveMeshEntries(int meshId) {
  POSITION pos = GetHeadPosition();
  while (pos != nullptr) {
    if (GetAt(pos).MID == meshId) {
      RemoveNodes(pos, 1);  // pos moves on to the following entry
    } else {
      pos = NextPosition(*this, pos);
    }
  }
}

void CMEVertexIdList::Dump(CMEDumpContext& dc) const {
  DumpListHeader(dc, "CMEVertexIdList", m_iCount);
  dc.Indent();
  ForEachElement(const_cast<CMEVertexIdList&>(*this), [&](const ME_VERTEXID& id) { DumpVertexId(dc, id); });
  dc.Unindent();
}

void CMEVertexList::GetMeshVertices(CMEVertexArray& array, int meshId) const {
  if (m_iCount == 0) return;
  int iCount = 0;
  ForEachElement(const_cast<CMEVertexList&>(*this), [&](const ME_VERTEX& v) { iCount += v.MID == meshId; });
  array.SetSize(iCount);
  int i = 0;
  ForEachElement(const_cast<CMEVertexList&>(*this), [&](const ME_VERTEX& v) {
    if (v.MID == meshId) array.SetAt(i++, &v);
  });
}

void CMEVertexList::Dump(CMEDumpContext& dc) const {
  DumpListHeader(dc, "CMEVertexList", m_iCount);
  dc.Indent();
  ForEachElement(const_cast<CMEVertexList&>(*this), [&](const ME_VERTEX& v) { DumpVertex(dc, v); });
  dc.Unindent();
}

// ---------------------------------------------------------------------------
// CMEMesh

namespace {
std::atomic<ME_MESH_DESTROYED_FUNC> g_pfnMeshDestroyed{nullptr};
}  // namespace

void SetMeshDestroyedListener(ME_MESH_DESTROYED_FUNC pfnListener) { g_pfnMeshDestroyed = pfnListener; }

CMEMesh::CMEMesh()
    : m_txMeshName(""), m_iVisible(1), m_iMeshId(0), m_pMaterials(new CMEMaterialArray), m_txFileName("") {
  CVector3::Set(m_vBoxMin, 0.0f, 0.0f, 0.0f);
  CVector3::Set(m_vBoxMax, 0.0f, 0.0f, 0.0f);
}

CMEMesh::~CMEMesh() {
  if (const ME_MESH_DESTROYED_FUNC pfnListener = g_pfnMeshDestroyed) pfnListener(this);
  delete m_pMaterials;
}

void CMEMesh::SetMeshId(int id) {
  m_iMeshId = id;
  for (int i = 0; i < m_aVertices.GetSize(); ++i) m_aVertices[i].MID = id;
}

void CMEMesh::ResetPose() {
  ME_VERTEX* pVertices = m_aVertices.GetData();
  RunModelParts(m_aVertices.GetSize(), kModelPartGrain, [&](int begin, int end) {
    for (int i = begin; i < end; ++i) std::memcpy(pVertices[i].PW, pVertices[i].POS, sizeof(float) * 3);
  });
  CalcNormals();
  CalcBoundingBox();
}

namespace {

// A face lends its normal to its corners when it has three corners or more
// and its first three name vertices of the mesh (a damaged file may leave
// others).
bool FaceHasNormal(const ME_FACE& face, int iVertices) {
  return face.m_byVertex > 2 && IsVertexIndex(face.UVR[0], iVertices) && IsVertexIndex(face.UVR[1], iVertices) &&
         IsVertexIndex(face.UVR[2], iVertices);
}

}  // namespace

namespace {

// Faces are worked in chunks; each chunk notes the lowest and highest corner
// its faces lend their normal to, so that the vertex sums visit only the
// chunks that can reach the vertices at hand.
constexpr int kFaceChunk = 1024;
// Vertices summed together: a block's records stay in the processor's cache
// while they are cleared, summed and made units (a part of a large mesh does
// not: tens of megabytes a pass).
constexpr int kVertexBlock = 4096;

struct CornerReach {
  int lowest;
  int highest;
  bool Touches(int begin, int end) const { return lowest < end && highest >= begin; }
};

}  // namespace

void CMEMesh::CalcNormals() {
  const int iVertices = m_aVertices.GetSize();
  const int iFaces = m_aFaces.GetSize();
  ME_VERTEX* pVertices = m_aVertices.GetData();
  ME_FACE* pFaces = m_aFaces.GetData();
  const int iChunks = (iFaces + kFaceChunk - 1) / kFaceChunk;
  std::vector<CornerReach> reach(static_cast<size_t>(iChunks));
  // Each face's normal on its own, and each chunk's reach.
  RunModelParts(iChunks, std::max(1, kModelPartGrain / kFaceChunk), [&](int firstChunk, int endChunk) {
    for (int c = firstChunk; c < endChunk; ++c) {
      CornerReach r{INT_MAX, INT_MIN};
      const int last = std::min(iFaces, (c + 1) * kFaceChunk);
      for (int f = c * kFaceChunk; f < last; ++f) {
        ME_FACE& face = pFaces[f];
        if (!FaceHasNormal(face, iVertices)) continue;
        const CVector3 p0 = VertexPoint(pVertices[face.UVR[0]].PW);
        const CVector3 p1 = VertexPoint(pVertices[face.UVR[1]].PW);
        const CVector3 p2 = VertexPoint(pVertices[face.UVR[2]].PW);
        CVector3 e1, e2, cross, normal;
        CVector3::Subtract(e1, p1, p0);
        CVector3::Subtract(e2, p2, p0);
        CVector3::Cross(cross, e1, e2);
        CVector3::Normalize(normal, cross);
        face.NOR[0] = normal.x;
        face.NOR[1] = normal.y;
        face.NOR[2] = normal.z;
        const int iCorners = std::min<int>(face.m_byVertex, 4);
        for (int k = 0; k < iCorners; ++k) {
          r.lowest = std::min(r.lowest, face.UVR[k]);
          r.highest = std::max(r.highest, face.UVR[k]);
        }
      }
      reach[static_cast<size_t>(c)] = r;
    }
  });
  // Sums the normals of the faces around the vertices [begin, end) in face
  // order, skipping the chunks that cannot reach them, so every sum is added
  // up as one pass over the faces adds it, then makes them unit vectors.
  auto sumNormals = [&](int begin, int end) {
    for (int i = begin; i < end; ++i) std::memset(pVertices[i].NORW, 0, sizeof(pVertices[i].NORW));
    for (int c = 0; c < iChunks; ++c) {
      if (!reach[static_cast<size_t>(c)].Touches(begin, end)) continue;
      const int last = std::min(iFaces, (c + 1) * kFaceChunk);
      for (int f = c * kFaceChunk; f < last; ++f) {
        const ME_FACE& face = pFaces[f];
        if (!FaceHasNormal(face, iVertices)) continue;
        const int iCorners = std::min<int>(face.m_byVertex, 4);
        for (int k = 0; k < iCorners; ++k) {
          const int corner = face.UVR[k];
          if (corner < begin || corner >= end) continue;
          float* pSum = pVertices[corner].NORW;
          pSum[0] = pSum[0] + face.NOR[0];
          pSum[1] = pSum[1] + face.NOR[1];
          pSum[2] = pSum[2] + face.NOR[2];
        }
      }
    }
    for (int i = begin; i < end; ++i) {
      CVector3 unit;
      CVector3::Normalize(unit, VertexPoint(pVertices[i].NORW));
      pVertices[i].NORW[0] = unit.x;
      pVertices[i].NORW[1] = unit.y;
      pVertices[i].NORW[2] = unit.z;
    }
  };
  // Faces visited when the vertices [begin, end) are summed at once.
  auto facesReaching = [&](int begin, int end) {
    long long faces = 0;
    for (int c = 0; c < iChunks; ++c)
      if (reach[static_cast<size_t>(c)].Touches(begin, end)) faces += std::min(iFaces - c * kFaceChunk, kFaceChunk);
    return faces;
  };
  RunModelParts(iVertices, kModelPartGrain, [&](int begin, int end) {
    // In blocks when the faces reach few blocks each (an imported mesh's
    // faces name their corners in order); in one go when the blocks would
    // visit the faces many times over (corners spread over the mesh).
    long long blocked = 0;
    for (int b = begin; b < end; b += kVertexBlock) blocked += facesReaching(b, std::min(end, b + kVertexBlock));
    if (blocked > 3 * facesReaching(begin, end)) {
      sumNormals(begin, end);
      return;
    }
    for (int b = begin; b < end; b += kVertexBlock) sumNormals(b, std::min(end, b + kVertexBlock));
  });
}

void CMEMesh::CalcBoundingBox() {
  const int iVertices = m_aVertices.GetSize();
  if (iVertices == 0) {
    CVector3::Set(m_vBoxMin, 0.0f, 0.0f, 0.0f);
    CVector3::Set(m_vBoxMax, 0.0f, 0.0f, 0.0f);
    return;
  }
  const ME_VERTEX* pVertices = m_aVertices.GetData();
  // Each part starts from the first vertex, as the whole pass does, and the
  // parts are joined in order with the same rule: the first of equal values
  // is kept and a NaN after the first vertex changes nothing, as in one pass.
  struct Box {
    int begin;
    CVector3 min, max;
  };
  Box boxes[kModelWorkerCount];
  std::atomic<int> done{0};
  const CVector3 first = VertexPoint(pVertices[0].POS);
  RunModelParts(iVertices, kModelPartGrain, [&](int begin, int end) {
    Box box{begin, first, first};
    for (int i = begin; i < end; ++i) {
      const CVector3 p = VertexPoint(pVertices[i].POS);
      box.min.x = std::min(box.min.x, p.x);
      box.min.y = std::min(box.min.y, p.y);
      box.min.z = std::min(box.min.z, p.z);
      box.max.x = std::max(box.max.x, p.x);
      box.max.y = std::max(box.max.y, p.y);
      box.max.z = std::max(box.max.z, p.z);
    }
    boxes[done.fetch_add(1, std::memory_order_relaxed)] = box;
  });
  // At most one part a worker: put in order by hand, where std::sort's
  // unrolled insertion made the compiler fear a read past the array.
  const int parts = std::clamp(done.load(std::memory_order_relaxed), 0, kModelWorkerCount);
  for (int i = 1; i < parts; ++i) {
    for (int k = i; k > 0 && boxes[k].begin < boxes[k - 1].begin; --k) std::swap(boxes[k], boxes[k - 1]);
  }
  m_vBoxMin = first;
  m_vBoxMax = first;
  for (int i = 0; i < parts; ++i) {
    const Box& box = boxes[i];
    m_vBoxMin.x = std::min(m_vBoxMin.x, box.min.x);
    m_vBoxMin.y = std::min(m_vBoxMin.y, box.min.y);
    m_vBoxMin.z = std::min(m_vBoxMin.z, box.min.z);
    m_vBoxMax.x = std::max(m_vBoxMax.x, box.max.x);
    m_vBoxMax.y = std::max(m_vBoxMax.y, box.max.y);
    m_vBoxMax.z = std::max(m_vBoxMax.z, box.max.z);
  }
}

void CMEMesh::LinkSamePositionVertices() {
  // One pass in array order with a hash table of exact positions gives what
  // comparing every pair gives: each unlinked vertex points to the earliest
  // unlinked vertex at its exact position.
  const int iCount = m_aVertices.GetSize();
  // A slot names its target vertex and keeps the position's hash; the
  // position itself and the target's ID are read from the target, whose
  // POS and ID the pass does not change. 8 bytes a slot rather than the
  // key's 20 keeps the table of a large mesh in fewer pages and cache lines.
  struct Slot {
    int iTarget;  // the vertex the position links to; -1: empty
    uint32_t hash;
  };
  // The table is kept from one mesh to the next (the import links mesh after
  // mesh): a new one would take fresh pages each time, and on a virtual
  // machine the first touch of a page costs more than the linking itself.
  // A table larger than a few megabytes is not kept; one of 2 MB or more
  // takes its pages in large units (LargeBlock.h), as the records do.
  constexpr size_t kKeptBytes = size_t{8} << 20;
  using SlotTable = std::vector<Slot, CLargeBlockAllocator<Slot>>;
  thread_local SlotTable kept;
  SlotTable table;
  table.swap(kept);
  // Meshes whose corners each hold a vertex have about four vertices per
  // position: the table starts sized for that, at most two thirds full, and
  // doubles when it fills past that, so that the table of such a mesh is a
  // quarter of one sized for every vertex (fewer fresh pages, and a table
  // that stays in the processor's caches longer).
  size_t size = 16;
  while (size * 2 < static_cast<size_t>(iCount) / 4 * 3) size *= 2;
  table.assign(size, Slot{-1, 0});
  size_t mask = size - 1;
  size_t used = 0;
  auto grow = [&] {
    SlotTable larger(table.size() * 2, Slot{-1, 0});
    const size_t largerMask = larger.size() - 1;
    for (const Slot& s : table) {
      if (s.iTarget < 0) continue;
      size_t slot = s.hash & largerMask;
      while (larger[slot].iTarget >= 0) slot = (slot + 1) & largerMask;
      larger[slot] = s;
    }
    table.swap(larger);
    mask = largerMask;
  };
  // The position's key and hash; false for a vertex that takes no part
  // (already linked, or NaN, which equals nothing).
  auto keyOf = [&](const ME_VERTEX& v, CMEPositionKey& key, uint32_t& hash) {
    if (v.MVI != -1 || !MakeExactPositionKey(key, v.POS)) return false;
    const uint64_t h = (static_cast<uint64_t>(key.bits[0]) * 0x9E3779B97F4A7C15ull) ^
                       (static_cast<uint64_t>(key.bits[1]) * 0xC2B2AE3D27D4EB4Full) ^
                       (static_cast<uint64_t>(key.bits[2]) * 0x165667B19E3779F9ull);
    hash = static_cast<uint32_t>(h ^ (h >> 29));
    return true;
  };
  // The slots of a large mesh lie far apart in memory: the slot of a vertex
  // some places ahead is fetched while this one is looked up, so that the
  // waits for memory overlap instead of adding up.
  constexpr int kAhead = 8;
  for (int i = 0; i < iCount; ++i) {
    CMEPositionKey key;
    uint32_t hash;
    if (i + kAhead < iCount && keyOf(m_aVertices[i + kAhead], key, hash)) __builtin_prefetch(&table[hash & mask]);
    ME_VERTEX& v = m_aVertices[i];
    if (!keyOf(v, key, hash)) continue;
    size_t slot = hash & mask;
    for (;; slot = (slot + 1) & mask) {
      const Slot& s = table[slot];
      if (s.iTarget < 0) break;
      CMEPositionKey held;
      if (s.hash == hash && MakeExactPositionKey(held, m_aVertices[s.iTarget].POS) && held == key) break;
    }
    if (table[slot].iTarget < 0) {
      table[slot] = Slot{i, hash};
      if (++used * 3 > table.size() * 2) grow();
      continue;
    }
    v.MVI = m_aVertices[table[slot].iTarget].ID;
    // A target whose ID is -1 leaves v unlinked, so v becomes the target of
    // the vertices after it, as in the pairwise rule.
    if (v.MVI == -1) table[slot].iTarget = i;
  }
  if (table.capacity() * sizeof(Slot) <= kKeptBytes) kept.swap(table);
}

void CMEMesh::ReplaceJointId(int newId, int oldId) { m_aVertices.ReplaceJointId(newId, oldId); }

void CMEMesh::Dump(CMEDumpContext& dc) const {
  DumpText(dc, "CMEMesh");
  dc.Indent();
  const float fBox[6] = {m_vBoxMin.x, m_vBoxMin.y, m_vBoxMin.z, m_vBoxMax.x, m_vBoxMax.y, m_vBoxMax.z};
  CMEDumpLine()
      .TagText("MeshName:", m_txMeshName.GetPtr())
      .Text(m_iVisible ? "Visible:TRUE " : "Visible:FALSE ")
      .Tag("MeshId:", m_iMeshId)
      .TagText("FileName:", m_txFileName.GetPtr())
      .Tag("Box:", fBox, 6)
      .Write(dc);
  DumpText(dc, "");
  m_aFaces.Dump(dc);
  m_aVertices.Dump(dc);
  m_pMaterials->Dump(dc);
  m_aTexUVs.Dump(dc);
  dc.Unindent();
}

// ---------------------------------------------------------------------------
// CMEMeshList

CMEMeshList::~CMEMeshList() { RemoveAll(); }

void CMEMeshList::RemoveNodes(POSITION& pos, int n) {
  m_iIdsCount = -1;
  POSITION walk = pos;
  for (int i = 0; i < n && walk != nullptr; ++i) {
    delete GetAt(walk);
    GetAt(walk) = nullptr;
    walk = NextPosition(*this, walk);
  }
  CQZList<CMEMesh*>::RemoveNodes(pos, n);
}

CMEMesh* CMEMeshList::GetMesh(int meshId) const {
  POSITION pos = FindPosition(*this, [&](const CMEMesh* p) { return p->m_iMeshId == meshId; });
  return pos != nullptr ? GetAt(pos) : nullptr;
}

int CMEMeshList::DeleteMesh(int meshId) {
  POSITION pos = FindPosition(*this, [&](const CMEMesh* p) { return p->m_iMeshId == meshId; });
  if (pos == nullptr) return 0;
  RemoveNodes(pos, 1);
  return 1;
}

CMEMesh* CMEMeshList::RemoveMesh(int meshId) {
  POSITION pos = FindPosition(*this, [&](const CMEMesh* p) { return p->m_iMeshId == meshId; });
  if (pos == nullptr) return nullptr;
  CMEMesh* pMesh = GetAt(pos);
  GetAt(pos) = nullptr;  // the caller owns it now: removal must not delete it
  RemoveNodes(pos, 1);
  return pMesh;
}

int CMEMeshList::GetNewMeshId() const {
  // The nodes added since the last call must be the last ones, right after
  // the last node read then; otherwise the whole list is read again.
  const int iAdded = m_iIdsCount >= 0 ? m_iCount - m_iIdsCount : -1;
  const NODE* pNode = m_Tail.pPrev;
  for (int i = 0; i < iAdded; ++i) pNode = pNode->pPrev;
  const NODE* pExpected = m_iIdsCount > 0 ? m_pIdsLast : &m_Head;
  if (iAdded < 0 || pNode != pExpected) {
    m_newIds.Clear();
    pNode = &m_Head;
  }
  for (pNode = pNode->pNext; pNode != &m_Tail; pNode = pNode->pNext) {
    if (pNode->data != nullptr) m_newIds.Add(pNode->data->m_iMeshId);
  }
  m_iIdsCount = m_iCount;
  m_pIdsLast = m_Tail.pPrev;
  return m_newIds.Smallest();
}

int CMEMeshList::GetSelectedVertices(CMEVertexIdList& out, int visibleOnly) const {
  if (m_iCount == 0) return 0;
  ForEachElement(const_cast<CMEMeshList&>(*this), [&](const CMEMesh* pMesh) {
    if (visibleOnly == 1 && pMesh->m_iVisible == 0) return;
    for (int i = 0; i < pMesh->m_aVertices.GetSize(); ++i) {
      const ME_VERTEX& v = pMesh->m_aVertices[i];
      if (v.Select) out.AddTail(ME_VERTEXID{pMesh->m_iMeshId, v.ID});
    }
  });
  return out.GetSize();
}

void CMEMeshList::MakeIdTable(CMEMeshArray& table) const {
  if (m_iCount == 0) return;
  int iMaxId = -1;
  ForEachElement(const_cast<CMEMeshList&>(*this), [&](const CMEMesh* p) { iMaxId = std::max(iMaxId, p->m_iMeshId); });
  if (iMaxId < 0) return;
  table.SetSize(iMaxId + 1);
  // A negative id has no slot; GetMesh still finds nothing for it.
  ForEachElement(const_cast<CMEMeshList&>(*this), [&](CMEMesh* p) {
    if (p->m_iMeshId >= 0) table.SetAt(p->m_iMeshId, p);
  });
}

void CMEMeshList::ReplaceJointId(int newId, int oldId) {
  ForEachElement(*this, [&](CMEMesh* p) { p->ReplaceJointId(newId, oldId); });
}

void CMEMeshList::Dump(CMEDumpContext& dc) const {
  DumpListHeader(dc, "CMEMeshList", m_iCount);
  dc.Indent();
  ForEachElement(const_cast<CMEMeshList&>(*this), [&](const CMEMesh* p) { p->Dump(dc); });
  dc.Unindent();
}

// ---------------------------------------------------------------------------
// CMEMeshArray

CMEMesh* CMEMeshArray::GetMesh(int meshId) const {
  if (IsVertexIndex(meshId, m_iCount) && m_pData[meshId] != nullptr && m_pData[meshId]->m_iMeshId == meshId) {
    return m_pData[meshId];
  }
  for (int i = 0; i < m_iCount; ++i) {
    if (m_pData[i] != nullptr && m_pData[i]->m_iMeshId == meshId) return m_pData[i];
  }
  return nullptr;
}
