// Light and material records for the Direct3D device.
#pragma once

#include <cstring>

#include "DXObject.h"
#include "Math3D.h"

// Builds a light record in memory; the setters change nothing on a device. Position, specular
// colour, attenuation and the spot fields have no setter and are reached through the writable
// GetLight().
class CDXLight : public CDXObject {
 public:
  // All zero leaves Type at 0, which is no D3DLIGHTTYPE value (they start at D3DLIGHT_POINT, 1),
  // so SetType must run before the record is given to a device.
  CDXLight() { std::memset(&m_Light, 0, sizeof(m_Light)); }
  ~CDXLight() override {}

  void SetDiffuse(const CColorRGBA& c) { m_Light.Diffuse = D3DCOLORVALUE{c.r, c.g, c.b, c.a}; }
  void SetAmbient(const CColorRGBA& c) { m_Light.Ambient = D3DCOLORVALUE{c.r, c.g, c.b, c.a}; }
  void SetDirection(const CVector3& v) { m_Light.Direction = D3DVECTOR{v.x, v.y, v.z}; }
  void SetRange(float range) { m_Light.Range = range; }
  void SetType(D3DLIGHTTYPE type) { m_Light.Type = type; }
  D3DLIGHT8& GetLight() { return m_Light; }
  const D3DLIGHT8& GetLight() const { return m_Light; }

 protected:
  D3DLIGHT8 m_Light;
};

class CDXMaterial : public CDXObject {
 public:
  // The call is qualified because an override in a derived class would not run during construction
  // anyway. The memset covers just the platform record, not the object with its virtual functions.
  CDXMaterial() { CDXMaterial::Clear(); }
  ~CDXMaterial() override {}

  virtual void Clear() { std::memset(&m_Material, 0, sizeof(m_Material)); }

  void SetDiffuse(float r, float g, float b, float a) { m_Material.Diffuse = D3DCOLORVALUE{r, g, b, a}; }
  void SetAmbient(float r, float g, float b, float a) { m_Material.Ambient = D3DCOLORVALUE{r, g, b, a}; }
  void SetSpecular(float r, float g, float b, float a) { m_Material.Specular = D3DCOLORVALUE{r, g, b, a}; }
  void SetEmissive(float r, float g, float b, float a) { m_Material.Emissive = D3DCOLORVALUE{r, g, b, a}; }
  void SetPower(float power) { m_Material.Power = power; }
  void CopyFrom(const D3DMATERIAL8& material) { m_Material = material; }
  const D3DMATERIAL8& GetMaterial() const { return m_Material; }

 protected:
  D3DMATERIAL8 m_Material;
};
