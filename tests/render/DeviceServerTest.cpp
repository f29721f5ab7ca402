// The device server: which devices exist, render targets, texture loading,
// and the camera's projection and view matrices.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "Camera.h"
#include "DeviceGL.h"
#include "RenderDeviceServer.h"
#include "RenderTarget.h"
#include "DibSurface.h"
#include "Mesh.h"
#include "PixelImage.h"
#include "RenderTestSupport.h"

TEST(DeviceServerTest, OpenGLAloneIsEnoughToCreate) {
  // Direct3D switched off: only the OpenGL device can exist.
  setenv("VESK_NO_D3D", "1", 1);
  CRenderDeviceServer server;
  EXPECT_FALSE(server.IsEnableDevice(DEVICE_DEVTYPE_GL));
  const BOOL bCreated = server.Create(nullptr);
  unsetenv("VESK_NO_D3D");
  ASSERT_EQ(bCreated, 1);
  EXPECT_EQ(server.IsEnableDevice(DEVICE_DEVTYPE_DX), 0);
  EXPECT_EQ(server.IsEnableDevice(DEVICE_DEVTYPE_GL), 1);
  EXPECT_EQ(server.IsEnableDevice(7), 0);
  EXPECT_EQ(server.GetDevice(DEVICE_DEVTYPE_DX), nullptr);
  ASSERT_NE(dynamic_cast<CDeviceGL*>(server.GetDevice(DEVICE_DEVTYPE_GL)), nullptr);

  CRenderTarget target;
  EXPECT_EQ(server.CreateRenderTarget(&target, nullptr, CIntPoint(512, 512)), 1);
  EXPECT_TRUE(target.IsUsable(DEVICE_DEVTYPE_GL));
  EXPECT_FALSE(target.IsUsable(DEVICE_DEVTYPE_DX));
  EXPECT_EQ(target.GetGLTarget()->GetSize().x, 512);
  EXPECT_EQ(target.GetGLTarget()->GetSize().y, 512);
  EXPECT_EQ(target.GetGLTarget()->GetBitCount(), 24);
}

namespace {

// A folder of its own for each test, removed afterwards.
class TextureFolder {
 public:
  TextureFolder() {
    static int serial = 0;
    m_Path = std::filesystem::temp_directory_path() /
             ("vesk_render_" + std::to_string(std::random_device{}()) + "_" +
              std::to_string(reinterpret_cast<uintptr_t>(this)) + "_" + std::to_string(serial++));
    std::filesystem::create_directories(m_Path);
  }
  ~TextureFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_Path, ignored);
  }
  std::string Path() const { return m_Path.string(); }
  std::string File(const std::string& name) const { return (m_Path / name).string(); }
  // A 2 x 1 24-bit BMP: a red and a blue pixel.
  void WriteBmp(const std::string& name) const {
    const unsigned char bytes[] = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
                                   40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 8, 0, 0, 0,
                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   0, 0, 255, 255, 0, 0, 0, 0};
    std::ofstream(File(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }
  void WriteText(const std::string& name, const std::string& text) const { std::ofstream(File(name)) << text; }

 private:
  std::filesystem::path m_Path;
};

class TextureSearchTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server.Create(nullptr)); }
  BOOL Load(const std::string& name) { return server.LoadPicture(&picture, name.c_str(), folder.Path().c_str()); }

  CRenderDeviceServer server;
  TextureFolder folder;
  CPixelImage picture;
};

TEST_F(TextureSearchTest, TheNameAsGivenIsReadFirst) {
  CheckCounter boxes;
  folder.WriteBmp("skin.bmp");
  EXPECT_EQ(Load(folder.File("skin.bmp")), 1);
  EXPECT_TRUE(boxes.Messages().empty());
  EXPECT_EQ(picture.GetSize().x, 2);
  EXPECT_EQ(picture.Format().GetBitCount(), 32);
  // Red then blue, alpha 255, in the picture's B, G, R, A bytes.
  const BYTE* p = picture.Format().GetRow(0);
  EXPECT_EQ(p[2], 255);
  EXPECT_EQ(p[3], 255);
  EXPECT_EQ(p[4], 255);
  EXPECT_EQ(p[6], 0);
}

TEST_F(TextureSearchTest, AFolderThatNoLongerExistsFallsBackToTheFileNameInTheFolder) {
  CheckCounter boxes;
  folder.WriteBmp("Skin.bmp");
  for (const char* name : {"C:\\textures\\old\\Skin.bmp", "/gone/away/SKIN.BMP", "skin.bmp"}) {
    picture.Fill(0);
    EXPECT_EQ(Load(name), 1) << name;
  }
  EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(TextureSearchTest, MissingAndUnreadableFilesAreReportedOnce) {
  CheckCounter boxes;
  folder.WriteText("notes.bmp", "not a picture");
  folder.WriteBmp("a.bmp");
  EXPECT_EQ(Load("C:\\x\\nothing.bmp"), 0);
  // Search patterns name no file, even where one would match.
  EXPECT_EQ(Load("*.bmp"), 0);
  EXPECT_EQ(Load("?.bmp"), 0);
  EXPECT_EQ(Load(""), 0);
  EXPECT_EQ(Load("C:\\x\\notes.bmp"), 0);
  // A pipe is no picture: turned away at once instead of holding the program.
  ASSERT_EQ(mkfifo(folder.File("pipe.bmp").c_str(), 0644), 0);
  EXPECT_EQ(Load("pipe.bmp"), 0);
  ASSERT_EQ(boxes.Messages().size(), 6u);
  EXPECT_EQ(boxes.Messages()[0], "C:\\x\\nothing.bmp\nテクスチャピクチャーが見つかりません");
  EXPECT_EQ(boxes.Messages()[1], "*.bmp\nテクスチャピクチャーが見つかりません");
  EXPECT_EQ(boxes.Messages()[2], "?.bmp\nテクスチャピクチャーが見つかりません");
  EXPECT_EQ(boxes.Messages()[3], "\nテクスチャピクチャーが見つかりません");
  EXPECT_EQ(boxes.Messages()[4], "C:\\x\\notes.bmpテクスチャピクチャーの読み込みに失敗しました");
  EXPECT_EQ(boxes.Messages()[5], "pipe.bmp\nテクスチャピクチャーが見つかりません");
}

TEST_F(TextureSearchTest, ARelativeNameIsFoundInTheModelsFolderWithEitherSeparator) {
  CheckCounter boxes;
  // The file part alone, in the model's folder, is no picture: only the
  // named subfolder's file is the right one.
  folder.WriteText("skin.bmp", "not a picture");
  std::filesystem::create_directories(folder.File("tex"));
  folder.WriteBmp("tex/skin.bmp");
  // "表" is 0x95 0x5C in code page 932 (the literals' code page): its second
  // byte is no separator. On disk the folder's name is UTF-8.
  const std::filesystem::path table = std::filesystem::path(folder.Path()) / std::filesystem::path(u8"表");
  std::filesystem::create_directories(table);
  std::filesystem::copy_file(folder.File("tex/skin.bmp"), table / "face.bmp");
  for (const char* name : {"tex\\skin.bmp", "tex/skin.bmp", "表\\face.bmp"}) {
    picture.Fill(0);
    EXPECT_EQ(Load(name), 1) << name;
    EXPECT_EQ(picture.GetSize().x, 2) << name;
  }
  EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(TextureSearchTest, AMaterialWhoseTextureFailsKeepsItsTextureNameWithOneMessage) {
  CheckCounter boxes;
  folder.WriteBmp("face.bmp");
  CMEMaterial found, missing, plain;
  found.m_mtMaterial.m_byTexture = 1;
  std::strcpy(found.m_mtMaterial.TNM, "D:\\model\\FACE.bmp");
  missing.m_mtMaterial.m_byTexture = 1;
  std::strcpy(missing.m_mtMaterial.TNM, "hair.bmp");
  EXPECT_EQ(server.CreateMaterial(&found, folder.Path().c_str()), 1);
  EXPECT_EQ(found.m_mtMaterial.m_byTexture, 1);
  ASSERT_NE(found.GetTextureImage(), nullptr);
  EXPECT_EQ(static_cast<CPixelImage*>(found.GetTextureImage())->GetSize().x, 2);
  EXPECT_EQ(server.CreateMaterial(&missing, folder.Path().c_str()), 0);
  // The name stays for the next save and the exports; without a picture the
  // material is drawn untextured.
  EXPECT_EQ(missing.m_mtMaterial.m_byTexture, 1);
  EXPECT_STREQ(missing.m_mtMaterial.TNM, "hair.bmp");
  EXPECT_EQ(missing.GetTextureImage(), nullptr);
  EXPECT_EQ(server.CreateMaterial(&plain, folder.Path().c_str()), 1);
  EXPECT_EQ(plain.GetTextureImage(), nullptr);
  ASSERT_EQ(boxes.Messages().size(), 1u);
  EXPECT_NE(boxes.Messages()[0].find("hair.bmp"), std::string::npos);
}

TEST(CameraTest, ProjectionMatricesOfBothDeviceTypes) {
  CCamera camera;
  camera.SetProState(60.0f, 1.0f, 1.0f, 100.0f);
  float dx[16], gl[16];
  camera.GetProjMatrix(DEVICE_DEVTYPE_DX, dx);
  camera.GetProjMatrix(DEVICE_DEVTYPE_GL, gl);
  EXPECT_NEAR(dx[0], 1.7320508f, 1e-5f);
  EXPECT_NEAR(dx[5], 1.7320508f, 1e-5f);
  EXPECT_NEAR(dx[10], -1.0101010f, 1e-6f);
  EXPECT_NEAR(dx[14], -1.0101010f, 1e-6f);
  EXPECT_EQ(dx[11], -1.0f);
  EXPECT_EQ(dx[15], 0.0f);
  EXPECT_NEAR(gl[0], 1.7320508f, 1e-4f);
  EXPECT_NEAR(gl[10], -1.0202020f, 1e-6f);
  EXPECT_NEAR(gl[14], -2.0202020f, 1e-6f);
  EXPECT_EQ(gl[11], -1.0f);
  EXPECT_EQ(gl[15], 0.0f);

  // Values that give no projection leave the output alone, as do unknown
  // device types.
  float untouched[16];
  std::fill(std::begin(untouched), std::end(untouched), 7.0f);
  CCamera flat;
  flat.SetProState(60.0f, 1.0f, 5.0f, 5.0f);
  flat.GetProjMatrix(DEVICE_DEVTYPE_GL, untouched);
  camera.GetProjMatrix(2, untouched);
  camera.GetViewMatrix(2, untouched);
  for (float v : untouched) EXPECT_EQ(v, 7.0f);
}

TEST(CameraTest, BothViewMatricesAgreeForOnePlacementAndIgnoreTheXRow) {
  CCamera camera;
  // Eye at (1, 2, 3) looking along a tilted axis.
  CVector3 z{0.3f, -0.4f, -0.866f}, y{0.0f, 0.9f, -0.4157f}, x{9, 9, 9};
  CVector3::Normalize(z, z);
  const float placement[16] = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, 1, 2, 3, 1};
  camera.SetCameraMatrix(DEVICE_DEVTYPE_DX, placement);
  camera.SetCameraMatrix(DEVICE_DEVTYPE_GL, placement);
  float dx[16], gl[16];
  camera.GetViewMatrix(DEVICE_DEVTYPE_DX, dx);
  camera.GetViewMatrix(DEVICE_DEVTYPE_GL, gl);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(dx[i], gl[i], 1e-5f) << i;
  // The eye maps to the origin.
  CMatrix4 view;
  std::memcpy(view.m, gl, sizeof gl);
  CVector3 eye{1, 2, 3}, out;
  CVector3::Transform(out, eye, view);
  EXPECT_NEAR(CVector3::Length(out), 0.0f, 1e-5f);

  CheckCounter checks;
  camera.SetCameraMatrix(2, placement);
  EXPECT_EQ(checks.Errors(), 1);
  CCamera copy;
  copy = camera;
  CMatrix4 m;
  copy.GetCameraMatrix(DEVICE_DEVTYPE_GL, m);
  EXPECT_EQ(m.m[12], 1.0f);
}

}  // namespace
