// The curve drawing and the interpolation catalogue, on the real curve
// plug-in and on plug-ins that misbehave.
#include "DGWeightCatalog.h"
#include "PaneTestSupport.h"
#include "WNDWeightView.h"

namespace {

std::string ProgramFolder() {
  char path[4096] = {};
  GetModuleFileNameA(NULL, path, sizeof path);
  std::string text(path);
  return text.substr(0, text.find_last_of('/'));
}

class WeightCatalogTest : public PaneTest {
 protected:
  // A catalogue run modally: the test's answer is given once it is shown.
  INT_PTR RunCatalog(CDGWeightCatalog& catalog, std::function<INT_PTR(CDGWeightCatalog&)> answer) {
    VeskSetModalHook([&](const VeskModalRequest& request) -> INT_PTR {
      if (request.kind != VESK_MODAL_DIALOG) return 0;
      return answer(catalog);
    });
    return catalog.DoModal();
  }
  std::vector<std::pair<int, int>> Cells(CDGWeightCatalog& catalog) {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < catalog.m_aItems.GetSize(); ++i)
      out.emplace_back(catalog.m_aItems.GetAt(i)->m_iWeightId, catalog.m_aItems.GetAt(i)->m_iWeightType);
    return out;
  }
  // Resizes the catalogue's client area to the width and reads the grid.
  std::vector<std::pair<int, int>> Layout(CDGWeightCatalog& catalog, int width) {
    // Scroll bars come and go with the layout: a few rounds settle the size.
    CRect window, client;
    for (int round = 0; round < 4; ++round) {
      catalog.GetWindowRect(&window);
      catalog.GetClientRect(&client);
      if (client.Width() == width) break;
      catalog.SetWindowPos(nullptr, 0, 0, window.Width() + width - client.Width(), 300, SWP_NOMOVE | SWP_NOZORDER);
    }
    catalog.GetClientRect(&client);
    EXPECT_EQ(client.Width(), width);
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < catalog.m_aItems.GetSize(); ++i)
      out.emplace_back(catalog.m_aItems.GetAt(i)->m_iColumn, catalog.m_aItems.GetAt(i)->m_iRow);
    return out;
  }
  CMEDLLWeightList& Plugins() { return Joints().GetWeightDllList(); }
  const std::string real_ = ProgramFolder() + "/Weight/Exw_Ovandir.so";
};

TEST_F(WeightCatalogTest, ThePolygonSamplesTheCurveAndClosesAlongTheBottom) {
  ASSERT_EQ(Plugins().AddWeightDll(real_.c_str()), 1);
  CMEDLLWeightArray plugins;
  Plugins().GetArray(plugins);
  POINT points[kWeightSamples + 2];
  ASSERT_EQ(MakeWeightPolygon(*plugins.GetAt(0), 0, CRect(0, 0, 100, 100), points), 22);
  // Curve 0 is the diagonal: sample i at (5i, 100 - 5i), up to float truncation.
  for (int i = 1; i <= kWeightSamples; ++i) {
    EXPECT_NEAR(points[i - 1].x, 5 * i, 1) << i;
    EXPECT_NEAR(points[i - 1].y, 100 - 5 * i, 1) << i;
  }
  EXPECT_EQ(points[20].x, 100);
  EXPECT_EQ(points[20].y, 100);
  EXPECT_EQ(points[21].x, 0);
  EXPECT_EQ(points[21].y, 100);
  // A type the plug-in does not know has no area.
  EXPECT_EQ(MakeWeightPolygon(*plugins.GetAt(0), 99, CRect(0, 0, 100, 100), points), 0);
}

TEST_F(WeightCatalogTest, WildCurveValuesStayOnTheCellAndNaNDrawsStraight) {
  ASSERT_EQ(Plugins().AddWeightDll((ProgramFolder() + "/testlibs/model/FakeCurveHostile.so").c_str()), 1);
  CMEDLLWeightArray plugins;
  Plugins().GetArray(plugins);
  POINT points[kWeightSamples + 2];
  ASSERT_EQ(MakeWeightPolygon(*plugins.GetAt(0), 0, CRect(0, 0, 100, 100), points), 22);  // NaN
  EXPECT_NEAR(points[9].y, 50, 1);
  // What the poses take as unknown draws as they move, straight: +inf, 1e30,
  // FLT_MAX and 2.5, past the largest overshoot.
  for (int type : {4, 6, 7, 9}) {
    ASSERT_EQ(MakeWeightPolygon(*plugins.GetAt(0), type, CRect(0, 0, 100, 100), points), 22);
    EXPECT_NEAR(points[9].y, 50, 1) << type;
  }
  // An overshoot the poses keep is drawn as answered: 2 is one cell above.
  ASSERT_EQ(MakeWeightPolygon(*plugins.GetAt(0), 8, CRect(0, 0, 100, 100), points), 22);
  EXPECT_EQ(points[9].y, -100);
  // -inf is no answer; -0.5 and -1e30 are held at the start, as the poses
  // hold them.
  ASSERT_EQ(MakeWeightPolygon(*plugins.GetAt(0), 5, CRect(0, 0, 100, 100), points), 22);
  EXPECT_NEAR(points[9].y, 50, 1);
  for (int type : {2, 10}) {
    ASSERT_EQ(MakeWeightPolygon(*plugins.GetAt(0), type, CRect(0, 0, 100, 100), points), 22);
    EXPECT_EQ(points[9].y, 100) << type;
  }
}

TEST_F(WeightCatalogTest, CellsComeInPluginThenTypeOrderAndFlowIntoColumns) {
  ASSERT_EQ(Plugins().AddWeightDll(real_.c_str()), 1);
  ASSERT_EQ(Plugins().AddWeightDll(real_.c_str()), 1);
  CDGWeightCatalog catalog(Plugins());
  RunCatalog(catalog, [&](CDGWeightCatalog& dialog) -> INT_PTR {
    CMEDLLWeightArray plugins;
    Plugins().GetArray(plugins);
    const int a = plugins.GetAt(0)->GetGID(), b = plugins.GetAt(1)->GetGID();
    EXPECT_EQ(Cells(dialog), (std::vector<std::pair<int, int>>{{a, 0}, {a, 1}, {a, 2}, {b, 0}, {b, 1}, {b, 2}}));
    EXPECT_EQ(Layout(dialog, 200), (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}}));
    EXPECT_EQ(dialog.m_iContentHeight, 6 * kWeightCellHeight);
    EXPECT_EQ(Layout(dialog, 260), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}}));
    EXPECT_EQ(dialog.m_iContentWidth, 2 * kWeightCellWidth);
    EXPECT_EQ(Layout(dialog, 400).back(), (std::pair<int, int>{2, 1}));
    // The last, partial row still counts: it can be scrolled to.
    Layout(dialog, 512);
    EXPECT_EQ(dialog.m_iContentHeight, 2 * kWeightCellHeight);
    Layout(dialog, 100);
    EXPECT_EQ(dialog.m_iContentWidth, kWeightCellWidth);
    return IDCANCEL;
  });
}

TEST_F(WeightCatalogTest, AClickedCellEndsWithItsPairAndEnterWithThePreset) {
  ASSERT_EQ(Plugins().AddWeightDll(real_.c_str()), 1);
  {
    CDGWeightCatalog catalog(Plugins());
    catalog.SetWeightType(0, 1);
    EXPECT_EQ(RunCatalog(catalog, [](CDGWeightCatalog&) -> INT_PTR { return IDOK; }), IDOK);
    EXPECT_EQ(catalog.m_iSelWeightType, 1);
  }
  CDGWeightCatalog catalog(Plugins());
  catalog.SetWeightType(0, 0);
  const INT_PTR result = RunCatalog(catalog, [](CDGWeightCatalog& dialog) -> INT_PTR {
    CWNDWeightCatalogItem* cell = dialog.m_aItems.GetAt(2);
    VeskSendMouseInput(cell->GetSafeHwnd(), WM_LBUTTONDOWN, 10, 10, MK_LBUTTON, 0);
    VeskSendMouseInput(cell->GetSafeHwnd(), WM_LBUTTONUP, 10, 10, 0, 0);
    return 0;
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(catalog.m_iSelWeightType, 2);
}

TEST_F(WeightCatalogTest, CurveCountsAreHeldToTheHostsRange) {
  ASSERT_EQ(Plugins().AddWeightDll((ProgramFolder() + "/testlibs/model/FakeCurveHostile.so").c_str()), 1);
  CDGWeightCatalog many(Plugins());
  EXPECT_EQ(many.m_aItems.GetSize(), kMaxCurvesPerPlugin);
  Plugins().RemoveAll();
  Plugins().AddWeightDll((ProgramFolder() + "/testlibs/model/FakeCurveOldInterface.so").c_str());
  CDGWeightCatalog none(Plugins());
  EXPECT_EQ(none.m_aItems.GetSize(), 0);
  EXPECT_EQ(RunCatalog(none, [](CDGWeightCatalog&) -> INT_PTR { return IDCANCEL; }), IDCANCEL);
}

}  // namespace
