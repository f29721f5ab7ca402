// The device server: which devices exist, render targets, texture loading,
// and the camera's projection and view matrices.
#include <gtest/gtest.h>

#include "Camera.h"
#include "DeviceGL.h"
#include "RenderDeviceServer.h"
#include "RenderTarget.h"
#include "DibSurface.h"

TEST(DeviceServerTest, OpenGLAloneIsEnoughToCreate) {
  CRenderDeviceServer server;
  EXPECT_FALSE(server.IsEnableDevice(DEVICE_DEVTYPE_GL));
  ASSERT_EQ(server.Create(nullptr), 1);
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
