// The Metasequoia reader in the order the import calls it: materials, object
// headers, then every object with its arrays.
#include <cstdlib>

#include "FuzzInput.h"
#include "MqoReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CMQOFile file;
  if (!file.OpenRead(fuzz::WriteInput(data, size))) return 0;
  CArrayBuffer<MQO_MATERIAL> materials;
  if (file.GetMaterialCount() > 0) file.ReadMaterial(materials);
  const int objects = file.GetObjectCount();
  for (int i = 0; i < objects; ++i) {
    MQO_OBJECT header;
    file.ReadObject(header, nullptr, nullptr, i);
    MQO_OBJECT object;
    CArrayBuffer<CVector3> positions;
    CArrayBuffer<MQO_FACE> faces;
    file.ReadObject(object, &positions, &faces, i);
    if (object.m_iVertexNum != header.m_iVertexNum || object.m_iFaceNum != header.m_iFaceNum) std::abort();
    if (static_cast<long long>(positions.GetSize()) > static_cast<long long>(size)) std::abort();
  }
  return 0;
}
