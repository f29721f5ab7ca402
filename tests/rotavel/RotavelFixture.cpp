/*
 * Binds the library's entries at run time and builds the hosts, controllers and mouse drags that
 * the tests share. SetUp loads the library before it makes the default host, and the windows and
 * handles made through the helpers are listed so that TearDown can release them. Settings travel
 * to a controller in a state record through SetState; Matrix and State read the result back and
 * fail the test if the handle is refused.
 */
#include "RotavelFixture.h"

#include <cstring>

#include "LibraryEntries.h"

namespace rotavel_test {

namespace {
const char kHostClass[] = "RotavelTestHost";

LRESULT CALLBACK HostProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, uMsg, wParam, lParam);
}
}  // namespace

// A missing entry does not stop the binding; the final test of all nine pointers decides the
// result. On that failure the module stays loaded until Free.
int RotavelEntries::Load() {
  hModule = LoadLibraryA("Rotavel.dll");
  if (hModule == NULL) return 0;
  testsupport::BindEntry(Create, hModule, "Dll_Create");
  testsupport::BindEntry(CleanUp, hModule, "Dll_CleanUp");
  testsupport::BindEntry(Ver, hModule, "Dll_Ver");
  testsupport::BindEntry(GetConWnd, hModule, "Dll_GetConWnd");
  testsupport::BindEntry(GetMatrix, hModule, "Dll_GetMatrix");
  testsupport::BindEntry(Message, hModule, "Dll_Message");
  testsupport::BindEntry(SetState, hModule, "Dll_SetState");
  testsupport::BindEntry(GetState, hModule, "Dll_GetState");
  testsupport::BindEntry(ResetPos, hModule, "Dll_ResetPos");
  return Create && CleanUp && Ver && GetConWnd && GetMatrix && Message && SetState && GetState && ResetPos;
}

void RotavelEntries::Free() {
  if (hModule != NULL) FreeLibrary(hModule);
  // Clearing the handle makes a second Free do nothing, which matters when a test has already
  // unloaded the library itself.
  hModule = NULL;
}

void ChangeCounter::OnChange(void* pParam, DWORD dwId, DWORD dwZero) {
  auto* self = static_cast<ChangeCounter*>(pParam);
  ++self->iCalls;
  self->dwLastId = dwId;
  self->dwLastZero = dwZero;
  // The matrix is requested while the library is still inside the call that caused the change. A
  // counter registered without Count has no entries and only counts.
  if (self->pEntries != nullptr) self->pEntries->GetMatrix(self->hController, 1, self->lastMatrix.m);
}

void RotavelTest::SetUp() {
  // A failure here skips the test body, but GoogleTest still runs TearDown, which copes with empty
  // lists and no module.
  ASSERT_EQ(lib.Load(), 1) << "Rotavel.so or one of its entries is missing";
  WNDCLASSA wc{};
  wc.lpfnWndProc = HostProc;
  wc.lpszClassName = kHostClass;
  wc.hCursor = LoadCursorA(NULL, IDC_ARROW);
  // The class outlives a single test, so later registrations in the same process fail. The result
  // is ignored because the existing class serves as well.
  RegisterClassA(&wc);
  hwndHost = MakeHost(400, 300);
}

void RotavelTest::TearDown() {
  // The order matters: controllers go before the hosts their strips live in, and the remaining
  // messages are pumped while the library's code is still loaded.
  for (HVIEWCONTROLLER h : controllers) lib.CleanUp(h);
  for (HWND hwnd : hosts) DestroyWindow(hwnd);
  VeskPumpMessages();
  lib.Free();
}

HWND RotavelTest::MakeHost(int iWidth, int iHeight) {
  HWND hwnd = CreateWindowExA(0, kHostClass, "", WS_POPUP | WS_VISIBLE, 60, 40, iWidth, iHeight, NULL, NULL, NULL,
                              NULL);
  EXPECT_NE(hwnd, nullptr);
  hosts.push_back(hwnd);
  return hwnd;
}

HVIEWCONTROLLER RotavelTest::MakeController(HWND hwnd) {
  HVIEWCONTROLLER h = lib.Create(hwnd != NULL ? hwnd : hwndHost);
  EXPECT_NE(h, nullptr);
  if (h != nullptr) controllers.push_back(h);
  return h;
}

void RotavelTest::Count(HVIEWCONTROLLER hController, ChangeCounter& rCounter) {
  rCounter.pEntries = &lib;
  rCounter.hController = hController;
  MATRIX_CONTROLLER_STATE s;
  s.SetChangeCallback(&rCounter, &ChangeCounter::OnChange, 77);
  lib.SetState(hController, &s);
}

HWND RotavelTest::Control(HVIEWCONTROLLER hController, int iId) const {
  return GetDlgItem(lib.GetConWnd(hController), iId);
}

CMatrix4 RotavelTest::Matrix(HVIEWCONTROLLER hController, DWORD dwType) const {
  CMatrix4 m;
  // Zeroed first, so that a refused call leaves defined values to compare.
  std::memset(m.m, 0, sizeof(m.m));
  EXPECT_EQ(lib.GetMatrix(hController, dwType, m.m), 1);
  return m;
}

MATRIX_CONTROLLER_STATE RotavelTest::State(HVIEWCONTROLLER hController) const {
  MATRIX_CONTROLLER_STATE s;
  EXPECT_EQ(lib.GetState(hController, &s), 1);
  return s;
}

HVIEWCONTROLLER RotavelTest::MakeCamera(BYTE byPreset, const CVector3& angles, float fDistance) {
  HVIEWCONTROLLER h = MakeController();
  MATRIX_CONTROLLER_STATE s;
  s.SetViewMode(byPreset);
  s.SetInitRotation(angles.x, angles.y, angles.z);
  s.SetInitDistance(fDistance);
  lib.SetState(h, &s);
  // SetState only stores the initial angles and distance; without the reset the cameras would not
  // take them over.
  lib.ResetPos(h);
  return h;
}

RECT RotavelTest::RectInParent(HWND hwnd) const {
  RECT r;
  GetWindowRect(hwnd, &r);
  // A count of 2 maps the rectangle as two points, its top left and bottom right corners.
  MapWindowPoints(NULL, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void RotavelTest::Drag(HWND hwndPane, const std::vector<POINT>& steps) {
  RECT client;
  GetClientRect(hwndPane, &client);
  POINT at{client.right / 2, client.bottom / 2};
  VeskSendMouseInput(hwndPane, WM_LBUTTONDOWN, at.x, at.y, MK_LBUTTON, 0);
  for (const POINT& step : steps) {
    at.x += step.x;
    at.y += step.y;
    VeskSendMouseInput(hwndPane, WM_MOUSEMOVE, at.x, at.y, MK_LBUTTON, 0);
  }
  VeskSendMouseInput(hwndPane, WM_LBUTTONUP, at.x, at.y, 0, 0);
}

void ExpectRows(const CMatrix4& m, const float (&rows)[4][3], float fTolerance) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.m[4 * r + c], rows[r][c], fTolerance) << "row " << r << " column " << c;
  }
  EXPECT_EQ(m.m[3], 0.0f);
  EXPECT_EQ(m.m[7], 0.0f);
  EXPECT_EQ(m.m[11], 0.0f);
  EXPECT_NEAR(m.m[15], 1.0f, 1e-6f);
}

}  // namespace rotavel_test
