// The Metasequoia reader in the order the import calls it: materials, object
// headers, then every object with its arrays. A second reader that reads
// each object at once must accept and refuse the same objects, and deliver
// the same accepted ones.
#include <cstdlib>
#include <cstring>

#include "FuzzInput.h"
#include "MqoReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CMQOFile file;
  if (!file.OpenRead(fuzz::WriteInput(data, size))) return 0;
  CArrayBuffer<MQO_MATERIAL> materials;
  if (file.GetMaterialCount() > 0) file.ReadMaterial(materials);
  // The import refuses a file whose materials proved damaged before it reads
  // any object, and a run too long for any field (which a Material chunk
  // behind the objects may hold) stops the first reader for good; the second
  // reader never reads the materials, so the two are compared only where the
  // import goes on.
  if (file.IsDamaged()) return 0;
  const int objects = file.GetObjectCount();
  // A second reader reads every object straight away, without the header
  // pass that keeps objects for the second read: both must agree.
  CMQOFile direct;
  if (!direct.OpenRead(fuzz::InputPath().c_str())) return 0;
  for (int i = 0; i < objects; ++i) {
    MQO_OBJECT header;
    const int iHeader = file.ReadObject(header, nullptr, nullptr, i);
    MQO_OBJECT object;
    CArrayBuffer<CVector3> positions;
    CArrayBuffer<MQO_FACE> faces;
    const int iObject = file.ReadObject(object, &positions, &faces, i);
    if (iHeader != iObject) std::abort();
    if (object.m_iVertexNum != header.m_iVertexNum || object.m_iFaceNum != header.m_iFaceNum) std::abort();
    if (static_cast<long long>(positions.GetSize()) > static_cast<long long>(size)) std::abort();
    MQO_OBJECT other;
    CArrayBuffer<CVector3> otherPositions;
    CArrayBuffer<MQO_FACE> otherFaces;
    // Both orders refuse the same objects; what a refused object delivers
    // (its name as far as it could be read) is no part of the check.
    if (direct.ReadObject(other, &otherPositions, &otherFaces, i) != iObject) std::abort();
    if (iObject == 0) {
      if (positions.GetSize() != 0 || faces.GetSize() != 0 || otherPositions.GetSize() != 0 || otherFaces.GetSize() != 0)
        std::abort();
      continue;
    }
    if (std::memcmp(&other, &object, sizeof(other)) != 0) std::abort();
    if (otherPositions.GetSize() != positions.GetSize() || otherFaces.GetSize() != faces.GetSize()) std::abort();
    if (faces.GetSize() > 0 &&
        std::memcmp(otherFaces.GetData(), faces.GetData(), sizeof(MQO_FACE) * static_cast<size_t>(faces.GetSize())) != 0)
      std::abort();
  }
  return 0;
}
