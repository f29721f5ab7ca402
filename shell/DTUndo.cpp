/*
 * Keeps a single undo step for a document. A Stock method fills the stores for one kind of edit,
 * with copies, ids or a removed mesh, and records that kind in m_dwLastUpdateType; Undo switches
 * on the kind, finds the targets in the document again by id, puts the data back, then empties
 * everything and notifies the hub. Vertex data goes through CDTVertexStore, which is either filled
 * whole before an edit and thinned by KeepChanged after it, or filled field by field; Restore
 * handles both forms. Undo takes no snapshot of its own, so there is no redo.
 */
#include "DTUndo.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "ComMode.h"
#include "DumpContext.h"
#include "ListWalk.h"
#include "MeshContainer.h"
#include "RunState.h"
#include "ShellDump.h"
#include "VeskDoc.h"

CDTUndo::CDTUndo()
    : m_bMEV_Visible(0),
      m_i_KF_JointId(0),
      m_i_KF_MotionId(0),
      m_i_KF_KeyFrameId(0),
      m_i_KA_JointId(0),
      m_i_KA_MotionId(0),
      m_i_KA_KeyFrameId(0),
      m_i_JA_JointId(0),
      m_i_MA_MotionId(0),
      m_i_MO_JointId(0),
      m_dwLastUpdateType(UTYPE_NONE) {
  AddRunState("CDTUndo::CDTUndo");
  // Plain structs have no constructor to clear them; zeroed, they can be dumped before a first
  // snapshot has filled them.
  std::memset(&m_dtKF_KeyFrame, 0, sizeof(m_dtKF_KeyFrame));
  std::memset(&m_dtMFD_MotionFrameData, 0, sizeof(m_dtMFD_MotionFrameData));
}

CDTUndo::~CDTUndo() {
  AddRunState("CDTUndo::~CDTUndo");
  CleanUp();
}

// --- snapshots -----------------------------------------------------------------

void CDTUndo::StockKeyFrame(int jointId, int motionId, int keyFrameId, CVeskDoc* doc) {
  AddRunState("CDTUndo::StockKeyFrame");
  // A snapshot of something that does not exist would restore the store's
  // leftovers over whatever carries the same ids at undo time; the gesture
  // changes nothing then, so the earlier snapshot stays the one to undo.
  ME_KEYFRAME* key = doc->GetJointContainer()->GetKeyFrame(jointId, motionId, keyFrameId);
  if (!key) return;
  // The clean-up comes after the lookup has succeeded, because it destroys the earlier snapshot
  // that a failed lookup has to leave intact.
  CleanUp();
  m_i_KF_JointId = jointId;
  m_i_KF_MotionId = motionId;
  m_i_KF_KeyFrameId = keyFrameId;
  CopyKeyFrame(m_dtKF_KeyFrame, *key, -1, -1);
  m_dwLastUpdateType = UTYPE_KF;
}

// Kinds 2 and 4 keep only ids and leave the stores of an earlier snapshot to
// the next clean-up.
void CDTUndo::StockKeyFrameAdd(int jointId, int motionId, int keyFrameId, CVeskDoc* doc) {
  (void)doc;
  AddRunState("CDTUndo::StockKeyFrameAdd");
  m_i_KA_JointId = jointId;
  m_i_KA_MotionId = motionId;
  m_i_KA_KeyFrameId = keyFrameId;
  // Undo and KeepChangedVertices choose their store by this kind alone, so data left over from an
  // earlier snapshot is held but not restored.
  m_dwLastUpdateType = UTYPE_KA;
}

void CDTUndo::StockJointData(int jointId, CVeskDoc* doc) {
  AddRunState("CDTUndo::StockJointData");
  CMEJoint* joint = doc->GetJointContainer()->GetJoint(jointId);
  if (!joint) return;
  CleanUp();
  // The copy carries the joint's id, which JD_Undo reads back from it; that is why this kind has
  // no id field of its own.
  m_JD_Joint.Copy(*joint);
  m_dwLastUpdateType = UTYPE_JD;
}

void CDTUndo::StockJointAdd(int jointId, CVeskDoc* doc) {
  (void)doc;
  AddRunState("CDTUndo::StockJointAdd");
  m_i_JA_JointId = jointId;
  m_dwLastUpdateType = UTYPE_JA;
}

void CDTUndo::StockJointStructes(CVeskDoc* doc) {
  AddRunState("CDTUndo::StockJointStructes");
  CleanUp();
  // Copies the whole container, so the undo can bring back joints that the gesture removes as well
  // as those it alters.
  m_JST_JointCont.Copy(*doc->GetJointContainer());
  m_dwLastUpdateType = UTYPE_JST;
}

void CDTUndo::StockMotionFrameData(int motionId, CVeskDoc* doc) {
  AddRunState("CDTUndo::StockMotionFrameData");
  ME_MOTIONFRAMEDATA* data = doc->GetJointContainer()->GetMotionData(motionId);
  if (!data) return;
  CleanUp();
  m_dtMFD_MotionFrameData = *data;
  m_dwLastUpdateType = UTYPE_MFD;
}

void CDTUndo::StockMotionFrame(int jointId, int motionId, CVeskDoc* doc) {
  AddRunState("CDTUndo::StockMotionFrame");
  CMEMotionFrame* frame = doc->GetJointContainer()->GetMotionFrame(jointId, motionId);
  if (!frame) return;
  CleanUp();
  // The joint id is kept separately because the frame copy supplies only the motion id; MO_Undo
  // needs both to find the frame again.
  m_i_MO_JointId = jointId;
  m_MO_MotionFrame.Copy(*frame);
  m_dwLastUpdateType = UTYPE_MO;
}

void CDTUndo::StockMotionFrameAdd(int motionId, CVeskDoc* doc) {
  (void)doc;
  AddRunState("CDTUndo::StockMotionFrameAdd");
  CleanUp();
  m_i_MA_MotionId = motionId;
  m_dwLastUpdateType = UTYPE_MA;
}

void CDTUndo::StockMeshVertex(int visibleOnly, CVeskDoc* doc) {
  AddRunState("CDTUndo::StockMeshVertex");
  CleanUp();
  m_MEV_LISTVertex.Store(doc, visibleOnly, m_MEV_LISTMeshId);
  // Kept for the dump. The undo goes by the mesh ids collected above, so changing a mesh's
  // visibility in between does not alter what is restored.
  m_bMEV_Visible = visibleOnly;
  m_dwLastUpdateType = UTYPE_MEV;
}

void CDTUndo::StockMeshVertexFields(CVeskDoc* doc) {
  (void)doc;
  AddRunState("CDTUndo::StockMeshVertexFields");
  // Starts an empty vertex snapshot. The caller then names each mesh with StockVertexFieldsOfMesh
  // and passes its vertices before changing them; if none follow, an undo restores no vertex but
  // still refreshes the meshes.
  CleanUp();
  m_bMEV_Visible = 0;
  m_dwLastUpdateType = UTYPE_MEV;
}

void CDTUndo::StockVertexFieldsOfMesh(const CMEMesh& mesh, int locks, int bindings) {
  // The id list and the store have to grow together: Restore walks the ids and looks up the first
  // part with each id. A mesh started twice would have its second part's fields ignored.
  m_MEV_LISTMeshId.AddTail(static_cast<DWORD>(mesh.GetMeshId()));
  m_MEV_LISTVertex.StartMesh(mesh, locks, bindings);
}

void CDTUndo::StockMeshAddWork(const CQZListDWORD& meshIds, CVeskDoc* doc) {
  (void)doc;
  AddRunState("CDTUndo::StockMeshAddWork");
  // This empties m_MSA_LISTMeshId before the ids are copied, so the caller must not pass that very
  // list as meshIds.
  CleanUp();
  ForEachElement(meshIds, [&](const DWORD& id) { m_MSA_LISTMeshId.AddTail(id); });
  m_dwLastUpdateType = UTYPE_MSA;
}

void CDTUndo::StockMeshDeleteWork(CMEMesh* mesh, CVeskDoc* doc) {
  (void)doc;
  AddRunState("CDTUndo::StockMeshDeleteWork");
  CleanUp();
  // Takes over the mesh itself, not a copy. It belongs to this list until MSD_Undo hands it back
  // or a clean-up deletes it, so the document must no longer hold it. With a null mesh the kind is
  // still set and the undo adds nothing.
  if (mesh) m_MSD_LISTMesh.AddTail(mesh);
  m_dwLastUpdateType = UTYPE_MSD;
}

// Every mesh's vertices are kept, hidden ones too: the gestures that take
// this snapshot (deleting motions or joints, replacing the skeleton) rebind
// vertices of every mesh.
void CDTUndo::StockDeleteWork(CVeskDoc* doc) {
  AddRunState("CDTUndo::StockDeleteWork");
  CleanUp();
  // Skeleton and vertices are saved as a pair, since vertex bindings refer to joints; restoring
  // one without the other could leave bindings to joints that are not there.
  m_DEL_JointCont.Copy(*doc->GetJointContainer());
  m_DEL_LISTVertex.Store(doc, 0, m_DEL_LISTMeshId);
  m_dwLastUpdateType = UTYPE_DEL;
}

void CDTUndo::KeepChangedVertices(CVeskDoc* doc) {
  AddRunState("CDTUndo::KeepChangedVertices");
  // Both stores ignore parts already thinned, so repeated calls after the same snapshot do no harm
  // to it.
  if (m_dwLastUpdateType == UTYPE_MEV) m_MEV_LISTVertex.KeepChanged(doc);
  if (m_dwLastUpdateType == UTYPE_DEL) m_DEL_LISTVertex.KeepChanged(doc);
}

// --- vertex store ----------------------------------------------------------------

void CDTVertexStore::Store(CVeskDoc* doc, int visibleOnly, CQZListDWORD& meshIds) {
  ForEachElement(doc->GetMeshContainer()->GetMeshList(), [&](CMEMesh* mesh) {
    // Only the exact value 1 filters out hidden meshes; any other value stores them all.
    if (visibleOnly == 1 && !mesh->m_iVisible) return;
    meshIds.AddTail(static_cast<DWORD>(mesh->GetMeshId()));
    // The reference holds only until the next emplace_back, which may move the parts; it is used
    // within this one mesh's turn.
    MeshPart& part = m_parts.emplace_back();
    part.meshId = mesh->GetMeshId();
    part.vertexCount = mesh->m_aVertices.GetSize();
    part.whole.assign(mesh->m_aVertices.GetData(), mesh->m_aVertices.GetData() + part.vertexCount);
  });
}

void CDTVertexStore::StartMesh(const CMEMesh& mesh, int locks, int bindings) {
  MeshPart& part = m_parts.emplace_back();
  part.meshId = mesh.GetMeshId();
  part.vertexCount = mesh.m_aVertices.GetSize();
  // Marks the part as already thinned. Its whole block stays empty, so without this flag
  // KeepChanged and Restore would read vertexCount records from an empty vector.
  part.kept = true;
  // Clamped because a negative count cast to size_t becomes enormous and reserve would throw.
  part.locks.reserve(static_cast<size_t>(std::max(locks, 0)));
  part.bindings.reserve(static_cast<size_t>(std::max(bindings, 0)));
}

void CDTVertexStore::KeepLock(int index, const ME_VERTEX& vertex) {
  // Fields belong to the mesh started last; with no mesh started there is nowhere to file them and
  // the call is dropped. The vertex must still hold its old lock, as the value is read here.
  if (m_parts.empty()) return;
  m_parts.back().locks.push_back(LockPatch{index, vertex.Lock});
}

void CDTVertexStore::KeepBinding(int index, const ME_VERTEX& vertex) {
  if (m_parts.empty()) return;
  m_parts.back().bindings.push_back(
      BindingPatch{index, {vertex.JIT[0], vertex.JIT[1]}, {vertex.WEI[0], vertex.WEI[1]}});
}

namespace {
// Whether two records differ in a range of their fields, [from, to).
bool Differ(const ME_VERTEX& a, const ME_VERTEX& b, size_t from, size_t to) {
  // Compares bytes, not numbers: 0.0 and -0.0 count as different, which merely keeps a record
  // more, while identical NaN bits count as equal.
  return std::memcmp(reinterpret_cast<const char*>(&a) + from, reinterpret_cast<const char*>(&b) + from, to - from) != 0;
}

// Everything but the binding, the lock and what is worked out again (the
// posed position and normal, the window position).
bool OtherThanBindingDiffers(const ME_VERTEX& a, const ME_VERTEX& b) {
  // Fields before JIT are covered as one range, but those from Select on are named singly. A new
  // field there that an edit can change has to be added to this list, or KeepChanged will drop its
  // old value.
  return Differ(a, b, 0, offsetof(ME_VERTEX, JIT)) || a.Select != b.Select || a.IsSelect != b.IsSelect ||
         a.MVI != b.MVI || a.MII != b.MII;
}

bool BindingDiffers(const ME_VERTEX& a, const ME_VERTEX& b) {
  // Takes in every byte from JIT up to Select. A field added in that range is noticed here but
  // also needs a place in Patch, since only JIT, WEI and Lock are written back from one.
  return Differ(a, b, offsetof(ME_VERTEX, JIT), offsetof(ME_VERTEX, Select));
}
}  // namespace

void CDTVertexStore::KeepChanged(CVeskDoc* doc) {
  CMEMeshList& meshes = doc->GetMeshContainer()->GetMeshList();
  for (MeshPart& part : m_parts) {
    // In a thinned part, position k in whole no longer means vertex k, so comparing it again would
    // match the wrong records.
    if (part.kept) continue;
    const CMEMesh* mesh = meshes.GetMesh(part.meshId);
    // Old and new records are paired by index, which means nothing once the count differs. The
    // part stays unthinned, and Restore makes its own check of the mesh.
    if (mesh == nullptr || mesh->m_aVertices.GetSize() != part.vertexCount) continue;
    // Each record is weighed once and its blocks are taken at their final
    // size: grown record by record they would be copied and faulted in
    // again and again on a large character.
    enum : unsigned char { kSame, kPatch, kWhole };
    // First pass marks and counts, second pass copies. With five vertices, where 1 was moved and 3
    // only rebound, the marks are same, whole, same, patch, same; one record and one patch are
    // kept and vertices 0, 2 and 4 are dropped.
    std::vector<unsigned char> change(static_cast<size_t>(part.vertexCount), kSame);
    size_t wholeCount = 0, patchCount = 0;
    for (int i = 0; i < part.vertexCount; ++i) {
      const ME_VERTEX& before = part.whole[static_cast<size_t>(i)];
      const ME_VERTEX& now = mesh->m_aVertices[i];
      // Tested first, because a whole record also contains the binding and lock; a vertex that was
      // both moved and rebound needs no patch besides.
      if (OtherThanBindingDiffers(before, now)) {
        change[static_cast<size_t>(i)] = kWhole;
        ++wholeCount;
      } else if (BindingDiffers(before, now)) {
        change[static_cast<size_t>(i)] = kPatch;
        ++patchCount;
      }
    }
    Records whole;
    std::vector<int> wholeIndex;
    std::vector<Patch> patches;
    whole.reserve(wholeCount);
    wholeIndex.reserve(wholeCount);
    patches.reserve(patchCount);
    for (int i = 0; i < part.vertexCount; ++i) {
      const ME_VERTEX& before = part.whole[static_cast<size_t>(i)];
      if (change[static_cast<size_t>(i)] == kWhole) {
        whole.push_back(before);
        wholeIndex.push_back(i);
      } else if (change[static_cast<size_t>(i)] == kPatch) {
        patches.push_back(Patch{i, {before.JIT[0], before.JIT[1]}, {before.WEI[0], before.WEI[1]}, before.Lock});
      }
    }
    // After the swap the locals hold the old blocks and free them at the end of this turn, so the
    // full copy of one mesh is gone before the next is thinned.
    part.whole.swap(whole);
    part.wholeIndex.swap(wholeIndex);
    part.patches.swap(patches);
    part.kept = true;
  }
}

void CDTVertexStore::Restore(CVeskDoc* doc, const CQZListDWORD& meshIds) const {
  CMEMeshList& meshes = doc->GetMeshContainer()->GetMeshList();
  // A return inside this lambda skips one mesh only; the remaining ids are still restored.
  ForEachElement(meshIds, [&](const DWORD& storedId) {
    const int meshId = static_cast<int>(storedId);
    const MeshPart* part = nullptr;
    for (const MeshPart& p : m_parts) {
      if (p.meshId == meshId) {
        part = &p;
        break;
      }
    }
    // An id without a part counts as 0 vertices: a mesh that has vertices is then reported by the
    // size check below, and an empty one leaves quietly at the null test.
    const int count = part != nullptr ? part->vertexCount : 0;
    CMEMesh* mesh = meshes.GetMesh(meshId);
    if (!CheckErrorParam(mesh != nullptr, "pMesh", meshId, -1, -1)) return;
    CMEVertexArray* dest = &mesh->m_aVertices;
    if (!CheckError(dest != nullptr, "pARYVertexDest", "")) return;
    // The loops below write by stored index without further checks, so this equality is what keeps
    // them inside the array.
    if (!CheckErrorParam(dest->GetSize() == count, "pARYVertexDest->GetSize() == ARYVertex.GetSize()", dest->GetSize(),
                         count, -1))
      return;
    if (part == nullptr) return;
    // Not thinned yet: every record is present and its position is its vertex index.
    if (!part->kept) {
      for (int i = 0; i < count; ++i) (*dest)[i] = part->whole[static_cast<size_t>(i)];
      return;
    }
    // Thinned: wholeIndex[k] gives the vertex that record k belongs to. In the five-vertex case,
    // whole[0] returns to vertex 1 and the patch to vertex 3. No vertex is in both lists, so their
    // order does not matter.
    for (size_t k = 0; k < part->whole.size(); ++k) (*dest)[part->wholeIndex[k]] = part->whole[k];
    for (const Patch& p : part->patches) {
      ME_VERTEX& v = (*dest)[p.index];
      std::memcpy(v.JIT, p.JIT, sizeof(v.JIT));
      std::memcpy(v.WEI, p.WEI, sizeof(v.WEI));
      v.Lock = p.Lock;
    }
    // Filled only for parts begun with StartMesh, whose whole and patches are empty. Lock and
    // binding are separate patches, so restoring one leaves the other field as it is now.
    for (const LockPatch& p : part->locks) (*dest)[p.index].Lock = p.Lock;
    for (const BindingPatch& p : part->bindings) {
      ME_VERTEX& v = (*dest)[p.index];
      std::memcpy(v.JIT, p.JIT, sizeof(v.JIT));
      std::memcpy(v.WEI, p.WEI, sizeof(v.WEI));
    }
  });
}

int CDTVertexStore::GetSize() const {
  size_t n = 0;
  // A vertex with both a lock and a binding patch counts twice, so this is a number of entries
  // rather than of vertices.
  for (const MeshPart& p : m_parts) n += p.whole.size() + p.patches.size() + p.locks.size() + p.bindings.size();
  return static_cast<int>(n);
}

size_t CDTVertexStore::GetBytes() const {
  size_t n = 0;
  // Uses capacity, not size, to count memory reserved but not filled; the MeshPart structs
  // themselves are left out.
  for (const MeshPart& p : m_parts)
    n += p.whole.capacity() * sizeof(ME_VERTEX) + p.wholeIndex.capacity() * sizeof(int) +
         p.patches.capacity() * sizeof(Patch) + p.locks.capacity() * sizeof(LockPatch) +
         p.bindings.capacity() * sizeof(BindingPatch);
  return n;
}

void CDTVertexStore::Dump(CMEDumpContext& dc) const {
  CMEVertexList list;
  for (const MeshPart& p : m_parts) {
    // Lists whole records only; patches, locks and bindings do not appear, so a thinned store
    // dumps fewer entries than GetSize reports.
    for (const ME_VERTEX& v : p.whole) list.AddTail(v);
  }
  list.Dump(dc);
}

// --- undo ------------------------------------------------------------------------

int CDTUndo::Undo(CVeskDoc* doc) {
  AddRunState("CDTUndo::Undo");
  switch (m_dwLastUpdateType) {
    case UTYPE_KF: KF_Undo(doc); break;
    case UTYPE_KA: KA_Undo(doc); break;
    case UTYPE_JD: JD_Undo(doc); break;
    case UTYPE_JA: JA_Undo(doc); break;
    case UTYPE_JST: JST_Undo(doc); break;
    case UTYPE_MFD: MFD_Undo(doc); break;
    case UTYPE_MO: MO_Undo(doc); break;
    case UTYPE_MA: MA_Undo(doc); break;
    case UTYPE_MEV: MEV_Undo(doc); break;
    case UTYPE_MSA: MSA_Undo(doc); break;
    case UTYPE_MSD: MSD_Undo(doc); break;
    case UTYPE_DEL: DEL_Undo(doc); break;
    default:
      // Reached with nothing stocked, too. The problem is reported, but the clean-up and hub
      // update below still run and the result is still 1, so callers should ask IsUndo first.
      CheckErrorParam(0, "UTYPE_:m_dwLastUpdateType", static_cast<int>(m_dwLastUpdateType), -1, -1);
      break;
  }
  // Cleared before the hub is told, so that anything asking IsUndo during the update already gets
  // 0.
  m_dwLastUpdateType = UTYPE_NONE;
  CleanUp();
  CComMode* hub = doc->GetComMode();
  // Has to precede UpdateDocDatas, which would otherwise run without the mark that this edit is an
  // undo.
  hub->SetUpdateStateUndo(1);
  hub->UpdateDocDatas(this, UPDDOC_EDIT);
  return 1;
}

void CDTUndo::Discard() {
  AddRunState("CDTUndo::Discard");
  // Unlike Undo, this leaves the document untouched and sends no update.
  m_dwLastUpdateType = UTYPE_NONE;
  CleanUp();
}

void CDTUndo::KF_Undo(CVeskDoc* doc) {
  AddRunState("CDTUndo::KF_Undo");
  // The key is looked up afresh, as a pointer saved at stock time could have gone stale. If the
  // key no longer exists nothing is copied, but the refresh still runs.
  if (ME_KEYFRAME* key = doc->GetJointContainer()->GetKeyFrame(m_i_KF_JointId, m_i_KF_MotionId, m_i_KF_KeyFrameId))
    CopyKeyFrame(*key, m_dtKF_KeyFrame, -1, -1);
  doc->DoUpdateKeyFrame();
}

void CDTUndo::KA_Undo(CVeskDoc* doc) {
  AddRunState("CDTUndo::KA_Undo");
  if (CMEKeyFrameList* keys = doc->GetJointContainer()->GetKeyFrameList(m_i_KA_JointId, m_i_KA_MotionId))
    keys->DeleteKeyFrame(m_i_KA_KeyFrameId);
  doc->DoUpdateKeyFrame();
}

void CDTUndo::JD_Undo(CVeskDoc* doc) {
  AddRunState("CDTUndo::JD_Undo");
  const int id = m_JD_Joint.GetId();
  if (CMEJoint* joint = doc->GetJointContainer()->GetJoint(id)) joint->Copy(m_JD_Joint);
  doc->DoUpdateJoint(id);
}

void CDTUndo::JA_Undo(CVeskDoc* doc) {
  AddRunState("CDTUndo::JA_Undo");
  // Collects the ids of the joints removed from the container; DoDeleteJoint then needs them to
  // bring the rest of the document in line, hence the order.
  CArrayBuffer<int> deleted;
  doc->GetJointContainer()->DeleteJoint(deleted, m_i_JA_JointId, 1);
  doc->DoDeleteJoint(deleted);
  // The removed joint may have been a neighbour that weights were blended
  // with: they are chosen again from the skeleton that is left.
  doc->DoUpdateJoint(-1);
}

void CDTUndo::JST_Undo(CVeskDoc* doc) {
  AddRunState("CDTUndo::JST_Undo");
  doc->GetJointContainer()->Copy(m_JST_JointCont);
  // No single id is passed, because the whole skeleton has been replaced.
  doc->DoUpdateJoint(-1);
}

void CDTUndo::MFD_Undo(CVeskDoc* doc) {
  AddRunState("CDTUndo::MFD_Undo");
  // The saved struct holds its own ID, which serves as the key for finding the motion.
  if (ME_MOTIONFRAMEDATA* data = doc->GetJointContainer()->GetMotionData(m_dtMFD_MotionFrameData.ID))
    *data = m_dtMFD_MotionFrameData;
  doc->DoUpdateMotion();
}

void CDTUndo::MO_Undo(CVeskDoc* doc) {
  AddRunState("CDTUndo::MO_Undo");
  if (CMEMotionFrame* frame = doc->GetJointContainer()->GetMotionFrame(m_i_MO_JointId, m_MO_MotionFrame.GetId()))
    frame->Copy(m_MO_MotionFrame);
  doc->DoUpdateKeyFrame();
}

void CDTUndo::MA_Undo(CVeskDoc* doc) {
  AddRunState("CDTUndo::MA_Undo");
  doc->GetJointContainer()->DeleteMotion(m_i_MA_MotionId);
  doc->DoUpdateMotion();
}

void CDTUndo::MEV_Undo(CVeskDoc* doc) {
  AddRunState("CDTUndo::MEV_Undo");
  m_MEV_LISTVertex.Restore(doc, m_MEV_LISTMeshId);
  doc->DoUpdateMesh();
}

void CDTUndo::MSA_Undo(CVeskDoc* doc) {
  AddRunState("CDTUndo::MSA_Undo");
  ForEachElement(m_MSA_LISTMeshId, [&](const DWORD& id) { doc->GetMeshContainer()->DeleteMesh(static_cast<int>(id)); });
  doc->DoUpdateMesh();
}

void CDTUndo::MSD_Undo(CVeskDoc* doc) {
  AddRunState("CDTUndo::MSD_Undo");
  CMEMeshContainer* meshes = doc->GetMeshContainer();
  // The store gives each mesh up: the node keeps a null, so emptying the
  // list deletes nothing the document now owns.
  ForEachElement(m_MSD_LISTMesh, [&](CMEMesh*& mesh) {
    if (!mesh) return;
    CMEMesh* restored = mesh;
    mesh = nullptr;
    // The mesh returns under a new id, not its former one, so an id remembered from before the
    // deletion does not find it. The id is set before the mesh joins the container.
    restored->SetMeshId(meshes->GetNewMeshId());
    meshes->AddMesh(restored);
  });
  doc->DoUpdateMesh();
}

void CDTUndo::DEL_Undo(CVeskDoc* doc) {
  AddRunState("CDTUndo::DEL_Undo");
  // Joints and vertices are both put back before the first update call, so no update works with
  // restored bindings on the wrong skeleton or the reverse.
  doc->GetJointContainer()->Copy(m_DEL_JointCont);
  m_DEL_LISTVertex.Restore(doc, m_DEL_LISTMeshId);
  doc->DoUpdateMesh();
  doc->DoUpdateJoint(-1);
  doc->DoUpdateKeyFrame();
  doc->DoUpdateMotion();
}

// --- clean-up ----------------------------------------------------------------------

void CDTUndo::CleanUp() {
  // Empties the stores but leaves m_dwLastUpdateType alone, so each caller sets the kind itself.
  // The KF, KA, JA, MA and MFD steps are empty: their plain values are simply overwritten by the
  // next snapshot.
  KF_CleanUp();
  KA_CleanUp();
  JD_CleanUp();
  MEV_CleanUp();
  DEL_CleanUp();
  JA_CleanUp();
  MA_CleanUp();
  MSA_CleanUp();
  MSD_CleanUp();
  MFD_CleanUp();
  MO_CleanUp();
  JST_CleanUp();
}

void CDTUndo::JD_CleanUp() { m_JD_Joint.Reset(); }
void CDTUndo::JST_CleanUp() { m_JST_JointCont.CleanUp(); }
void CDTUndo::MO_CleanUp() { m_MO_MotionFrame.Reset(); }

void CDTUndo::MEV_CleanUp() {
  // Emptied together with the id list, since an id left without its part would make Restore report
  // a size mismatch.
  m_MEV_LISTVertex.RemoveAll();
  m_MEV_LISTMeshId.RemoveAll();
}

void CDTUndo::MSA_CleanUp() { m_MSA_LISTMeshId.RemoveAll(); }
// A removed mesh that was not undone is finally deleted here; entries that MSD_Undo set to null
// are passed over.
void CDTUndo::MSD_CleanUp() { m_MSD_LISTMesh.RemoveAll(); }

void CDTUndo::DEL_CleanUp() {
  m_DEL_JointCont.CleanUp();
  m_DEL_LISTVertex.RemoveAll();
  m_DEL_LISTMeshId.RemoveAll();
}

// --- dump ------------------------------------------------------------------------------

void CDTUndo::Dump(CMEDumpContext& dc) {
  DumpText(dc, "CDTUndo");
  dc.Indent();
  DumpValue(dc, "m_dwLastUpdateType:", static_cast<int>(m_dwLastUpdateType));
  // Pairs each Indent with its Unindent, so that the nesting stays level whatever a section
  // prints.
  auto section = [&](const char* heading, auto dumpBody) {
    DumpText(dc, heading);
    dc.Indent();
    dumpBody();
    dc.Unindent();
  };
  // Every store is written whatever the current kind is, so after a key or joint addition the data
  // of an earlier snapshot can still show up.
  section("m_DEL_JointCont", [&] { m_DEL_JointCont.Dump(dc); });
  section("m_DEL_LISTVertex", [&] { m_DEL_LISTVertex.Dump(dc); });
  section("m_DEL_LISTMeshId", [&] { DumpDWORDList(dc, m_DEL_LISTMeshId); });
  section("m_MSD_LISTMesh", [&] { m_MSD_LISTMesh.Dump(dc); });
  section("m_MSA_LISTMeshId", [&] { DumpDWORDList(dc, m_MSA_LISTMeshId); });
  section("m_MEV_LISTVertex", [&] { m_MEV_LISTVertex.Dump(dc); });
  section("m_MEV_LISTMeshId", [&] { DumpDWORDList(dc, m_MEV_LISTMeshId); });
  DumpFlag(dc, "m_bMEV_Visible:", m_bMEV_Visible);
  DumpValue(dc, "m_i_KF_JointId:", m_i_KF_JointId);
  DumpValue(dc, "m_i_KF_MotionId:", m_i_KF_MotionId);
  DumpValue(dc, "m_i_KF_KeyFrameId:", m_i_KF_KeyFrameId);
  section("m_dtKF_KeyFrame", [&] { DumpKeyFrame(dc, m_dtKF_KeyFrame); });
  DumpValue(dc, "m_i_KA_JointId:", m_i_KA_JointId);
  DumpValue(dc, "m_i_KA_MotionId:", m_i_KA_MotionId);
  DumpValue(dc, "m_i_KA_KeyFrameId:", m_i_KA_KeyFrameId);
  section("m_JD_Joint", [&] { m_JD_Joint.Dump(dc); });
  section("m_JST_JointCont", [&] { m_JST_JointCont.Dump(dc); });
  DumpValue(dc, "m_i_JA_JointId:", m_i_JA_JointId);
  DumpValue(dc, "m_i_MA_MotionId:", m_i_MA_MotionId);
  DumpValue(dc, "m_i_MO_JointId:", m_i_MO_JointId);
  section("m_MO_MotionFrame", [&] { m_MO_MotionFrame.Dump(dc); });
  section("m_dtMFD_MotionFrameData", [&] { DumpMotionFrameData(dc, m_dtMFD_MotionFrameData); });
  dc.Unindent();
}
