// The export command's list of distinct materials: what counts as the same
// material.
#include "MaterialList.h"
#include "ShellTestSupport.h"

namespace {

// Zeroing the whole struct first leaves the ambient, specular and emissive colours at 0 and, with
// a null texture, the flag at 0 and TNM empty, so two calls with equal arguments give equal
// materials.
ME_MATERIAL Material(const char* name, const char* texture) {
  ME_MATERIAL m;
  std::memset(&m, 0, sizeof(m));
  std::strcpy(m.MNM, name);
  for (int i = 0; i < 4; ++i) m.DEF[i] = 0.5f;
  m.POW = 5.0f;
  if (texture) {
    m.m_byTexture = 1;
    std::strcpy(m.TNM, texture);
  }
  return m;
}

// Copies the compared values field by field, so a material from Material() and its record differ
// only where a case changes something. Any nonzero texture flag becomes 1.
EXPORT_MATERIAL Record(const ME_MATERIAL& m) {
  EXPORT_MATERIAL r;
  std::memset(&r, 0, sizeof(r));
  r.m_iSize = sizeof(r);
  r.m_byTexture = m.m_byTexture ? 1 : 0;
  std::strcpy(r.m_szTexture, m.TNM);
  std::strcpy(r.m_szName, m.MNM);
  std::memcpy(r.m_fDiffuse, m.DEF, sizeof(r.m_fDiffuse));
  std::memcpy(r.m_fAmbient, m.AMB, sizeof(r.m_fAmbient));
  std::memcpy(r.m_fSpecular, m.SPE, sizeof(r.m_fSpecular));
  std::memcpy(r.m_fEmissive, m.EMI, sizeof(r.m_fEmissive));
  r.m_fPower = m.POW;
  return r;
}

}  // namespace

TEST(MaterialListTest, FindsTheFirstEqualMaterial) {
  CMaterialList list;
  EXPECT_EQ(list.FindMach(Material("skin", nullptr)), -1);
  // The order of adding fixes the expected indices: "skin" is 0, the textured cloth 1.
  list.AddTail(Record(Material("skin", nullptr)));
  list.AddTail(Record(Material("ア cloth", "Tex/Cloth.BMP")));

  struct Case {
    const char* what;
    ME_MATERIAL material;
    int found;
  };
  // Only the power differs from record 0, 5.5 against 5.0, so nothing else can cause the -1.
  ME_MATERIAL otherPower = Material("skin", nullptr);
  otherPower.POW = 5.5f;
  ME_MATERIAL untextured = Material("ア cloth", nullptr);
  // TNM holds text while m_byTexture stays 0; record 1 has the same name but its flag is 1.
  std::strcpy(untextured.TNM, "whatever");
  const Case cases[] = {
      {"same", Material("skin", nullptr), 0},
      {"name case", Material("SKIN", nullptr), 0},
      {"longer name", Material("skins", nullptr), -1},
      {"power", otherPower, -1},
      {"texture name case", Material("ア CLOTH", "tex/cloth.bmp"), 1},
      // The second byte of ヂ is the letter 'a' of ア's second byte 'A': a
      // byte-wise fold would take them for one character.
      {"double-byte character", Material("ヂ cloth", "Tex/Cloth.BMP"), -1},
      {"texture flag", untextured, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(list.FindMach(c.material), c.found) << c.what;
}
