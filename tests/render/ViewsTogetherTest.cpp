// The four views of a redraw drawn at the same time on the render workers,
// each with a device of its own: the pictures must be those the views give
// drawn one after another on the user-interface thread, on both devices,
// with every layer (faces, wire frame, joints, marks, the depth pass of the
// hidden-vertex marks) and after a drag through the real input road.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "EditViewSupport.h"
#include "FrameMarks.h"
#include "Mesh.h"
#include "MeshContainer.h"
#include "PixelImage.h"
#include "RenderDeviceServer.h"
#include "RenderWorkers.h"

namespace {

class ViewsTogetherTest : public EditViewTest {
 protected:
  // Each view its own layers, so every drawing path runs on a worker.
  void VaryOptions(BYTE device) {
    for (CVeskView* v : views) v->m_dtOption.m_byRendDevice = device;
    views[1]->m_dtOption.m_bDrawWireFrame = 1;
    views[2]->m_dtOption.m_byDrawVertexMode = DRAWVERMODE_SHOW;
    views[3]->m_dtOption.m_bDrawWireFrame = 1;
    views[3]->m_dtOption.m_bDrawMesh = 0;
  }

  // The views varied on `device` and the move command on joint 8: answers
  // the point of the joint's mark in v, where a press starts its drag.
  CPoint ReadyJointMove(BYTE device, CVeskView* v) {
    VaryOptions(device);
    SetJointCommand(EDCOMMAND_MOVE);
    doc->SetSelJointId(8);
    return ClientOf(v, MarkPoint(v, Joint(8)->OPOS));
  }

  // What the view's window shows of its picture, every other pixel.
  static std::vector<COLORREF> Shown(CVeskView* v) {
    CIntRect rect;
    EXPECT_TRUE(v->GetRenderRect(rect));
    std::vector<COLORREF> pixels;
    HDC dc = GetDC(v->m_hWnd);
    for (int y = rect.top; y < rect.bottom; y += 2) {
      for (int x = rect.left; x < rect.right; x += 2) pixels.push_back(GetPixel(dc, x, y));
    }
    ReleaseDC(v->m_hWnd, dc);
    return pixels;
  }

  // Every view drawn here, one after another, as a reference.
  std::vector<std::vector<COLORREF>> OneAfterAnother() {
    std::vector<std::vector<COLORREF>> shown;
    for (CVeskView* v : views) {
      v->Work();
      v->DrawFront(v);
      shown.push_back(Shown(v));
    }
    return shown;
  }

  std::vector<std::vector<COLORREF>> ShownNow() {
    std::vector<std::vector<COLORREF>> shown;
    for (CVeskView* v : views) shown.push_back(Shown(v));
    return shown;
  }

  std::vector<BYTE> Devices() {
    std::vector<BYTE> devices{DEVICE_DEVTYPE_GL};
    if (Main()->GetRenderDeviceServer()->IsEnableDevice(DEVICE_DEVTYPE_DX)) devices.push_back(DEVICE_DEVTYPE_DX);
    return devices;
  }

  // Distinct colours shown: a blank picture would agree with a blank one.
  static size_t Colours(const std::vector<COLORREF>& pixels) {
    std::vector<COLORREF> sorted(pixels);
    std::sort(sorted.begin(), sorted.end());
    return size_t(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
  }
};

TEST_F(ViewsTogetherTest, ViewsDrawnTogetherShowWhatTheyShowDrawnOneAfterAnother) {
  StartOnSample();
  SetMotionCommand(EDCOMMAND_MOVE);
  doc->SetSelJointId(8);
  for (BYTE device : Devices()) {
    SCOPED_TRACE(device == DEVICE_DEVTYPE_DX ? "Direct3D" : "OpenGL");
    VaryOptions(device);
    // Each worker gets a device of its own of the type, or the views would
    // be drawn here one after another and this test would prove nothing.
    ASSERT_TRUE(Main()->GetRenderDeviceServer()->PrepareWorkerDevices(device));
    const auto reference = OneAfterAnother();
    for (const auto& shown : reference) EXPECT_GT(Colours(shown), 3u);
    // Several rounds: a race between the views shows as a difference in
    // some round, not necessarily the first.
    for (int round = 0; round < 3; ++round) {
      const int frames = views[3]->m_iFrameCount;
      CVeskView::WorkTogether(views.data(), static_cast<int>(views.size()));
      for (CVeskView* v : views) v->DrawFront(v);
      EXPECT_EQ(views[3]->m_iFrameCount, frames + 1);
      const auto together = ShownNow();
      for (size_t i = 0; i < views.size(); ++i) EXPECT_TRUE(together[i] == reference[i]) << "view " << i;
    }
  }
}

TEST_F(ViewsTogetherTest, ADragStepDrawsEveryViewWithTheStepItMade) {
  StartOnSample();
  for (BYTE device : Devices()) {
    SCOPED_TRACE(device == DEVICE_DEVTYPE_DX ? "Direct3D" : "OpenGL");
    CVeskView* v = views[2];
    const CPoint press = ReadyJointMove(device, v);
    std::vector<int> frames;
    for (CVeskView* each : views) frames.push_back(each->m_iFrameCount);
    Mouse(v, WM_LBUTTONDOWN, press, MK_LBUTTON);
    Mouse(v, WM_MOUSEMOVE, CPoint(press.x + 30, press.y + 12), MK_LBUTTON);
    // The step was told to the hub before the dragging view drew it.
    ASSERT_EQ(Kinds(), std::vector<BYTE>{UPDDOC_DRAG});
    const auto stepped = ShownNow();
    for (size_t i = 0; i < views.size(); ++i) EXPECT_GT(views[i]->m_iFrameCount, frames[i]) << "view " << i;
    const auto reference = OneAfterAnother();
    for (size_t i = 0; i < views.size(); ++i) EXPECT_TRUE(stepped[i] == reference[i]) << "view " << i;
    Mouse(v, WM_LBUTTONUP, CPoint(press.x + 30, press.y + 12), 0);
    doc->GetComMode()->SetComMode(COMMODE_EDITJOINT);
  }
}

// The frame marks noted while `act` runs, read as the timed drag reads
// them: while the program runs, after they were written out at its idle step.
std::vector<std::string> NotedDuring(const std::function<void()>& act) {
  const std::string path = (std::filesystem::temp_directory_path() / "vesk-frame-marks-test.txt").string();
  std::filesystem::remove(path);
  OpenFrameMarks(path.c_str());
  act();
  FlushFrameMarks();
  std::vector<std::string> lines;
  {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  OpenFrameMarks(nullptr);
  std::filesystem::remove(path);
  return lines;
}

// One redraw of `views` views noted in order: the shared steps `shared` on
// the user-interface thread, and between "views" and "together" each
// view's scene begun, drawn and ended on a worker of its own.
void ExpectRedrawNoted(const std::vector<std::string>& lines, const std::vector<std::string>& shared,
                       size_t views) {
  std::vector<std::string> order;
  std::map<int, std::string> perSlot;
  long long last = 0;
  for (const std::string& line : lines) {
    std::istringstream fields(line);
    std::string kind, step;
    long long ns = 0;
    int slot = -2;
    ASSERT_TRUE(fields >> kind >> ns >> step >> slot) << line;
    EXPECT_EQ(kind, "mark");
    EXPECT_GE(ns, last) << line;  // one clock, noted as the steps happen
    last = ns;
    if (step == "begun" || step == "drawn" || step == "ended") {
      ASSERT_GE(slot, 0) << line;
      perSlot[slot] += step + " ";
      ASSERT_FALSE(order.empty()) << line;
      EXPECT_EQ(order.back(), "views") << line;
    } else {
      EXPECT_EQ(slot, -1) << line;
      order.push_back(step);
    }
  }
  EXPECT_EQ(order, shared);
  ASSERT_EQ(perSlot.size(), views);
  for (const auto& [slot, steps] : perSlot) EXPECT_EQ(steps, "begun drawn ended ") << "worker " << slot;
}

// A timed drag lines the program's frame marks up with its moves: a drag
// step's redraw, and one the hub asks for from outside the views, must note
// their steps in order.
TEST_F(ViewsTogetherTest, ARedrawNotesEveryStepInOrder) {
  StartOnSample();
  for (BYTE device : Devices()) {
    SCOPED_TRACE(device == DEVICE_DEVTYPE_DX ? "Direct3D" : "OpenGL");
    CVeskView* v = views[2];
    const CPoint press = ReadyJointMove(device, v);
    Mouse(v, WM_LBUTTONDOWN, press, MK_LBUTTON);
    const auto drag = NotedDuring([&] { Mouse(v, WM_MOUSEMOVE, CPoint(press.x + 30, press.y + 12), MK_LBUTTON); });
    Mouse(v, WM_LBUTTONUP, CPoint(press.x + 30, press.y + 12), 0);
    doc->GetComMode()->SetComMode(COMMODE_EDITJOINT);
    ExpectRedrawNoted(drag, {"move", "gather", "views", "together", "shown"}, views.size());
    // The hub's walk from a pane: the first view draws every view after it.
    const auto notice = NotedDuring([&] { doc->GetComMode()->UpdateDocDatas(nullptr, UPDDOC_EDIT); });
    ExpectRedrawNoted(notice, {"gather", "views", "together", "shown"}, views.size());
  }
}

// Many drag steps of a large textured character, the views drawn together
// on both devices: the workers draw, upload and read back on contexts of one
// software-rasteriser screen, where an upload or a read-back that overlaps
// another context's drawing can read memory that scene has just freed (a
// crash under load, not on every run). Sized for the sanitizer build in CI.
TEST_F(ViewsTogetherTest, ManyDragStepsOfALargeTexturedCharacterDrawEveryViewEachStep) {
  StartOnSample();
  // A textured sheet of 38,400 quads (153,600 vertex records) through the
  // figure, in front of its middle.
  float low[3] = {1e9f, 1e9f, 1e9f}, high[3] = {-1e9f, -1e9f, -1e9f};
  ForEachElement(doc->GetMeshContainer()->GetMeshList(), [&](CMEMesh* mesh) {
    for (int i = 0; i < mesh->m_aVertices.GetSize(); ++i)
      for (int k = 0; k < 3; ++k) {
        low[k] = std::min(low[k], mesh->m_aVertices[i].POS[k]);
        high[k] = std::max(high[k], mesh->m_aVertices[i].POS[k]);
      }
  });
  constexpr int kRows = 160, kColumns = 240;
  auto* sheet = new CMEMesh;
  sheet->m_aVertices.SetSize(kRows * kColumns * 4);
  sheet->m_aFaces.SetSize(kRows * kColumns);
  sheet->m_aTexUVs.SetSize(kRows * kColumns * 4);
  const int corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int q = 0; q < kRows * kColumns; ++q) {
    ME_FACE& face = sheet->m_aFaces[q];
    face.ID = static_cast<WORD>(q);
    face.m_byVertex = 4;
    face.MAT = 0;
    for (int k = 0; k < 4; ++k) {
      const int i = q * 4 + k;
      ME_VERTEX& vertex = sheet->m_aVertices[i];
      vertex.ID = i;
      const float row = float(q / kColumns + corners[k][0]) / kRows;
      const float column = float(q % kColumns + corners[k][1]) / kColumns;
      vertex.POS[0] = low[0] + (high[0] - low[0]) * column;
      vertex.POS[1] = low[1] + (high[1] - low[1]) * row;
      vertex.POS[2] = (low[2] + high[2]) / 2;
      vertex.MVI = -1;
      vertex.WEI[0] = 1.0f;
      sheet->m_aTexUVs[i] = ME_TEXUV{i, {column * 4, row * 4}};
      face.UTX[k] = i;
      face.UVR[k] = i;
    }
  }
  auto* material = new CMEMaterial;
  material->m_mtMaterial.m_byTexture = 1;
  const float white[4] = {1, 1, 1, 1};
  std::memcpy(material->m_mtMaterial.DEF, white, sizeof white);
  auto* picture = new CPixelImage;
  CPixelFormat8888 format;
  format.SetSize(16, 16);
  ASSERT_TRUE(picture->Create(format, format));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const DWORD bgra = 0xFF000000u | DWORD(x * 16) << 16 | DWORD(y * 16) << 8 | 0x40;
      std::memcpy(picture->Format().GetPixel(x, y), &bgra, 4);
    }
  material->SetTextureImage(picture);
  sheet->GetMaterials().Add(material);
  sheet->SetMeshId(99);
  doc->GetMeshContainer()->AddMesh(sheet);
  for (BYTE device : Devices())
    Main()->GetRenderDeviceServer()->GetDevice(device)->CreateMaterial(material);
  doc->GetJointContainer()->SetUpdate();
  doc->DoUpdateJoint(0);
  doc->GetComMode()->UpdateDocDatas(nullptr, UPDDOC_EDIT);

  for (BYTE device : Devices()) {
    SCOPED_TRACE(device == DEVICE_DEVTYPE_DX ? "Direct3D" : "OpenGL");
    VaryOptions(device);
    ASSERT_TRUE(Main()->GetRenderDeviceServer()->PrepareWorkerDevices(device));
    SetJointCommand(EDCOMMAND_MOVE);
    doc->SetSelJointId(8);
    CVeskView* v = views[0];
    const CPoint press = ClientOf(v, MarkPoint(v, Joint(8)->OPOS));
    Mouse(v, WM_LBUTTONDOWN, press, MK_LBUTTON);
    for (int step = 1; step <= 30; ++step) {
      std::vector<int> frames;
      for (CVeskView* each : views) frames.push_back(each->m_iFrameCount);
      Mouse(v, WM_MOUSEMOVE, CPoint(press.x + (step % 2 ? 9 : -9), press.y + step % 5), MK_LBUTTON);
      for (size_t i = 0; i < views.size(); ++i) ASSERT_GT(views[i]->m_iFrameCount, frames[i]) << "step " << step;
    }
    Mouse(v, WM_LBUTTONUP, press, 0);
    // The last pictures drawn together are those drawn one after another.
    CVeskView::WorkTogether(views.data(), static_cast<int>(views.size()));
    for (CVeskView* each : views) each->DrawFront(each);
    const auto together = ShownNow();
    const auto reference = OneAfterAnother();
    for (size_t i = 0; i < views.size(); ++i) EXPECT_TRUE(together[i] == reference[i]) << "view " << i;
    doc->GetComMode()->SetComMode(COMMODE_EDITJOINT);
  }
}

TEST(RenderWorkersTest, JobsRunOnTheirWorkersAndTheCallerWaitsForAll) {
  EXPECT_EQ(GetRenderWorkerSlot(), -1);
  const int slots[] = {2, 0, 2, 1, 3, 7};
  std::vector<int> ranOn(6, -1);
  RunRenderJobs(6, [&](int i) { ranOn[size_t(i)] = GetRenderWorkerSlot(); }, slots);
  EXPECT_EQ(ranOn, (std::vector<int>{2, 0, 2, 1, 3, 3}));
  // A worker asking for jobs runs them itself, one after another.
  std::vector<int> inner;
  RunRenderJobs(1, [&](int) { RunRenderJobs(2, [&](int j) { inner.push_back(j * 10 + GetRenderWorkerSlot()); }); });
  EXPECT_EQ(inner, (std::vector<int>{0, 10}));
}

TEST(RenderWorkersTest, ShareJobsGoOverEveryShareThreadOnlyTheFirstOnesBeingWorkers) {
  constexpr int kJobs = 2 * kShareWorkerCount;
  std::vector<std::thread::id> threads(kJobs);
  std::vector<int> slots(kJobs, -2);
  RunShareJobs(kJobs, [&](int i) {
    threads[size_t(i)] = std::this_thread::get_id();
    slots[size_t(i)] = GetRenderWorkerSlot();
  });
  std::set<std::thread::id> distinct(threads.begin(), threads.end());
  EXPECT_EQ(distinct.size(), size_t(kShareWorkerCount));
  EXPECT_EQ(distinct.count(std::this_thread::get_id()), 0u);
  for (int i = 0; i < kJobs; ++i) {
    const int lane = i % kShareWorkerCount;
    EXPECT_EQ(threads[size_t(i)], threads[size_t(lane)]) << "job " << i;
    EXPECT_EQ(slots[size_t(i)], lane < kRenderWorkerCount ? lane : -1) << "job " << i;
  }
  // A share thread that is no render worker asking for either kind of jobs
  // runs them itself, as a worker does, instead of waiting for the pool it
  // is part of.
  std::vector<std::thread::id> inner(kShareWorkerCount);
  RunShareJobs(kShareWorkerCount, [&](int i) {
    if (i != kShareWorkerCount - 1) return;
    RunRenderJobs(1, [&](int) { inner[0] = std::this_thread::get_id(); });
    RunShareJobs(1, [&](int) { inner[1] = std::this_thread::get_id(); });
    inner[2] = std::this_thread::get_id();
  });
  EXPECT_EQ(inner[0], inner[2]);
  EXPECT_EQ(inner[1], inner[2]);
  EXPECT_EQ(inner[2], threads[kShareWorkerCount - 1]);
}

}  // namespace
