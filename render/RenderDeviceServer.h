// The program's render devices, one per device type (0 Direct3D 8, 1
// OpenGL), owned by the main frame for the whole run. Views ask it which
// types exist, let it make their render targets, and the document lets it
// load the texture pictures of materials.
#pragma once

#include "IntGeometry.h"
#include "ObjectBase.h"
#include "RenderTypes.h"
#include "RenderWorkers.h"

class CWnd;
class CDeviceBase;
class CMEMaterial;
class CPixelImage;
class CRenderTarget;

class CRenderDeviceServer : public CObjectBase {
 public:
  CRenderDeviceServer();
  ~CRenderDeviceServer() override;
  CRenderDeviceServer(const CRenderDeviceServer&) = delete;
  CRenderDeviceServer& operator=(const CRenderDeviceServer&) = delete;

  // Makes every device it can; 1 when at least one exists.
  BOOL Create(CWnd* pFrame);
  void CleanUp();
  BOOL IsEnableDevice(BYTE byDevType) const;
  // The device of the type, or null when it does not exist. On a render
  // worker (RenderWorkers.h) the worker's own device of the type, or null
  // while none was made for it.
  CDeviceBase* GetDevice(BYTE byDevType) const;

  // Makes each render worker its own device of the type, like the device of
  // that type (on the user-interface thread, before the workers draw); 1
  // when every worker has one. Devices of one scene cannot be shared by
  // threads: each holds its context and the state of its scene. After a
  // failure the type is not tried again (its views draw on the
  // user-interface thread).
  BOOL PrepareWorkerDevices(BYTE byDevType);
  // Makes the target's half of the type drawable by the worker's device
  // (the Direct3D half belongs to one device); 1 when it is.
  BOOL PrepareWorkerTarget(CRenderTarget* pTarget, BYTE byDevType, int slot);

  // Each existing device makes its half of the target; a half that failed
  // is marked unusable in the target. Returns 1.
  BOOL CreateRenderTarget(CRenderTarget* pTarget, CWnd* pView, const CIntPoint& size);
  // Finds the texture file (a relative name in the folder first, then as
  // named, else its file name in the folder) and reads it; shows a message
  // naming the texture and returns 0 when that fails.
  BOOL LoadPicture(CPixelImage* pImage, LPCSTR fileName, LPCSTR folder);
  // Loads the material's texture picture and lets every device prepare it;
  // on failure the material keeps its texture name, has no picture (it is
  // drawn untextured) and 0 is returned.
  BOOL CreateMaterial(CMEMaterial* pMaterial, LPCSTR folder);

 private:
  // None when Direct3D or the device chooser is not available: the program
  // then runs on OpenGL alone.
  CDeviceBase* CreateDeviceDX(CWnd* pFrame);
  CDeviceBase* CreateDeviceGL(CWnd* pFrame);
  BOOL LoadPictureFromBMP(CPixelImage* pImage, LPCSTR path);

  CDeviceBase* m_pDevice[DEVICE_DEVTYPE_NUM];
  CDeviceBase* m_pWorkerDevice[kRenderWorkerCount][DEVICE_DEVTYPE_NUM];
  BOOL m_bWorkersFailed[DEVICE_DEVTYPE_NUM];
};

// The program's one server for the views, the preview and the dialogs that
// ask which devices there are: the one its owner (the main frame) holds at
// the moment of the call; none while no owner is registered.
CRenderDeviceServer* GetRenderDeviceServer();
// The owner registers how to reach its server (nullptr: no owner).
typedef CRenderDeviceServer* (*PFN_GETRENDERDEVICESERVER)(void* owner);
void SetRenderDeviceServerOwner(PFN_GETRENDERDEVICESERVER get, void* owner);
