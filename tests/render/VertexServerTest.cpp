// The vertex servers and the device base: batching, flush points, corner
// tables, the array forms, rejected input and the depth raster.
#include <gtest/gtest.h>

#include "DibSurface.h"
#include "Mesh.h"
#include "PixelImage.h"
#include "RenderTestSupport.h"

namespace {

// Queues primitives through a recording device into the global vertex servers and compares the
// recorded batches with expected counts, bytes and order. A batch leaves a server when it is full,
// when the material or vertex kind changes, or when Draw or EndDraw flushes it. The servers
// outlive each test, so the fixture resets them around it. The small makers put a number in x that
// identifies the vertex inside a batch.
DT_DEVVERTEX0 V0(float x) { return DT_DEVVERTEX0{x, 0, 0, 0, 0, 1, 0xFF102030, 0}; }
DT_DEVVERTEX2 V2(float x, float y = 0) { return DT_DEVVERTEX2{x, y, 0, 0xFFFFFFFF}; }
DT_DEVVERTEX6 V6(float x, float y = 0) { return DT_DEVVERTEX6{x, y, 0xFF00FF00}; }

class VertexServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Resetting detaches the servers, so it has to come before StartDraw, which attaches them to
    // this device.
    ResetAllServers();
    device.StartDraw();
  }
  // The global servers may still point at the fixture's device, so they let go of it before it is
  // destroyed.
  void TearDown() override { ResetAllServers(); }

  // The x of each vertex of a batch of DT_DEVVERTEX2 records.
  static std::vector<float> Xs(const RecordingDevice::Batch& b) {
    std::vector<float> xs;
    for (size_t i = 0; i < b.bytes.size(); i += sizeof(DT_DEVVERTEX2)) {
      // Copied out because a byte buffer promises no alignment for the record. The byte count must
      // be a multiple of the record size, or the last copy runs past the end.
      DT_DEVVERTEX2 v;
      std::memcpy(&v, &b.bytes[i], sizeof(v));
      xs.push_back(v.x);
    }
    return xs;
  }

  RecordingDevice device;
};

TEST_F(VertexServerTest, TheTriangleThatNoLongerFitsDrawsTheFullBatchFirst) {
  const DT_DEVVERTEX0 tri[3] = {V0(0), V0(1), V0(2)};
  // A type 0 vertex takes 32 bytes, so 625 triangles of 3 vertices make exactly 60000 bytes. A
  // server that is just full still waits; the next triangle forces the draw.
  for (int i = 0; i < 625; ++i) device.AddDrawVertex(DEVVERTYPE_0, DEVPT_TRI, tri, nullptr);
  EXPECT_TRUE(device.batches.empty());
  EXPECT_EQ(g_VertexServer_Tri.GetByteCount(), 60000);
  device.AddDrawVertex(DEVVERTYPE_0, DEVPT_TRI, tri, nullptr);
  ASSERT_EQ(device.batches.size(), 1u);
  EXPECT_EQ(device.batches[0].primitives, 625);
  EXPECT_EQ(device.batches[0].vertices, 1875);
  EXPECT_EQ(device.batches[0].server, CVertexServerBase::DTYPE_TRI);
  EXPECT_EQ(g_VertexServer_Tri.GetPrimitiveCount(), 1);
  device.EndDraw();
  ASSERT_EQ(device.batches.size(), 2u);
  EXPECT_EQ(device.batches[1].primitives, 1);
  EXPECT_EQ(g_VertexServer_Tri.GetTargetDevice(), nullptr);
}

TEST_F(VertexServerTest, AChangeOfMaterialOrVertexKindFlushesAndTheSameMaterialDoesNot) {
  CMEMaterial a, b;
  const DT_DEVVERTEX2 line[2] = {V2(0), V2(1)};
  device.AddDrawVertex(DEVVERTYPE_2, DEVPT_LINE, line, &a);
  device.AddDrawVertex(DEVVERTYPE_2, DEVPT_LINE, line, &a);
  EXPECT_TRUE(device.batches.empty());
  // b flushes the two lines of a, and the return to a flushes the single line of b, because lines
  // are not regrouped by material. One line of a stays queued.
  device.AddDrawVertex(DEVVERTYPE_2, DEVPT_LINE, line, &b);
  device.AddDrawVertex(DEVVERTYPE_2, DEVPT_LINE, line, &a);
  ASSERT_EQ(device.batches.size(), 2u);
  EXPECT_EQ(device.batches[0].material, &a);
  EXPECT_EQ(device.batches[0].primitives, 2);
  EXPECT_EQ(device.batches[1].material, &b);

  const DT_DEVVERTEX0 line0[2] = {V0(0), V0(1)};
  device.AddDrawVertex(DEVVERTYPE_0, DEVPT_LINE, line0, &a);
  ASSERT_EQ(device.batches.size(), 3u);
  // The batch still carries the old vertex type: the draw happens before the server takes on the
  // new one.
  EXPECT_EQ(device.batches[2].verType, DEVVERTYPE_2);
  EXPECT_EQ(g_VertexServer_Line.GetVerType(), DEVVERTYPE_0);
}

TEST_F(VertexServerTest, FaceOutlinesTriangleOutlinesAndFacesFollowTheirCornerTables) {
  const DT_DEVVERTEX2 face[4] = {V2(0), V2(1), V2(2), V2(3)};
  device.AddDrawVertex(DEVVERTYPE_2, DEVPT_FACELINE, face, nullptr);
  device.AddDrawVertex(DEVVERTYPE_2, DEVPT_TRILINE, face, nullptr);
  device.AddDrawVertex(DEVVERTYPE_2, DEVPT_FACE, face, nullptr);
  // Five lines for the face outline, its diagonal 1-3 included, and three for the triangle
  // outline, which ignores the fourth corner.
  EXPECT_EQ(g_VertexServer_Line.GetPrimitiveCount(), 8);
  device.EndDraw();
  ASSERT_EQ(device.batches.size(), 2u);
  EXPECT_EQ(Xs(device.batches[0]),
            (std::vector<float>{0, 1, 1, 3, 3, 0, 1, 2, 2, 3, /* TriLine */ 0, 1, 1, 2, 2, 0}));
  EXPECT_EQ(device.batches[1].server, CVertexServerBase::DTYPE_TRI);
  // A face becomes the triangles 0 1 2 and 2 3 0, so four corners are stored as six vertices.
  EXPECT_EQ(Xs(device.batches[1]), (std::vector<float>{0, 1, 2, 2, 3, 0}));
  EXPECT_EQ(device.batches[1].primitives, 2);
}

TEST_F(VertexServerTest, ArrayFormsQueueWholeGroupsAndDropLeftovers) {
  CArrayBuffer<DT_DEVVERTEX6> marks;
  marks.SetSize(5);
  for (int i = 0; i < 5; ++i) marks[i] = V6(float(i));
  // Five marks hold one group of four, and the fifth is dropped. The face gives 2 triangles and 6
  // vertices.
  device.AddDrawVertex(DEVPT_FACE2D, marks, nullptr);
  EXPECT_EQ(g_VertexServer_Tri2D.GetPrimitiveCount(), 2);
  EXPECT_EQ(g_VertexServer_Tri2D.GetVertexCount(), 6);

  CArrayBuffer<DT_DEVVERTEX2> lines;
  lines.SetSize(7);
  for (int i = 0; i < 7; ++i) lines[i] = V2(float(i));
  device.AddDrawVertex(DEVPT_LINE, lines, nullptr);
  EXPECT_EQ(g_VertexServer_Line.GetPrimitiveCount(), 3);
  device.EndDraw();
  ASSERT_EQ(device.batches.size(), 2u);
  // The lines are batch 0 although the marks were queued earlier: EndDraw flushes by server, not
  // by queueing order.
  EXPECT_EQ(Xs(device.batches[0]), (std::vector<float>{0, 1, 2, 3, 4, 5}));
}

// A run queues what one call per primitive queues, batch for batch, also
// where a batch fills up in the middle of a face (625 triangles of type 0
// end a batch after half a face).
TEST_F(VertexServerTest, ARunQueuesTheSameBatchesAsOneCallPerPrimitive) {
  struct Case {
    BYTE verType;
    BYTE drawFunc;
    int vertexSize;
    int count;
  };
  // The 700 faces of type 0 make 1400 triangles, drawn as 625, 625 and 150. The first batch ends
  // after 312 faces and one triangle of the next.
  const Case cases[] = {{DEVVERTYPE_0, DEVPT_FACE, sizeof(DT_DEVVERTEX0), 700},
                        {DEVVERTYPE_2, DEVPT_FACELINE, sizeof(DT_DEVVERTEX2), 400},
                        {DEVVERTYPE_2, DEVPT_TRILINE, sizeof(DT_DEVVERTEX2), 400},
                        {DEVVERTYPE_0, DEVPT_TRI, sizeof(DT_DEVVERTEX0), 700},
                        {DEVVERTYPE_2, DEVPT_LINE, sizeof(DT_DEVVERTEX2), 1000},
                        {DEVVERTYPE_6, DEVPT_FACE2D, sizeof(DT_DEVVERTEX6), 2600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.drawFunc));
    // Corners read per primitive, not vertices queued: a face reads 4 and queues 6.
    const int corners = GetDrawFuncCornerCount(c.drawFunc);
    // Every vertex distinct: its first float counts up.
    std::vector<BYTE> bytes(size_t(c.count) * corners * c.vertexSize, 0x40);
    for (int i = 0; i < c.count * corners; ++i) {
      const float x = float(i);
      std::memcpy(&bytes[size_t(i) * c.vertexSize], &x, sizeof x);
    }
    // Returns a copy of the recording, since the next call clears it. StartDraw is needed each
    // time because the reset leaves the servers detached.
    auto batches = [&](auto queue) {
      ResetAllServers();
      device.batches.clear();
      device.StartDraw();
      // Primitives of another kind first: the run must flush them.
      const DT_DEVVERTEX1 other[4] = {{-1, 0, 0, 0, 0, 1, 0xFF000000, 0, 0, 0},
                                      {-2, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                      {-3, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                      {-4, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
      // Three servers get a foreign primitive. The case under test uses one of them, which must
      // draw it first; the other two keep theirs until EndDraw.
      device.AddDrawVertex(DEVVERTYPE_0, DEVPT_LINE, other, nullptr);
      device.AddDrawVertex(DEVVERTYPE_1, DEVPT_FACE, other, nullptr);
      device.AddDrawVertex(DEVVERTYPE_1, DEVPT_FACE2D, other, nullptr);
      queue();
      device.EndDraw();
      return device.batches;
    };
    const auto one = batches([&] {
      for (int i = 0; i < c.count; ++i)
        device.AddDrawVertex(c.verType, c.drawFunc, &bytes[size_t(i) * corners * c.vertexSize], nullptr);
    });
    const auto run = batches([&] { device.AddDrawVertices(c.verType, c.drawFunc, bytes.data(), c.count, nullptr); });
    ASSERT_EQ(run.size(), one.size());
    EXPECT_GE(run.size(), 3u);
    for (size_t b = 0; b < run.size(); ++b) {
      EXPECT_EQ(run[b].server, one[b].server);
      EXPECT_EQ(run[b].verType, one[b].verType);
      EXPECT_EQ(run[b].primitives, one[b].primitives);
      EXPECT_EQ(run[b].vertices, one[b].vertices);
      EXPECT_TRUE(run[b].bytes == one[b].bytes) << "batch " << b;
    }
  }
}

TEST_F(VertexServerTest, RejectedInputIsReportedAndLeavesTheServersAsTheyWere) {
  CheckCounter checks;
  const DT_DEVVERTEX2 line[2] = {V2(0), V2(1)};
  // A valid line is queued first, so that a rejected call that flushed or altered the line server
  // would show below.
  device.AddDrawVertex(DEVVERTYPE_2, DEVPT_LINE, line, nullptr);
  const DT_DEVVERTEX1 textured[4] = {};
  struct Case {
    BYTE verType;
    BYTE drawFunc;
  } cases[] = {{DEVVERTYPE_1, DEVPT_LINE}, {DEVVERTYPE_0, DEVPT_LINE2D}, {3, DEVPT_TRI}, {DEVVERTYPE_6, DEVPT_POINT},
               {DEVVERTYPE_2, 9}};
  for (const Case& c : cases) device.AddDrawVertex(c.verType, c.drawFunc, textured, nullptr);
  CArrayBuffer<DT_DEVVERTEX2> array;
  array.SetSize(4);
  device.AddDrawVertex(200, array, nullptr);
  EXPECT_EQ(checks.Errors(), 6);
  EXPECT_TRUE(device.batches.empty());
  EXPECT_EQ(g_VertexServer_Line.GetPrimitiveCount(), 1);
  EXPECT_EQ(g_VertexServer_Line.GetVerType(), DEVVERTYPE_2);
  EXPECT_FALSE(g_VertexServer_Tri.IsRestVertex());
  EXPECT_FALSE(g_VertexServer_Point.IsRestVertex());
}

TEST_F(VertexServerTest, EndDrawFlushesLinesBeforeTrianglesAndDrawFlushesTrianglesFirst) {
  const DT_DEVVERTEX2 tri[3] = {V2(0), V2(1), V2(2)};
  const DT_DEVVERTEX6 tri2d[3] = {V6(0), V6(1), V6(2)};
  // Queued in an order that matches neither flush order expected below. Lines and points read just
  // the first corners of the arrays.
  auto queueAll = [&] {
    device.AddDrawVertex(DEVVERTYPE_2, DEVPT_TRI, tri, nullptr);
    device.AddDrawVertex(DEVVERTYPE_6, DEVPT_TRI2D, tri2d, nullptr);
    device.AddDrawVertex(DEVVERTYPE_6, DEVPT_LINE2D, tri2d, nullptr);
    device.AddDrawVertex(DEVVERTYPE_2, DEVPT_POINT, tri, nullptr);
    device.AddDrawVertex(DEVVERTYPE_2, DEVPT_LINE, tri, nullptr);
  };
  auto order = [&] {
    std::vector<int> kinds;
    for (const auto& b : device.batches) kinds.push_back(b.server);
    device.batches.clear();
    return kinds;
  };
  queueAll();
  device.Draw();
  // 1 is DTYPE_TRI: Draw takes it first, EndDraw only after 0, 2 and 3. Draw keeps the device
  // attached, so the second round needs no new StartDraw.
  EXPECT_EQ(order(), (std::vector<int>{1, 0, 2, 3, 4}));
  EXPECT_EQ(g_VertexServer_Line.GetTargetDevice(), &device);
  queueAll();
  device.EndDraw();
  EXPECT_EQ(order(), (std::vector<int>{0, 2, 3, 1, 4}));
  // Servers already empty draw nothing and stay detached.
  device.EndDraw();
  EXPECT_TRUE(device.batches.empty());
  EXPECT_EQ(g_VertexServer_Tri2D.GetTargetDevice(), nullptr);
}

TEST_F(VertexServerTest, AFlushWithoutADeviceIsReportedAndDrawsNothing) {
  // Detaches the servers that SetUp attached. Queueing still works without a device; only a flush
  // needs one.
  device.EndDraw();
  CheckCounter checks;
  const DT_DEVVERTEX2 tri[3] = {V2(0), V2(1), V2(2)};
  for (int i = 0; i < 1300; ++i) device.AddDrawVertex(DEVVERTYPE_2, DEVPT_TRI, tri, nullptr);
  // 1250 triangles of 48 bytes fill the server: the 1251st finds no device.
  EXPECT_EQ(checks.Errors(), 1);
  // The 1250 triangles that could not be drawn are discarded, so 1300 - 1250 = 50 remain.
  EXPECT_EQ(g_VertexServer_Tri.GetPrimitiveCount(), 50);
  // This flushes what is left, so it reports a second time and drops the 50 as well.
  g_VertexServer_Tri.ResetTargetDevice();
  EXPECT_EQ(checks.Errors(), 2);
  EXPECT_FALSE(g_VertexServer_Tri.IsRestVertex());
  EXPECT_TRUE(device.batches.empty());
}

// A 32-bit picture whose blue bytes are given row by row.
void MakeBluePicture(CPixelImage& image, int width, int height, const std::vector<BYTE>& blue) {
  CPixelFormat8888 format;
  format.SetSize(width, height);
  ASSERT_TRUE(image.Create(format, format));
  // Blue is byte 0 of each 4-byte pixel. With width 3, value 5 goes to row 1, column 2, which is
  // byte 8 of that row.
  for (int i = 0; i < width * height; ++i) image.Format().GetRow(i / width)[(i % width) * 4] = blue[i];
}

TEST(ZBufferTest, KeepsTheBlueByteAndReadsEmptyAndOutsidePixelsAsFarthest) {
  CPixelImage image;
  MakeBluePicture(image, 3, 2, {7, 0, 200, 1, 2, 255});
  CZBuffer z;
  z.Create(image);
  EXPECT_EQ(z.GetZBuffSize().x, 3);
  EXPECT_EQ(z.GetZBuffSize().y, 2);
  EXPECT_EQ(z.GetDepthVal(CIntPoint(0, 0)), 7);
  // The stored byte is 0, which counts as empty and reads as 255, the farthest depth.
  EXPECT_EQ(z.GetDepthVal(CIntPoint(1, 0)), 255);
  EXPECT_EQ(z.GetDepthVal(CIntPoint(2, 0)), 200);
  EXPECT_EQ(z.GetDepthVal(CIntPoint(1, 1)), 2);

  CheckCounter checks;
  // The bounds are exclusive: x 3 is one past the width and y 2 one past the height. Each outside
  // read reports once and answers 255.
  EXPECT_EQ(z.GetDepthVal(CIntPoint(3, 0)), 255);
  EXPECT_EQ(z.GetDepthVal(CIntPoint(0, 2)), 255);
  EXPECT_EQ(z.GetDepthVal(CIntPoint(-1, 0)), 255);
  EXPECT_EQ(checks.Errors(), 3);

  CPixelImage sixteen;
  CPixelFormat4444 format;
  format.SetSize(4, 4);
  ASSERT_TRUE(sixteen.Create(format, format));
  // The 16-bit picture is refused with one report, and the size drops to 0 by 0 instead of staying
  // that of the first picture.
  z.Create(sixteen);
  EXPECT_EQ(checks.Errors(), 4);
  EXPECT_EQ(z.GetZBuffSize().x, 0);
  EXPECT_EQ(z.GetZBuffSize().y, 0);
}

}  // namespace
