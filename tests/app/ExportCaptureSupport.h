// The export records as the capture plug-in saw them, copied into plain
// values while the host still owned them, and the plumbing that installs
// that plug-in in a test's Export folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ExportRecords.h"
#include "windows.h"

// Flattens the export record tree a plug-in receives into vectors and strings that a test can
// compare after the export has returned. Building a CaptureInstall hands the plug-in module a
// function pointer, CapturedExport::Capture, together with the address of the CapturedExport to
// fill. When the plug-in calls back, Capture rebuilds that object from the EXPORT_DATA, using
// CopyMesh for the separate meshes and the merged one alike. The CapturedExport is held by plain
// pointer, so it has to outlive the exports that report to it.
struct CapturedKey {
  int frame;
  float pos[3], rot[4], scale[3];
};

// motions[m][n] is key n of track m; m is the track's position in the joint's motion array, not a
// motion id.
struct CapturedJoint {
  int id, parent;
  float pos[3], offset[3];
  std::string name;
  std::vector<int> children;
  std::vector<std::vector<CapturedKey>> motions;
};

// joints and weights run in parallel: joints {2, 1} with weights {0.25, 0.75} gives joint 2 a
// quarter. Slots of weight zero are kept as well.
struct CapturedVertex {
  int id;
  float pos[3];
  std::vector<int> joints;
  std::vector<float> weights;
};

// uvs is flat, u then v for each coordinate, so 7 coordinates fill 14 floats.
struct CapturedMesh {
  std::string name;
  std::vector<CapturedVertex> vertices;
  std::vector<EXPORT_FACE> faces;
  std::vector<float> uvs;
  int useJoints, parentJoint;
  int maxVertexJoint, maxFaceJoint;
};

struct CapturedExport {
  int calls = 0;
  std::string path;
  std::vector<CapturedJoint> joints;
  std::vector<CapturedMesh> meshes;
  CapturedMesh merged;
  std::vector<EXPORT_MATERIAL> materials;
  std::vector<std::pair<int, std::string>> motions;

  static CapturedMesh CopyMesh(const EXPORT_MESH& mesh) {
    CapturedMesh out;
    out.name = mesh.m_szName;
    for (int i = 0; i < mesh.m_pdtVertexArray->m_iNum; ++i) {
      const EXPORT_VERTEX& v = mesh.m_pdtVertexArray->m_pdtVertex[i];
      CapturedVertex c{v.m_iId, {v.m_fPos[0], v.m_fPos[1], v.m_fPos[2]}, {}, {}};
      // The joint count belongs to the vertex array, so each vertex of a mesh gets equally many
      // entries.
      for (int k = 0; k < mesh.m_pdtVertexArray->m_iJointNum; ++k) {
        c.joints.push_back(v.m_piJointId[k]);
        c.weights.push_back(v.m_pfWeight[k]);
      }
      out.vertices.push_back(c);
    }
    const EXPORT_FACE* faces = GetExportElements<EXPORT_FACE>(mesh.m_pdtFaceArray);
    out.faces.assign(faces, faces + mesh.m_pdtFaceArray->m_iNum);
    // m_iNum counts coordinates, not floats, hence the doubling; a count of 0 leaves uvs empty.
    out.uvs.assign(mesh.m_pdtTexUVArray->m_pfUV, mesh.m_pdtTexUVArray->m_pfUV + 2 * mesh.m_pdtTexUVArray->m_iNum);
    out.useJoints = mesh.m_iUseJointNum;
    out.parentJoint = mesh.m_iParentJoint;
    out.maxVertexJoint = mesh.m_iMaxVertexJoint;
    out.maxFaceJoint = mesh.m_iMaxFaceJoint;
    return out;
  }

  // Static so that it fits the plug-in's plain callback type; the object to fill arrives through
  // context.
  static void Capture(const EXPORT_DATA* data, const char* path, void* context) {
    auto* self = static_cast<CapturedExport*>(context);
    *self = CapturedExport();
    // Everything from an earlier export was just cleared, so this is a flag and not a tally: two
    // exports in a row still leave 1.
    self->calls = 1;
    self->path = path;
    const EXPORT_JOINT* joints = GetExportElements<EXPORT_JOINT>(data->m_pdtJointArray);
    for (int i = 0; i < data->m_pdtJointArray->m_iNum; ++i) {
      const EXPORT_JOINT& j = joints[i];
      CapturedJoint c{j.m_iId, j.m_iParentId, {j.m_fPos[0], j.m_fPos[1], j.m_fPos[2]},
                      {j.m_fOffset[0], j.m_fOffset[1], j.m_fOffset[2]}, j.m_szName, {}, {}};
      const int* children = GetExportElements<int>(j.m_pdtChildArray);
      c.children.assign(children, children + j.m_pdtChildArray->m_iNum);
      const EXPORT_JOINTMOTION* tracks = GetExportElements<EXPORT_JOINTMOTION>(j.m_pdtMotionArray);
      for (int m = 0; m < j.m_pdtMotionArray->m_iNum; ++m) {
        std::vector<CapturedKey> keys;
        const EXPORT_KEYFRAME* k = GetExportElements<EXPORT_KEYFRAME>(tracks[m].m_pdtKeyFrameArray);
        for (int n = 0; n < tracks[m].m_pdtKeyFrameArray->m_iNum; ++n)
          keys.push_back({k[n].m_iFrame,
                          {k[n].m_fPos[0], k[n].m_fPos[1], k[n].m_fPos[2]},
                          {k[n].m_fRot[0], k[n].m_fRot[1], k[n].m_fRot[2], k[n].m_fRot[3]},
                          {k[n].m_fScale[0], k[n].m_fScale[1], k[n].m_fScale[2]}});
        // Pushed even when the track has no keys, so that index m keeps matching the track.
        c.motions.push_back(keys);
      }
      self->joints.push_back(c);
    }
    const EXPORT_MESH* meshes = GetExportElements<EXPORT_MESH>(data->m_pdtMeshArray);
    for (int i = 0; i < data->m_pdtMeshArray->m_iNum; ++i) self->meshes.push_back(CopyMesh(meshes[i]));
    self->merged = CopyMesh(*data->m_pdtLMesh);
    const EXPORT_MATERIAL* materials = GetExportElements<EXPORT_MATERIAL>(data->m_pdtMaterialArray);
    self->materials.assign(materials, materials + data->m_pdtMaterialArray->m_iNum);
    const EXPORT_MOTION* motions = GetExportElements<EXPORT_MOTION>(data->m_pdtMotionArray);
    for (int i = 0; i < data->m_pdtMotionArray->m_iNum; ++i)
      self->motions.push_back({motions[i].m_iMotionId, motions[i].m_szName});
  }
};

// The folder of the test program, where the build lays out Export/,
// Weight/ and the test libraries.
inline std::string TestProgramFolder() {
  // A null module handle asks for the running executable's own path.
  char exe[4096] = {0};
  GetModuleFileNameA(nullptr, exe, sizeof(exe));
  return std::filesystem::path(exe).parent_path().string();
}

// Only builds the path: "capture" ends in formats_export_capture.so. A missing file shows up when
// the caller copies it.
inline std::string FakeExportPlugin(const char* kind) {
  return TestProgramFolder() + "/testlibs/formats/formats_export_" + kind + ".so";
}

// Copies the capture plug-in into the Export folder and keeps it loaded, so
// that the host's loads reach the same copy, which reports to the capture.
class CaptureInstall {
 public:
  // The folder must already exist, since copy_file throws otherwise. The copy has to come before
  // the load, which opens the target path.
  CaptureInstall(const std::string& exportFolder, CapturedExport* capture, const char* fileName = "Capture.so") {
    const std::string target = exportFolder + "/" + fileName;
    std::filesystem::copy_file(FakeExportPlugin("capture"), target, std::filesystem::copy_options::overwrite_existing);
    m_module = LoadLibraryA(target.c_str());
    using SetFn = void (*)(void (*)(const EXPORT_DATA*, const char*, void*), void*);
    // A library without this entry point still counts as loaded, but nothing is registered and
    // calls stays 0.
    if (auto set = reinterpret_cast<SetFn>(GetProcAddress(m_module, "Fake_SetExportCapture")))
      set(&CapturedExport::Capture, capture);
  }
  // Gives back the constructor's own reference to the module; the copied file stays in the folder.
  ~CaptureInstall() {
    if (m_module) FreeLibrary(m_module);
  }
  bool IsLoaded() const { return m_module != nullptr; }

 private:
  HMODULE m_module = nullptr;
};
