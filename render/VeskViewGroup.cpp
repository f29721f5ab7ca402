// The views of one redraw drawn at the same time. The change hub calls the
// document's views one after another; the first of them draws itself and
// every view the hub will call after it in the same walk on the render
// workers (RenderWorkers.h), each with its worker's own device, and waits
// for all of them before it returns: while they draw, the user-interface
// thread does nothing else, so the document is only read. The pictures then
// go to the windows on the user-interface thread, and the views drawn ahead
// only count the hub's call when it comes. A view that tells the hub of its
// own edit draws itself after the walk, as before, and the other views of
// the walk with it.
#include <vector>

#include "ComMode.h"
#include "DeviceBase.h"
#include "FrameMarks.h"
#include "JointContainer.h"
#include "ListWalk.h"
#include "Mesh.h"
#include "MeshContainer.h"
#include "RenderDeviceServer.h"
#include "RenderWorkers.h"
#include "RunState.h"
#include "VeskDoc.h"
#include "VeskView.h"
#include "VertexServerMesh.h"

namespace {

// Hub calls in the order the views first took one: a view that never took
// one was registered after every view that did.
int gNextCallOrder = 0;
int gNextWorkerSlot = 0;

int CallOrderOf(const CVeskView* pView) { return pView->m_iCallOrder > 0 ? pView->m_iCallOrder : 1 << 30; }

}  // namespace

void CVeskView::WorkTogether(CVeskView* const* ppViews, int count) {
  AddRunState("CVeskView::WorkTogether");
  std::vector<CVeskView*> views;
  for (int i = 0; i < count; ++i) {
    if (ppViews[i] != nullptr && ppViews[i]->m_bIsInitialized && ppViews[i]->GetDocument() != nullptr)
      views.push_back(ppViews[i]);
  }
  if (views.empty()) return;
  CVeskDoc* pDoc = views[0]->GetDocument();
  CRenderDeviceServer* pServer = views[0]->GetDeviceServer();
  BOOL bWorkers = pServer != nullptr;
  std::vector<int> slots;
  BOOL bFaces = 0, bWire = 0, bMarks = 0;
  for (CVeskView* pView : views) {
    if (pView->m_iWorkerSlot < 0) pView->m_iWorkerSlot = gNextWorkerSlot++ % kRenderWorkerCount;
    slots.push_back(pView->m_iWorkerSlot);
    bWorkers = bWorkers && pView->GetDocument() == pDoc && pServer->PrepareWorkerDevices(pView->GetRendDevice()) &&
               pServer->PrepareWorkerTarget(pView->m_pRenderTarget, pView->GetRendDevice(), pView->m_iWorkerSlot);
    bFaces |= pView->IsDrawMesh();
    bWire |= pView->IsDrawWireFrame();
    bMarks |= pView->DrawVertexMode() == DRAWVERMODE_ALL || pView->DrawVertexMode() == DRAWVERMODE_SHOW;
  }
  if (!bWorkers) {
    // Without devices of their own the views draw here, one after another.
    for (CVeskView* pView : views) pView->Work();
    return;
  }
  // What the views would otherwise each work out on first reading: the pose
  // of the skeleton, the posed records of every mesh they queue and the
  // sources of its vertex marks.
  if (CMEJointContainer* pJoints = pDoc->GetJointContainer()) {
    CMEJointAbsoluteArray pose;
    pJoints->GetJointAbsoluteArray(pose);
  }
  std::vector<CMEMesh*> meshes;
  ForEachElement(pDoc->GetMeshContainer()->GetMeshList(), [&](CMEMesh* pMesh) {
    if (pMesh->m_iVisible == 1) meshes.push_back(pMesh);
  });
  NoteFrameMark("gather");
  ShareMeshRecords(meshes.data(), static_cast<int>(meshes.size()), bFaces, bWire, bMarks, pDoc->m_iSelJointId);
  // Every texture a view draws with is made before any view draws: on the
  // one software-rasteriser screen an upload waits until no other thread
  // draws, so uploads in the middle of the drawing would hold the views up.
  std::vector<CMEMaterial*> textured;
  if (bFaces) {
    for (CMEMesh* pMesh : meshes) {
      CMEMaterialArray& materials = pMesh->GetMaterials();
      for (int m = 0; m < materials.GetSize(); ++m)
        if (IsTexturedMaterial(materials.GetAt(m))) textured.push_back(materials.GetAt(m));
    }
  }
  if (!textured.empty()) {
    RunRenderJobs(
        static_cast<int>(views.size()),
        [&](int i) {
          CVeskView* pView = views[size_t(i)];
          if (CDeviceBase* pDevice = pServer->GetDevice(pView->GetRendDevice()))
            pDevice->PrepareTextures(textured.data(), static_cast<int>(textured.size()), pView->m_pRenderTarget);
        },
        slots.data());
  }
  // The views that mark every vertex have their marks placed while they
  // draw: each on the share thread beside its worker, which has nothing to
  // do while the views draw, where the view would place them itself after
  // its faces and wire frame. The placing jobs come first, so that called
  // on a worker, where the jobs run one after another, they are done
  // before any view waits for them.
  std::vector<CVeskView*> placing;
  std::vector<int> lanes;
  for (CVeskView* pView : views) {
    if (!bMarks || pView->DrawVertexMode() != DRAWVERMODE_ALL) continue;
    auto pAhead = std::make_shared<VERTEX_MARKS_AHEAD>();
    pAhead->placement = pView->GetNextViewProjection();
    pAhead->selJointId = pDoc->m_iSelJointId;
    pAhead->meshes.assign(meshes.begin(), meshes.end());
    pView->m_pMarksAhead = std::move(pAhead);
    placing.push_back(pView);
    lanes.push_back(kRenderWorkerCount + pView->m_iWorkerSlot);
  }
  const int placers = static_cast<int>(placing.size());
  lanes.insert(lanes.end(), slots.begin(), slots.end());
  NoteFrameMark("views");
  RunShareJobs(
      placers + static_cast<int>(views.size()),
      [&](int i) {
        if (i < placers)
          PlaceMarksAhead(*placing[size_t(i)]->m_pMarksAhead);
        else
          views[size_t(i - placers)]->Work();
      },
      lanes.data());
  NoteFrameMark("together");
  for (CVeskView* pView : placing) pView->m_pMarksAhead.reset();
  EndSharedMeshRecords();
}

int CVeskView::RedrawWithLaterViews(void* sender) {
  AddRunState("CVeskView::RedrawWithLaterViews");
  CVeskDoc* pDoc = GetDocument();
  if (sender == this || !m_bIsInitialized || pDoc == nullptr) return -1;
  std::vector<CVeskView*> group{this};
  POSITION pos = pDoc->GetFirstViewPosition();
  while (pos != nullptr) {
    auto* pView = dynamic_cast<CVeskView*>(pDoc->GetNextView(pos));
    if (pView == nullptr || pView == this || pView == sender || !pView->m_bIsInitialized || pView->m_bDrawnAhead)
      continue;
    if (CallOrderOf(pView) > CallOrderOf(this)) group.push_back(pView);
  }
  WorkTogether(group.data(), static_cast<int>(group.size()));
  for (CVeskView* pView : group) {
    pView->DrawFront(pView);
    if (pView != this) pView->m_bDrawnAhead = 1;
  }
  NoteFrameMark("shown");
  return 1;
}

void CVeskView::NotifyAndRedraw(BYTE kind) {
  AddRunState("CVeskView::NotifyAndRedraw");
  CVeskDoc* pDoc = GetDocument();
  m_bJoinWalk = 1;
  pDoc->GetComMode()->UpdateDocDatas(this, kind);
  m_bJoinWalk = 0;
  // The hub first, then this view: the views the hub left for after its
  // walk are drawn with it.
  std::vector<CVeskView*> group;
  if (m_bIsInitialized) group.push_back(this);
  POSITION pos = pDoc->GetFirstViewPosition();
  while (pos != nullptr) {
    auto* pView = dynamic_cast<CVeskView*>(pDoc->GetNextView(pos));
    if (pView == nullptr || !pView->m_bDrawnAfterWalk) continue;
    pView->m_bDrawnAfterWalk = 0;
    if (pView != this && pView->m_bIsInitialized) group.push_back(pView);
  }
  WorkTogether(group.data(), static_cast<int>(group.size()));
  for (CVeskView* pView : group) pView->DrawFront(pView);
  NoteFrameMark("shown");
}

int CVeskView::TakeHubCall(void* sender, BYTE kind) {
  if (m_iCallOrder == 0) m_iCallOrder = ++gNextCallOrder;
  // Anything but this view's own drag step (an undo by the keyboard in the
  // middle of a drag, a pane's edit) may have bound other vertices or
  // replaced meshes: the drag's next step weighs every vertex again and
  // finds the vertices that follow the joint anew.
  if (sender != this || kind != UPDDOC_DRAG) {
    m_bST_Weighed = 0;
    m_aST_Dependents.clear();
  }
  if (sender == this || !m_bIsInitialized) return -1;
  if (m_bDrawnAhead) {
    m_bDrawnAhead = 0;
    return 1;
  }
  // A view of this document that tells the hub of its own change draws
  // itself after the walk: this view is drawn with it then.
  if (CVeskDoc* pDoc = GetDocument()) {
    POSITION pos = pDoc->GetFirstViewPosition();
    while (pos != nullptr) {
      auto* pView = dynamic_cast<CVeskView*>(pDoc->GetNextView(pos));
      if (pView != nullptr && pView == sender && pView->m_bJoinWalk) {
        m_bDrawnAfterWalk = 1;
        return 1;
      }
    }
  }
  return RedrawWithLaterViews(sender);
}
