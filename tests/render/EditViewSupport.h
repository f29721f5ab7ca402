// Fixture of the edit view tests: the program started in-process on the
// sample (a figure 1.7 units tall, the scale the view's drag and depth
// constants are made for; a test may scale it further), its four views,
// mouse input through the input road, and the notification order of the hub.
#pragma once

#include <string>
#include <vector>

#include "../app/ProgramTestSupport.h"
#include "GeoTests.h"
#include "JointContainer.h"
#include "ListWalk.h"
#include "MatrixControllerDll.h"
#include "RenderTarget.h"
#include "DibSurface.h"

class EditViewTest : public ProgramTest {
 protected:
  void StartOnSample(float scale = 1.0f) {
    ASSERT_TRUE(Start({Sample()}));
    doc = ActiveDoc();
    ASSERT_NE(doc, nullptr);
    for (POSITION pos = doc->GetFirstViewPosition(); pos;) {
      if (auto* v = dynamic_cast<CVeskView*>(doc->GetNextView(pos))) views.push_back(v);
    }
    ASSERT_EQ(views.size(), 4u);
    ScaleModel(scale);
    doc->GetComMode()->AddUpdateCallBackAllWays(&EditViewTest::Record, this, 99);
  }

  // Every rest position, vertex and key offset times the factor.
  void ScaleModel(float s) {
    CMEJointContainer* joints = doc->GetJointContainer();
    ForEachElement(joints->GetJointList(), [&](CMEJoint* j) {
      CVector3::Scale(j->OPOS, j->OPOS, s);
      ForEachElement(j->GetMotionFrames(), [&](CMEMotionFrame* frame) {
        ForEachElement(frame->GetKeyFrameList(), [&](ME_KEYFRAME& key) {
          for (float& p : key.POS) p *= s;
        });
      });
    });
    ForEachElement(doc->GetMeshContainer()->GetMeshList(), [&](CMEMesh* mesh) {
      for (int i = 0; i < mesh->m_aVertices.GetSize(); ++i)
        for (float& p : mesh->m_aVertices[i].POS) p *= s;
    });
    joints->SetUpdate();
    doc->DoUpdateJoint(0);
    doc->GetComMode()->UpdateDocDatas(nullptr, UPDDOC_EDIT);
    events.clear();
  }

  struct Event {
    BYTE kind;
    void* sender;
    int frames;  // frames the first view had drawn when the hub called
  };
  static int Record(void* data, BYTE kind, void* sender) {
    auto* self = static_cast<EditViewTest*>(data);
    self->events.push_back({kind, sender, self->views.empty() ? 0 : self->views[0]->m_iFrameCount});
    return 1;
  }
  std::vector<BYTE> Kinds() const {
    std::vector<BYTE> kinds;
    for (const Event& e : events) kinds.push_back(e.kind);
    return kinds;
  }

  void SetJointCommand(BYTE command) {
    doc->GetComMode()->SetComMode(COMMODE_EDITJOINT);
    doc->GetComMode()->GetEditJointData()->SetEditCommand(command);
    events.clear();
  }
  void SetMotionCommand(BYTE command) {
    doc->GetComMode()->SetComMode(COMMODE_EDITMOTION);
    doc->GetComMode()->GetEditMotionData()->SetEditCommand(command);
    events.clear();
  }

  // Where the mark (or gizmo) of a joint at this position is drawn, in
  // render-target pixels.
  static CIntPoint MarkPoint(CVeskView* v, const CVector3& position) {
    CMatrix4 camera, projection, view;
    v->GetCameraMatrices(camera, projection, view);
    CVector3 c;
    CVector3::PointAtViewDepth(c, position, camera, 1.5f);
    CIntPoint s;
    WorldToScreen(s, c, CIntPoint(512, 512), projection, view);
    return s;
  }
  // A client point of the view that maps to the render point (give or take
  // the rounding of the square's scale).
  static CPoint ClientOf(CVeskView* v, const CIntPoint& render) {
    CIntRect rect;
    EXPECT_TRUE(v->GetRenderRect(rect));
    const int edge = rect.Width();
    return CPoint(rect.left + (render.x * edge + 256) / 512, rect.top + (render.y * edge + 256) / 512);
  }
  static void Mouse(CVeskView* v, UINT msg, const CPoint& p, UINT keys) {
    VeskSendMouseInput(v->m_hWnd, msg, p.x, p.y, keys, 0);
    VeskPumpMessages();
  }
  static void Drag(CVeskView* v, const CPoint& from, const CPoint& to, int steps = 4) {
    Mouse(v, WM_LBUTTONDOWN, from, MK_LBUTTON);
    for (int i = 1; i <= steps; ++i) {
      CPoint p(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
      Mouse(v, WM_MOUSEMOVE, p, MK_LBUTTON);
    }
    Mouse(v, WM_LBUTTONUP, to, 0);
  }

  // (r, g, b) of a pixel of the view's last frame, y from the top.
  static COLORREF Pixel(CVeskView* v, int x, int y) {
    const BYTE* row = v->m_pRenderTarget->GetGLTarget()->GetRow(511 - y);
    return RGB(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
  }

  CMEJoint* Joint(int id) { return doc->GetJointContainer()->GetJoint(id); }

  CVeskDoc* doc = nullptr;
  std::vector<CVeskView*> views;
  std::vector<Event> events;
};

inline ::testing::AssertionResult Near(const CVector3& a, const CVector3& b, float eps = 1e-4f) {
  if (std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                       << ", " << b.z << ")";
}
inline ::testing::AssertionResult Near(const CQuaternion& a, const CQuaternion& b, float eps = 1e-4f) {
  // q and -q are one rotation.
  const float s = (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w) < 0 ? -1.0f : 1.0f;
  if (std::fabs(a.x - s * b.x) <= eps && std::fabs(a.y - s * b.y) <= eps && std::fabs(a.z - s * b.z) <= eps &&
      std::fabs(a.w - s * b.w) <= eps)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x
                                       << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}
