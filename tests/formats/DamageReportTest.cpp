// What the readers of the four formats tell about a damaged file: numbers no
// file holds (nan, infinity, overflow) are refused with their line; a run
// too long for any field stops reading at once; what is passed over inside
// a known block is noted with its first line and the number of places; and
// a damage that loses what the document needs (a parent, a key list, a
// motion) is refused, never read as a smaller whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "DocumentFixtures.h"
#include "FormatsTestUtil.h"
#include "JointFile.h"
#include "MotionFile.h"
#include "MqoReader.h"
#include "ObjectFile.h"

using formats_test::ReadAll;
using formats_test::TempPath;
using formats_test::WriteTemp;

namespace {

// What a reader told after reading a whole file.
struct Told {
  std::string damage;
  std::string note;
  int notes = 0;
  long long bytesRead = 0;
};

Told ReadVko(const std::string& path) {
  CMEVKOFile file;
  EXPECT_EQ(1, file.OpenRead(path.c_str()));
  Told told;
  if (file.CheckHeader()) {
    CMEJointContainer joints;
    file.ReadMotionData(joints.GetMotionDataList());
    file.ReadJoint(joints.GetJointList());
    file.ReadJointMotion(joints.GetJointList());
    for (int i = 0; i < file.GetMeshCount(); ++i) {
      CMEMesh mesh;
      file.ReadMesh(mesh, i, i);
    }
  }
  told.damage = file.GetDamage();
  told.note = file.GetNote();
  told.notes = file.GetNoteCount();
  told.bytesRead = file.GetBytesRead();
  return told;
}

Told ReadVkj(const std::string& path) {
  CMEVKJFile file;
  EXPECT_EQ(1, file.OpenRead(path.c_str()));
  CMEVKJJointArray joints;
  file.ReadJoints(joints);
  return {file.GetDamage(), file.GetNote(), file.GetNoteCount(), file.GetBytesRead()};
}

Told ReadVkm(const std::string& path) {
  CMEVKMFile file;
  EXPECT_EQ(1, file.OpenRead(path.c_str()));
  CMEVKMContent content;
  file.Read(content);
  return {file.GetDamage(), file.GetNote(), file.GetNoteCount(), file.GetBytesRead()};
}

// The material count and every object with its arrays; the object faults
// are told as damage.
Told ReadMqo(const std::string& path) {
  CMQOFile file;
  EXPECT_EQ(1, file.OpenRead(path.c_str()));
  Told told;
  if (file.GetMaterialCount() > 0) {
    CArrayBuffer<MQO_MATERIAL> materials;
    file.ReadMaterial(materials);
  }
  for (int i = 0; i < file.GetObjectCount(); ++i) {
    MQO_OBJECT object;
    CArrayBuffer<CVector3> positions;
    CArrayBuffer<MQO_FACE> faces;
    file.ReadObject(object, &positions, &faces, i);
    if (told.damage.empty()) told.damage = file.GetObjectFault();
  }
  if (told.damage.empty()) told.damage = file.GetDamage();
  told.note = file.GetNote();
  told.notes = file.GetNoteCount();
  told.bytesRead = file.GetBytesRead();
  return told;
}

// The files the writers give for the rich test character.
std::string WrittenVko() {
  formats_test::Document doc;
  formats_test::BuildRichDocument(doc);
  const std::string path = TempPath("written.vko");
  formats_test::WriteDocumentFile(doc, path);
  return ReadAll(path);
}

std::string WrittenVkj() {
  CMEVKJJointArray records;
  records.SetSize(3);
  for (int i = 0; i < 3; ++i) {
    records[i]->m_iId = i;
    records[i]->m_txName = ("j" + std::to_string(i)).c_str();
  }
  records[0]->m_lstChildIds.AddTail(1);
  records[1]->m_lstChildIds.AddTail(2);
  records[2]->m_iParentId = 1;
  records[1]->m_vOriginPos = {1.0f, 2.0f, 3.0f};
  const std::string path = TempPath("written.vkj");
  {
    CMEVKJFile file;
    EXPECT_EQ(1, file.Open(path.c_str(), "wb"));
    file.WriteHeader();
    file.WriteJoints(records);
  }
  return ReadAll(path);
}

std::string WrittenVkm() {
  CMEVKMContent content;
  content.m_pMotionData->SetSize(2);
  for (int i = 0; i < 2; ++i) {
    (*content.m_pMotionData)[i]->m_iId = i * 2;
    (*content.m_pMotionData)[i]->m_txName = i ? "run" : "walk";
  }
  content.m_pJointMotions->SetSize(1);
  CMEVKMJointMotion& joint = *(*content.m_pJointMotions)[0];
  joint.m_txJointName = "Root";
  joint.m_pMotionFrames->SetSize(2);
  for (int i = 0; i < 2; ++i) {
    CMEVKMMotionFrame& frame = *(*joint.m_pMotionFrames)[i];
    frame.m_iMotionId = i * 2;
    frame.m_pKeyFrames->SetSize(1);
    InitKeyFrame((*frame.m_pKeyFrames)[0]);
    (*frame.m_pKeyFrames)[0].FVAL = 5 + i;
  }
  const std::string path = TempPath("written.vkm");
  {
    CMEVKMFile file;
    EXPECT_EQ(1, file.Open(path.c_str(), "wb"));
    file.WriteHeader();
    file.Write(content);
  }
  return ReadAll(path);
}

const std::string kMqo =
    "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\n"
    "Material 2 {\r\n\t\"a\" col(1.000 1.000 1.000 1.000) dif(0.800)\r\n\t\"b\" col(1.000 0.000 0.000 1.000) "
    "dif(1.000)\r\n}\r\n"
    "Object \"tri\" {\r\n\tvisible 15\r\n\tvertex 3 {\r\n\t\t0.0000 0.0000 0.0000\r\n\t\t1.0000 0.0000 0.0000\r\n"
    "\t\t0.0000 1.0000 0.0000\r\n\t}\r\n\tface 1 {\r\n\t\t3 V(0 1 2) M(1) UV(0 0 1 0 0 1)\r\n\t}\r\n}\r\nEof\r\n";

// The text with the first occurrence of a piece replaced.
std::string Replaced(const std::string& text, const std::string& piece, const std::string& by) {
  const size_t at = text.find(piece);
  EXPECT_NE(at, std::string::npos) << piece;
  if (at == std::string::npos) return text;
  return text.substr(0, at) + by + text.substr(at + piece.size());
}

// The 1-based line of the first occurrence of a piece.
std::string LineOf(const std::string& text, const std::string& piece) {
  const size_t at = text.find(piece);
  EXPECT_NE(at, std::string::npos) << piece;
  size_t line = 1;
  for (size_t i = 0; i < at && i < text.size(); ++i) line += text[i] == '\n';
  return std::to_string(line) + " 行目: ";
}

struct Format {
  const char* name;
  std::function<std::string()> written;
  std::function<Told(const std::string&)> read;
};

const Format kFormats[] = {
    {"vko", WrittenVko, ReadVko},
    {"vkj", WrittenVkj, ReadVkj},
    {"vkm", WrittenVkm, ReadVkm},
    {"mqo", [] { return kMqo; }, ReadMqo},
};

}  // namespace

TEST(DamageReport, NumbersConvertWholeOrTellWhatElseTheTokenHolds) {
  struct Case {
    const char* token;
    int intKind;
    int floatKind;
    float value;
  };
  const Case cases[] = {
      {"12", MENUMBER_OK, MENUMBER_OK, 12.0f},
      {"-0.500000", MENUMBER_JUNK, MENUMBER_OK, -0.5f},
      {"7x", MENUMBER_JUNK, MENUMBER_JUNK, 7.0f},
      {"1.0.0", MENUMBER_JUNK, MENUMBER_JUNK, 1.0f},
      {"x7", MENUMBER_NONE, MENUMBER_NONE, 0.0f},
      {"\x01", MENUMBER_NONE, MENUMBER_NONE, 0.0f},
      {"-", MENUMBER_NONE, MENUMBER_NONE, 0.0f},
      {"nan", MENUMBER_NONE, MENUMBER_RANGE, 0.0f},
      {"-inf", MENUMBER_NONE, MENUMBER_RANGE, 0.0f},
      {"Infinity", MENUMBER_NONE, MENUMBER_RANGE, 0.0f},
      {"1e400", MENUMBER_JUNK, MENUMBER_RANGE, 0.0f},
      {"1e39", MENUMBER_JUNK, MENUMBER_RANGE, 0.0f},
      {"3.5e38", MENUMBER_JUNK, MENUMBER_RANGE, 0.0f},
      {"1e-400", MENUMBER_JUNK, MENUMBER_OK, 0.0f},
      // A zero whose exponent is beyond every double overflowed as 1e400 did.
      {"-0.0e8089", MENUMBER_JUNK, MENUMBER_RANGE, 0.0f},
      {"0e309", MENUMBER_JUNK, MENUMBER_RANGE, 0.0f},
      {"0.0e+309", MENUMBER_JUNK, MENUMBER_RANGE, 0.0f},
      {"0e308", MENUMBER_JUNK, MENUMBER_OK, 0.0f},
      {"0e-309", MENUMBER_JUNK, MENUMBER_OK, 0.0f},
      {"0e-99999", MENUMBER_JUNK, MENUMBER_OK, 0.0f},
      {"2147483647", MENUMBER_OK, MENUMBER_OK, 2147483647.0f},
      {"2147483648", MENUMBER_RANGE, MENUMBER_OK, 2147483648.0f},
      {"-2147483649", MENUMBER_RANGE, MENUMBER_OK, -2147483649.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    const char* end = c.token + std::strlen(c.token);
    int i = -1;
    float f = -1.0f;
    EXPECT_EQ(MEParseIntChecked(c.token, end, i), c.intKind);
    EXPECT_EQ(MEParseFloatChecked(c.token, end, f), c.floatKind);
    if (c.floatKind == MENUMBER_RANGE) {
      EXPECT_EQ(f, 0.0f);  // nan and infinity never leave the readers
    } else {
      EXPECT_EQ(f, c.value);
    }
  }
}

// truncate -s 2G: no token of that length is gathered; each reader stops at
// once, having read a few kilobytes, and names the reason.
TEST(DamageReport, AFileThatIsOneLongRunIsRefusedAfterAFewKilobytes) {
  const std::string path = TempPath("run.bin");
  { std::ofstream(path, std::ios::binary); }
  std::filesystem::resize_file(path, 2LL << 30);
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.name);
    const Told told = format.read(path);
    EXPECT_NE(told.damage.find("4096 バイトを超える語"), std::string::npos) << told.damage;
    EXPECT_EQ(told.damage.rfind("1 行目: ", 0), 0u) << told.damage;
    EXPECT_LT(told.bytesRead, 1LL << 20);
  }
  std::filesystem::remove(path);
  // A long run behind a sound beginning stops there too.
  const std::string text = std::string("Joint Object format V00.70 ASCII \n\nT_Jointes 1 {\n\tT_Joint {\n\t\tT_Name \"") +
                           std::string(100000, 'a') + "\" ;\n";
  const Told told = ReadVkj(WriteTemp("long.vkj", text));
  EXPECT_EQ(told.damage.rfind("5 行目: 4096 バイトを超える語", 0), 0u) << told.damage;
}

// nan, infinity and numbers beyond a float are refused in every format with
// the line they stand on.
TEST(DamageReport, NonFiniteNumbersAreRefusedWithTheirLine) {
  struct Case {
    const Format& format;
    std::string piece, by;
  };
  const Case cases[] = {
      {kFormats[0], "OriginPos(0.000000 10.000000", "OriginPos(nan 10.000000"},
      {kFormats[0], "Vec (1.000000 0.000000", "Vec (1e400 0.000000"},
      {kFormats[0], "Pos(0.000000 2.000000", "Pos(0.000000 inf"},
      {kFormats[0], "Diffuse(0.500000", "Diffuse(1e39"},
      {kFormats[0], "UV(1.000000", "UV(-inf"},
      {kFormats[1], "T_OriginPos(1.000000", "T_OriginPos(nan"},
      {kFormats[2], "T_Sca(1.000000", "T_Sca(1e400"},
      {kFormats[3], "1.0000 0.0000 0.0000", "1.0000 nan 0.0000"},
      {kFormats[3], "UV(0 0 1 0", "UV(0 0 1e39 0"},
      {kFormats[3], "dif(1.000)", "dif(inf)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format.name) + ": " + c.by);
    const std::string written = c.format.written();
    const std::string text = Replaced(written, c.piece, c.by);
    const Told told = c.format.read(WriteTemp(std::string("number.") + c.format.name, text));
    EXPECT_EQ(told.damage.rfind(LineOf(written, c.piece), 0), 0u) << told.damage;
    EXPECT_NE(told.damage.find("扱える範囲を超えています"), std::string::npos) << told.damage;
  }
}

TEST(DamageReport, WritersNeverWriteNanOrInfinity) {
  formats_test::Document doc;
  formats_test::BuildTriangleDocument(doc);
  doc.joints.GetJoint(0)->OPOS = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity()};
  const std::string path = TempPath("nan.vko");
  formats_test::WriteDocumentFile(doc, path);
  const std::string text = ReadAll(path);
  EXPECT_EQ(text.find("nan"), std::string::npos);
  EXPECT_EQ(text.find("inf"), std::string::npos);
  EXPECT_NE(text.find("OriginPos(0.000000 340282346638528859811704183484516925440.000000 "
                      "-340282346638528859811704183484516925440.000000)"),
            std::string::npos);
  const Told told = ReadVko(path);
  EXPECT_EQ(told.damage, "");
  EXPECT_EQ(told.notes, 0);
}

// Words of other versions are read past, but the user learns where the first
// was and how many there were.
TEST(DamageReport, WhatIsPassedOverInsideAKnownBlockIsNotedWithItsLineAndCount) {
  struct Case {
    const Format& format;
    std::string piece, by;
    const char* where;  // what the first note points at
    const char* note;
    int notes;
  };
  const Case cases[] = {
      {kFormats[0], "\t\tUserID 7 ; ", "\t\tColour 5 ; \n\t\tUserID 7 ; ", "Colour", "\"Colour\" を読み飛ばしました", 2},
      {kFormats[0], "Export ; ", "Exportx ; ", "Exportx", "\"Exportx\" を Export として読みました", 1},
      {kFormats[0], "Mat(1) ;", "Mat(1) Glow ;", "Glow", "\"Glow\" を読み飛ばしました", 1},
      {kFormats[0], "WType 2 ", "WType 2q ", "2q", "数値 \"2q\" の後ろを読み飛ばしました", 1},
      {kFormats[0], "Name \"a b\"", "Name \"a\x02" "b\"", "\x02", "に制御文字があります", 1},
      {kFormats[1], "T_UserID 0 ; ", "T_UserID 0 ; T_Layer 3 ; ", "T_Layer", "\"T_Layer\" を読み飛ばしました", 2},
      {kFormats[2], "T_Name \"walk\" ;", "T_Name \"walk\" ; T_Speed 2 ;", "T_Speed", "\"T_Speed\" を読み飛ばしました", 2},
      {kFormats[3], "\tvisible 15", "\tvisible 15\r\n\tsparkle on", "sparkle", "\"sparkle\" を読み飛ばしました", 2},
      {kFormats[3], "dif(0.800)", "dif(0.800) glow(0.5)", "glow", "\"glow\" を読み飛ばしました", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format.name) + ": " + c.by);
    const std::string written = c.format.written();
    const Told sound = c.format.read(WriteTemp(std::string("sound.") + c.format.name, written));
    EXPECT_EQ(sound.damage, "");
    EXPECT_EQ(sound.notes, 0) << sound.note;
    const std::string text = Replaced(written, c.piece, c.by);
    const Told told = c.format.read(WriteTemp(std::string("noted.") + c.format.name, text));
    EXPECT_EQ(told.damage, "");
    EXPECT_EQ(told.notes, c.notes) << told.note;
    EXPECT_EQ(told.note.rfind(LineOf(text, c.where), 0), 0u) << told.note;
    EXPECT_NE(told.note.find(c.note), std::string::npos) << told.note;
  }
}

// Damage that takes away what the document needs is refused: opened, the
// file would give a smaller character that the next save makes permanent.
TEST(DamageReport, DamageThatLosesAPartOfTheCharacterIsRefused) {
  struct Case {
    const Format& format;
    std::string piece, by;
    const char* damage;
  };
  const Case cases[] = {
      // joint 3 would move under the root
      {kFormats[0], "ParentID 1", "PaJentID 1", "ParentID がありません"},
      // joint 1 would lose its keys in both motions
      {kFormats[0], "\tJoint 1 {\n\t\tMotionId", "\tJoint \xB0" "1 {\n\t\tMotionId", "数値のあるべきところに"},
      {kFormats[0], "\tJoint 2 {\n\t\tMotionId", "\tJoint 9 {\n\t\tMotionId", "ジョイント 2 のキーフレームがありません"},
      // a corner index would become 0
      {kFormats[0], "FNum 4 (3 3) (2 2)", "FNum 4 (3 3) (\x01 2)", "数値のあるべきところに"},
      // the motion "走る run" would disappear
      {kFormats[0], "Motion 2 {", "Motion -7 {", "モーション番号 -7 が負です"},
      {kFormats[0], "keyFrames 2 {", "keyFrqmes 2 {", "keyFrames) がありません"},
      {kFormats[1], "T_ParentID 1", "T_PaJentID 1", "T_ParentID がありません"},
      {kFormats[2], "T_Motiones", "T_Motiqnes", "T_Motiones がありません"},
      {kFormats[2], "T_Id 2 ;", "T_Id -7 ;", "モーション番号 -7 が負です"},
      {kFormats[3], "V(0 1 2)", "V(0 \x01 2)", "数値のあるべきところに"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format.name) + ": " + c.by);
    const std::string written = c.format.written();
    const Told told = c.format.read(WriteTemp(std::string("lost.") + c.format.name, Replaced(written, c.piece, c.by)));
    EXPECT_NE(told.damage.find(c.damage), std::string::npos) << told.damage;
    EXPECT_NE(told.damage.find(" 行目: "), std::string::npos) << told.damage;
  }
}

// Line ends of carriage returns alone made the whole file one line, so that
// the materials ran together and the objects named materials that seemed
// missing; the reader names the true cause.
TEST(DamageReport, AMetasequoiaFileWithCarriageReturnsAloneIsRefusedForThat) {
  std::string text = kMqo;
  std::string crOnly;
  for (char c : text)
    if (c != '\n') crOnly += c;
  const Told told = ReadMqo(WriteTemp("cr.mqo", crOnly));
  EXPECT_NE(told.damage.find("CR (復帰) だけです"), std::string::npos) << told.damage;
}

namespace {

// The text with a copy of the first "\tJoint <id> {" entry of the
// JointMotion block put in again before the block's closing brace.
std::string WithJointMotionEntryTwice(const std::string& text, const std::string& id) {
  const size_t block = text.find("JointMotion {\n");
  const size_t at = text.find("\tJoint " + id + " {\n", block);
  const size_t end = text.find("\n\t}\n", at) + 4;
  const size_t close = text.rfind("}\n");
  return text.substr(0, close) + text.substr(at, end - at) + text.substr(close);
}

}  // namespace

// Every check of a value or a count is held on both sides: the first value
// refused and the last one accepted, each with the line the value stands on.
TEST(DamageReport, EveryCheckIsHeldOnBothSidesOfItsBoundary) {
  struct Case {
    const Format& format;
    std::string piece, by;
    const char* damage;  // null: read without damage
    const char* note;    // with no damage: what the first note says (null: no note)
    const char* noteAt = nullptr;  // where the note stands, when not at the piece put in
  };
  const Case cases[] = {
      // Counts of 0 before entries are refused like any count that disagrees;
      // a key list of 0 without keys stays sound.
      {kFormats[0], "MotionData 2 {", "MotionData 0 {", "MotionData の数 0 が中身と合いません", nullptr},
      {kFormats[0], "MotionData 2 {", "MotionData 1 {", "MotionData の数 1 が中身と合いません", nullptr},
      {kFormats[0], "keyFrames 2 {", "keyFrames 0 {", "keyFrames の数 0 が中身と合いません", nullptr},
      {kFormats[2], "T_MotionData 2 {", "T_MotionData 0 {", "T_MotionData の数 0 が中身と合いません", nullptr},
      {kFormats[2], "T_JointMotion 1 {", "T_JointMotion 0 {", "T_JointMotion の数 0 が中身と合いません", nullptr},
      {kFormats[2], "T_keyFrames 1 {", "T_keyFrames 0 {", "T_keyFrames の数 0 が中身と合いません", nullptr},
      // Motion ids: -1 refused, 0 and 1 taken; an id listed twice refused.
      {kFormats[0], "Motion 2 {", "Motion -1 {", "モーション番号 -1 が負です", nullptr},
      {kFormats[2], "T_Id 2 ;", "T_Id -1 ;", "モーション番号 -1 が負です", nullptr},
      {kFormats[2], "T_Id 2 ;", "T_Id 1 ;", nullptr, "モーション番号 2 のモーションはありません", "T_Id 2 ;"},
      {kFormats[2], "T_Id 2 ;", "T_Id 0 ;", "モーション番号 0 が二度あります", nullptr},
      {kFormats[0], "Motion 2 {", "Motion 0 {", "モーション番号 0 が二度あります", nullptr},
      // Key ids: below 0, above what a list can give, or twice in a list.
      {kFormats[0], "Id 1 Val 10", "Id -1 Val 10", "キーフレーム番号 -1 が扱える範囲", nullptr},
      {kFormats[0], "Id 1 Val 10", "Id 65535 Val 10", nullptr, nullptr},
      {kFormats[0], "Id 1 Val 10", "Id 65536 Val 10", "キーフレーム番号 65536 が扱える範囲", nullptr},
      {kFormats[0], "Id 1 Val 10", "Id 2147483647 Val 10", "キーフレーム番号 2147483647", nullptr},
      {kFormats[0], "Id 1 Val 10", "Id 0 Val 10", "キーフレーム番号 0 が二度あります", nullptr},
      {kFormats[2], "T_Id 0 T_Val 5", "T_Id -1 T_Val 5", "キーフレーム番号 -1 が扱える範囲", nullptr},
      {kFormats[2], "T_Id 0 T_Val 5", "T_Id 0 T_Val 0", nullptr, nullptr},
      // Frames: -1 and 65536 refused, 0 and 65535 taken.
      {kFormats[0], "Id 1 Val 10", "Id 1 Val 65535", nullptr, nullptr},
      {kFormats[0], "Id 1 Val 10", "Id 1 Val 65536", "フレーム番号 65536 が扱える範囲", nullptr},
      {kFormats[2], "T_Val 5", "T_Val -1", "フレーム番号 -1 が扱える範囲", nullptr},
      // A name that ends in the first byte of a two-byte character is
      // refused; one that ends in a whole character is read; a control byte
      // (a DEL too) after such a byte or alone is told.
      {kFormats[0], "Name \"a b\"", "Name \"a b\x82\"", "が 2 バイト文字の 1 バイト目で終わっています", nullptr},
      {kFormats[0], "Name \"a b\"", "Name \"a b\x82\xA0\"", nullptr, nullptr},
      {kFormats[0], "Name \"a b\"", "Name \"a \x82\x01\"", nullptr, "に制御文字があります"},
      {kFormats[0], "Name \"a b\"", "Name \"a\x7F" "b\"", nullptr, "に制御文字があります"},
      {kFormats[0], "Name \"a b\"", "Name \"a\x7E" "b\"", nullptr, nullptr},
      {kFormats[1], "T_Name \"j1\"", "T_Name \"j1\x9F\"", "が 2 バイト文字の 1 バイト目で終わっています", nullptr},
      {kFormats[2], "T_Name \"walk\"", "T_Name \"walk\xE0\"", "が 2 バイト文字の 1 バイト目で終わっています", nullptr},
      {kFormats[2], "T_Name \"walk\"", "T_Name \"walk\xFC\"", "が 2 バイト文字の 1 バイト目で終わっています", nullptr},
      {kFormats[2], "T_Name \"walk\"", "T_Name \"walk\x80\"", nullptr, nullptr},
      {kFormats[2], "T_Name \"walk\"", "T_Name \"walk\xFD\"", nullptr, nullptr},
      {kFormats[3], "\"b\" col", "\"b\x81\" col", "が 2 バイト文字の 1 バイト目で終わっています", nullptr},
      {kFormats[3], "Object \"tri\"", "Object \"tri\x81\"", "が 2 バイト文字の 1 バイト目で終わっています", nullptr},
      // A number group of one number too many or too few, or without its ")".
      {kFormats[0], "OriginPos(0.000000 10.000000 -1.500000)", "OriginPos(0.000000 10.000000 -1.500000 0)",
       "\"(\" と \")\" の間に数値が 3 個ありません", nullptr},
      {kFormats[0], "OriginPos(0.000000 10.000000 -1.500000)", "OriginPos(0.000000 10.000000)",
       "\"(\" と \")\" の間に数値が 3 個ありません", nullptr},
      {kFormats[0], "OriginPos(0.000000 10.000000 -1.500000)", "OriginPos(0.000000 10.000000 -1.500000 ",
       "\"(\" と \")\" の間に数値が 3 個ありません", nullptr},
      {kFormats[2], "T_Sca(1.000000 1.000000 1.000000)", "T_Sca(1.000000 1.000000 1.000000 1.000000)",
       "\"(\" と \")\" の間に数値が 3 個ありません", nullptr},
      // A number with a run of semicolons behind it: one word, taken up to
      // 4096 bytes (told), refused beyond, whether it is parsed in the read
      // buffer or gathered.
      {kFormats[0], "OriginPos(0.000000 10.000000", "OriginPos(0.000000" + std::string(4088, ';') + " 10.000000", nullptr,
       "の後ろを読み飛ばしました", "OriginPos(0.000000;"},
      {kFormats[0], "OriginPos(0.000000 10.000000", "OriginPos(0.000000" + std::string(4089, ';') + " 10.000000",
       "4096 バイトを超える語", nullptr},
      // The visible values of the Metasequoia format: 15 and 0 are read
      // silently, anything else is told.
      {kFormats[3], "visible 15", "visible 0", nullptr, nullptr},
      {kFormats[3], "visible 15", "visible -7", nullptr, "visible の値 -7 は 15 でも 0 でもありません"},
      {kFormats[3], "visible 15", "visible 14", nullptr, "visible の値 14"},
      {kFormats[3], "visible 15", "visible 1", nullptr, "visible の値 1"},
      // Exponents: a zero whose exponent is beyond every double is refused
      // like 1e400; one within the range is zero.
      {kFormats[3], "1.0000 0.0000 0.0000", "1.0000 -0.0e8089 0.0000", "扱える範囲を超えています", nullptr},
      {kFormats[3], "1.0000 0.0000 0.0000", "1.0000 0.0e309 0.0000", "扱える範囲を超えています", nullptr},
      {kFormats[3], "1.0000 0.0000 0.0000", "1.0000 0.0e308 0.0000", nullptr, nullptr},
      // After a closed object: chunks this version does not know are passed
      // over; an object's own word, or a word that opens nothing, is damage.
      {kFormats[3], "Eof", "Bones {\r\n\tbone \"b\" {\r\n\t}\r\n}\r\nAnim {}\r\nEof", nullptr, nullptr},
      {kFormats[3], "Eof", "Thing 3 \"x\" {\r\n}\r\nEof", nullptr, nullptr},
      {kFormats[3], "Eof", "Thing 1 2 3 4 5 6 7 8 {\r\n}\r\nEof", nullptr, nullptr},
      {kFormats[3], "Eof", "Thing 1 2 3 4 5 6 7 8 9 {\r\n}\r\nEof", "オブジェクトのブロックが途中で閉じています", nullptr},
      {kFormats[3], "Eof", "face 1 {\r\n}\r\nEof", "オブジェクトのブロックが途中で閉じています", nullptr},
      {kFormats[3], "Eof", "Bones\r\n{\r\n}\r\n", "オブジェクトのブロックが途中で閉じています", nullptr},
      {kFormats[3], "Eof", "Bones 1 2\r\n", "オブジェクトのブロックが途中で閉じています", nullptr},
      {kFormats[3], "Eof", "3 {\r\n}\r\n", "オブジェクトのブロックが途中で閉じています", nullptr},
      {kFormats[3], "Eof", "_x {\r\n}\r\n", "オブジェクトのブロックが途中で閉じています", nullptr},
      {kFormats[3], "Eof", std::string("\0x {\r\n}\r\n", 8), "オブジェクトのブロックが途中で閉じています", nullptr},
      {kFormats[3], "Eof", "EOF", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format.name) + ": " + c.by);
    const std::string written = c.format.written();
    const std::string text = Replaced(written, c.piece, c.by);
    const Told told = c.format.read(WriteTemp(std::string("edge.") + c.format.name, text));
    if (c.damage == nullptr) {
      EXPECT_EQ(told.damage, "");
      if (c.note == nullptr) {
        EXPECT_EQ(told.notes, 0) << told.note;
      } else {
        EXPECT_NE(told.note.find(c.note), std::string::npos) << told.note;
        EXPECT_EQ(told.note.rfind(LineOf(text, c.noteAt != nullptr ? c.noteAt : c.by), 0), 0u) << told.note;
      }
      continue;
    }
    EXPECT_NE(told.damage.find(c.damage), std::string::npos) << told.damage;
    // The fault is placed on the line of the value (the piece's first line).
    EXPECT_EQ(told.damage.rfind(LineOf(written, c.piece), 0), 0u) << told.damage;
  }
}

// A key entry given twice for one joint, or a motion of a joint given twice,
// is told (the first is taken); a joint without its entry is refused.
TEST(DamageReport, AJointMotionEntryGivenTwiceIsTold) {
  const std::string written = WrittenVko();
  const std::string twice = WithJointMotionEntryTwice(written, "1");
  const Told told = ReadVko(WriteTemp("twice.vko", twice));
  EXPECT_EQ(told.damage, "");
  EXPECT_NE(told.note.find("ジョイント番号 1 のキーフレームが二度あります"), std::string::npos) << told.note;
  const size_t second = twice.rfind("\tJoint 1 {");
  size_t line = 1;
  for (size_t i = 0; i < second; ++i) line += twice[i] == '\n';
  EXPECT_EQ(told.note.rfind(std::to_string(line) + " 行目: ", 0), 0u) << told.note;
}

// A message must let the user find the place: the line of the damaged word,
// of the keyword that follows a lost closing brace, of a fault on the last
// token of a line (not the next line's), and of the count that disagrees.
TEST(DamageReport, MessagesNameTheLineOfTheFault) {
  struct Case {
    const Format& format;
    std::string piece, by;
    std::string at;  // the fault's line is that of the first occurrence of this in the damaged text
    const char* damage;
  };
  const Case cases[] = {
      // a sub-block keyword damaged: the mesh lacks it, told at the damaged word
      {kFormats[0], "\tVertexes 4 {", "\tVertexas 4 {", "Vertexas", "の Vertexes がありません"},
      {kFormats[0], "\tMaterial 2 {", "\tMaterjal 2 {", "Materjal", "の Material がありません"},
      // an entry's closing brace lost: told on the line before the next
      // entry's keyword, where the writers put the brace
      {kFormats[0], "\t\t}\n\t}\n\tJoint 2 {", "\t\t}\n\n\tJoint 2 {", "\n\tJoint 2 {",
       "ジョイント 1 のブロックが閉じないまま次の \"Joint\" が始まっています"},
      {kFormats[0], "\t\tExport ; \n\t}\n\tMotion 2", "\t\tExport ; \n\tMotion 2", "\n\tMotion 2",
       "モーション 0 のブロックが閉じないまま"},
      {kFormats[2], "\t} \n\tT_Motion { \n\t\tT_Id 2", "\tT_Motion { \n\t\tT_Id 2", "\n\tT_Motion { \n\t\tT_Id 2",
       "モーション 0 のブロックが閉じないまま"},
      {kFormats[1], "\t\t} \n\t} \n\tT_Joint {", "\t\t} \n\tT_Joint {", "\n\tT_Joint { \n\t\tT_Id 1",
       "ジョイント 0 のブロックが閉じないまま"},
      {kFormats[2], "\t\t\t} \n\t\t} \n\t} \n}", "\t\t\t} \n\t\t} \n\t\tT_Joint {\n\t} \n}", "\n\t\tT_Joint {\n\t} \n}",
       "ジョイント \"Root\" のブロックが閉じないまま"},
      // faults on the last token of a line, with either line end
      {kFormats[0], "\tNonVisible\n", "\tNonVisible\n\tVertexes -1 {\n\t}\n", "Vertexes -1", "Vertexes の数 -1"},
      {kFormats[3], "visible 15", "visible 99999999999", "visible", "扱える範囲を超えています"},
      {kFormats[3], "\t\t0.0000 1.0000 0.0000", "\t\t0.0000 1.0000 nan", "\t\t0.0000 1.0000 nan", "扱える範囲"},
      // a count that disagrees is told on its own line, not at the block's end
      {kFormats[0], "keyFrames 2 {", "keyFrames 3 {", "keyFrames 3 {", "keyFrames の数 3 が中身と合いません"},
      {kFormats[0], "Face 1 {", "Face 2 {", "Face 2 {", "Face の数 2 が中身と合いません"},
      {kFormats[1], "T_Jointes 3 {", "T_Jointes 4 {", "T_Jointes 4 {", "T_Jointes の数 4 が中身と合いません"},
      {kFormats[2], "T_MotionData 2 {", "T_MotionData 3 {", "T_MotionData 3 {", "T_MotionData の数 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format.name) + ": " + c.by);
    const std::string written = c.format.written();
    const std::string text = Replaced(written, c.piece, c.by);
    for (const bool crlf : {false, true}) {
      const std::string file = crlf ? formats_test::ToCrLf(formats_test::StripCr(text)) : text;
      const Told told = c.format.read(WriteTemp(std::string("line.") + c.format.name, file));
      EXPECT_NE(told.damage.find(c.damage), std::string::npos) << told.damage;
      EXPECT_EQ(told.damage.rfind(LineOf(text, c.at), 0), 0u) << told.damage << (crlf ? " (CRLF)" : "");
    }
  }
}

// Each word that ends a line (a ';' or ')' may follow it), damaged with a
// control byte, is told or refused on its own line, whatever the line end.
TEST(DamageReport, AFaultOnTheLastWordOfALineNamesThatLine) {
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.name);
    const std::string written = formats_test::StripCr(format.written());
    int checked = 0;
    // From the line of the first block on: the header lines are never read.
    size_t lineStart = written.rfind('\n', written.find('{')) + 1;
    int line = 1;
    for (size_t i = 0; i < lineStart; ++i) line += written[i] == '\n';
    while (lineStart < written.size()) {
      const size_t lineEnd = written.find('\n', lineStart);
      if (lineEnd == std::string::npos) break;
      size_t end = lineEnd;
      // The last word, behind which only a closing parenthesis, the ';' that
      // ends an entry and blanks may stand.
      while (end > lineStart && std::string(" \t;)").find(written[end - 1]) != std::string::npos) --end;
      size_t begin = end;
      while (begin > lineStart && std::string(" \t(){}\"").find(written[begin - 1]) == std::string::npos) --begin;
      if (end > begin && written[end - 1] != '"') {
        std::string text = written;
        text[begin] = '\x01';
        for (const bool crlf : {false, true}) {
          SCOPED_TRACE(written.substr(lineStart, lineEnd - lineStart) + (crlf ? " (CRLF)" : ""));
          const Told told = format.read(WriteTemp(std::string("last.") + format.name, crlf ? formats_test::ToCrLf(text) : text));
          const std::string& said = told.damage.empty() ? told.note : told.damage;
          EXPECT_FALSE(said.empty());
          EXPECT_EQ(said.rfind(std::to_string(line) + " 行目: ", 0), 0u) << said;
          ++checked;
        }
      }
      lineStart = lineEnd + 1;
      ++line;
    }
    EXPECT_GT(checked, 0);
  }
}

// Every way a Metasequoia object is refused names the line of the fault:
// a count on its own line, a group on its face's line (a group that never
// closes on the line where it opened), a name whose quote is lost on its
// object's line, a chunk cut off by the end of the file at the file's end.
TEST(DamageReport, EveryRefusedMetasequoiaObjectNamesTheLineOfItsFault) {
  struct Case {
    std::string piece, by;
    std::string at;  // the fault's line is that of this in the damaged text; empty: the end of the file
    const char* damage;
  };
  const Case cases[] = {
      {"vertex 3 {", "vertex 4 {", "vertex 4 {", "vertex の数 4 が中身と合いません"},
      {"vertex 3 {", "vertex 2 {", "vertex 2 {", "vertex の数 2 が中身と合いません"},
      {"vertex 3 {", "vertex -1 {", "vertex -1 {", "vertex の数 -1 が中身と合いません"},
      {"vertex 3 {", "vertex 2000000000 {", "vertex 2000000000 {", "vertex の数 2000000000"},
      {"vertex 3 {", "vertex 3 x {", "vertex 3 x {", "\"{\" のあるべきところに \"x\" があります"},
      {"\t\t1.0000 0.0000 0.0000", "\t\t1.0000 0.0000 }", "vertex 3 {", "vertex の数 3 が中身と合いません"},
      {"face 1 {", "face 2 {", "face 2 {", "face の数 2 が中身と合いません"},
      {"face 1 {", "face 0 {", "face 0 {", "face の数 0 が中身と合いません"},
      {"face 1 {", "face -1 {", "face -1 {", "face の数 -1 が中身と合いません"},
      {"\t\t3 V(0 1 2)", "\t\t( V(0 1 2)", "( V(0 1 2)", "面の頂点の数のあるべきところに \"(\" があります"},
      {"V(0 1 2)", "V(0 1)", "V(0 1)", "面の V(...) の数値が 2 個です (3 個のはず)"},
      {"V(0 1 2)", "V(0 1 2 0)", "V(0 1 2 0)", "面の V(...) の数値が 4 個です (3 個のはず)"},
      {"M(1)", "M(1 0)", "M(1 0)", "面の M(...) の数値が 2 個です (1 個のはず)"},
      {"M(1)", "M()", "M()", "面の M(...) の数値が 0 個です (1 個のはず)"},
      {"UV(0 0 1 0 0 1)", "UV(0 0 1 0 0)", "UV(0 0 1 0 0)", "面の UV(...) の数値が 5 個です (6 個のはず)"},
      {"UV(0 0 1 0 0 1)", "UV(0 0 1 0 0 1 0)", "UV(0 0 1 0 0 1 0)", "面の UV(...) の数値が 7 個です (6 個のはず)"},
      {"UV(0 0 1 0 0 1)", "UV(0 0 1 0 0 1", "UV(0 0 1 0 0 1", "\"(\" が閉じないまま \"}\" があります"},
      {"UV(0 0 1 0 0 1)", "UV(0 0 1 0 0 1) COL(1", "COL(1", "\"(\" が閉じないまま \"}\" があります"},
      {"M(1)", "M x", "M x", "\"(\" のあるべきところに \"x\" があります"},
      {"Object \"tri\" {", "Object \"tri {", "Object \"tri {", "オブジェクト名 \"tri\" の引用符が行の中で閉じていません"},
      {"\t}\r\n}\r\nEof\r\n", "\t}\r\n", "", "ファイルが途中で終わっています"},
      {"\t}\r\n}\r\nEof\r\n", "\t}\r\n\t", "", "ファイルが途中で終わっています"},
      {"Material 2 {", "Material 2000000000 {", "Material 2000000000 {", "Material の数 2000000000"},
      {"Material 2 {", "Material -1 {", "Material -1 {", "Material の数 -1"},
  };
  // A Material count of 0 says the file has none: no fault of its own.
  {
    CMQOFile file;
    ASSERT_EQ(1, file.OpenRead(WriteTemp("none.mqo", Replaced(kMqo, "Material 2 {", "Material 0 {")).c_str()));
    EXPECT_EQ(0, file.GetMaterialCount());
    EXPECT_STREQ("", file.GetDamage());
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.by);
    const std::string text = Replaced(kMqo, c.piece, c.by);
    for (const bool crlf : {false, true}) {
      const std::string file = crlf ? formats_test::ToCrLf(formats_test::StripCr(text)) : formats_test::StripCr(text);
      const Told told = ReadMqo(WriteTemp("refused.mqo", file));
      EXPECT_NE(told.damage.find(c.damage), std::string::npos) << told.damage;
      std::string line;
      if (c.at.empty()) {
        line = std::to_string(std::count(file.begin(), file.end(), '\n') + 1) + " 行目: ";
      } else {
        line = LineOf(text, c.at);
      }
      EXPECT_EQ(told.damage.rfind(line, 0), 0u) << told.damage << (crlf ? " (CRLF)" : "");
    }
  }
}

// A face the import cannot take (a material the file lacks, a corner count
// or a vertex outside the object) is named with its own line, also after a
// note about a later line was placed.
TEST(DamageReport, AFaceIsFoundOnItsLineForTheImportsMessage) {
  const std::string text =
      "Metasequoia Document\nFormat Text Ver 1.0\nMaterial 1 {\n\"m\" col(1 1 1 1)\n}\n"
      "Object \"a\" {\n\tvertex 3 {\n\t\t0 0 0\n\t\t1 0 0\n\t\t0 1 0\n\t}\n\tface 3 {\n"
      "\t\t3 V(0 1 2) M(0)\n"
      "\t\t3 V(0 1 2) M(4)\n"
      "\t\t3 V(0 1 2) UV(0 0 1 0 0 1) COL(1) M(0)\n\t}\n}\n"
      "Object \"b\" {\n\tsparkle 1\n\tvertex 1 {\n\t\t0 0 0\n\t}\n}\nEof\n";
  CMQOFile file;
  ASSERT_EQ(1, file.OpenRead(WriteTemp("faces.mqo", text).c_str()));
  ASSERT_EQ(1, file.GetMaterialCount());
  CArrayBuffer<MQO_MATERIAL> materials;
  file.ReadMaterial(materials);
  ASSERT_EQ(2, file.GetObjectCount());
  MQO_OBJECT object;
  for (int i = 0; i < 2; ++i) ASSERT_EQ(1, file.ReadObject(object, nullptr, nullptr, i));
  EXPECT_EQ(0, file.ReadObject(object, nullptr, nullptr, 2));
  EXPECT_EQ(0, file.ReadObject(object, nullptr, nullptr, -1));
  ASSERT_EQ(1, file.GetNoteCount());
  const std::string note = file.GetNote();
  EXPECT_EQ(note.rfind(LineOf(text, "sparkle"), 0), 0u) << note;
  EXPECT_EQ(file.GetFaceLine(0, 0), 13);
  EXPECT_EQ(file.GetFaceLine(0, 1), 14);
  EXPECT_EQ(file.GetFaceLine(0, 2), 15);
  EXPECT_EQ(file.GetFaceLine(0, 3), 0);
  EXPECT_EQ(file.GetFaceLine(2, 0), 0);
  EXPECT_EQ(file.GetFaceLine(0, -1), 0);
  // Finding a face tells nothing again.
  EXPECT_EQ(1, file.GetNoteCount());
  EXPECT_EQ(note, file.GetNote());
  EXPECT_STREQ("", file.GetDamage());
  // Nor when the face's own object holds what was told.
  CMQOFile noted;
  ASSERT_EQ(1, noted.OpenRead(WriteTemp("faces_noted.mqo", Replaced(text, "3 V(0 1 2) M(0)\n", "3 V(0 1 2) M(0) GLOW(1)\n")).c_str()));
  ASSERT_EQ(1, noted.ReadObject(object, nullptr, nullptr, 0));
  ASSERT_EQ(1, noted.GetNoteCount());
  EXPECT_EQ(noted.GetFaceLine(0, 1), 14);
  EXPECT_EQ(1, noted.GetNoteCount());
}

// In a file of UTF-8 text a byte that is no part of a UTF-8 character is
// damage, as a name ending in a lead byte is in code page 932: the material
// and its texture refuse the file, the object name its object. Each check of
// a sequence is held from both sides; characters that code page 932 lacks
// are valid text and become '?'.
TEST(DamageReport, AByteNoUtf8CharacterHasIsRefusedInAUtf8File) {
  const std::string head = "Metasequoia Document\r\nFormat Text Ver 1.1\r\nCodePage utf8\r\nMaterial 1 {\r\n";
  auto file = [&](const std::string& material, const std::string& texture, const std::string& object) {
    return head + "\t\"" + material + "\" col(1 1 1 1) tex(\"" + texture + "\")\r\n}\r\nObject \"" + object +
           "\" {\r\n\tvisible 15\r\n}\r\nEof\r\n";
  };
  struct Case {
    const char* bytes;
    bool refused;
  };
  const Case cases[] = {
      {"\x82", true},                 // a continuation byte alone
      {"\xE3\x81", true},             // a character cut short
      {"\xE3\x81\x82", false},        // あ
      {"\xC1\xBF", true},             // overlong
      {"\xC2\x80", false},
      {"\xE0\x9F\xBF", true},         // overlong
      {"\xE0\xA0\x80", false},
      {"\xED\xA0\x80", true},         // a surrogate
      {"\xED\x9F\xBF", false},
      {"\xF0\x8F\xBF\xBF", true},     // overlong
      {"\xF0\x90\x80\x80", false},
      {"\xF4\x90\x80\x80", true},     // beyond U+10FFFF
      {"\xF4\x8F\xBF\xBF", false},
      {"\xF5\x80\x80\x80", true},
      {"\xE3\x41\x82", true},         // a second byte that is no continuation
      {"\xF0\x9F\x98\x41", true},     // a fourth one
  };
  for (const Case& c : cases) {
    for (int where = 0; where < 3; ++where) {
      const std::string name = std::string("n") + c.bytes;
      const std::string text =
          file(where == 0 ? name : "m", where == 1 ? name + ".bmp" : "t.bmp", where == 2 ? name : "o");
      SCOPED_TRACE(std::to_string(where) + ": " + name);
      CMQOFile reader;
      ASSERT_EQ(1, reader.OpenRead(WriteTemp("utf8.mqo", text).c_str()));
      ASSERT_EQ(1, reader.GetMaterialCount());
      CArrayBuffer<MQO_MATERIAL> materials;
      reader.ReadMaterial(materials);
      MQO_OBJECT object;
      CArrayBuffer<CVector3> positions;
      CArrayBuffer<MQO_FACE> faces;
      const int read = reader.ReadObject(object, &positions, &faces, 0);
      const std::string damage = reader.GetDamage();
      if (!c.refused) {
        EXPECT_EQ(damage, "");
        EXPECT_EQ(read, 1);
        continue;
      }
      EXPECT_NE(damage.find("UTF-8 の文字にならないバイトがあります"), std::string::npos) << damage;
      EXPECT_EQ(damage.rfind(where == 2 ? "7 行目: " : "5 行目: ", 0), 0u) << damage;
      // What the import asks: the materials are damaged, or the object is refused.
      if (where == 2) {
        EXPECT_EQ(read, 0);
        EXPECT_EQ(std::string(reader.GetObjectFault()), damage);
      } else {
        EXPECT_EQ(read, 1);
      }
    }
  }
}

// A word too long for any field is found by the pass that looks for the
// blocks, wherever it stands, so the file is refused before a block is
// read, as a reader that met the word would refuse it: a word of 4096 bytes
// is taken, one of 4097 is not, quoted ones with blanks alike; in the own
// formats a run of semicolons is a run of tokens.
TEST(DamageReport, AWordTooLongIsFoundWhereverItStands) {
  struct Case {
    const Format& format;
    std::string word;
    bool refused;
  };
  const Case cases[] = {
      {kFormats[0], std::string(4096, 'x'), false},
      {kFormats[0], std::string(4097, 'x'), true},
      {kFormats[0], std::string(100000, 'M'), true},
      {kFormats[0], "\"" + std::string(4094, ' ') + "\"", false},
      {kFormats[0], "\"" + std::string(4095, ' ') + "\"", true},
      {kFormats[0], std::string(2000, 'a') + "\"" + std::string(2000, ' ') + "\"" + std::string(94, 'b'), false},
      {kFormats[0], std::string(2000, 'a') + "\"" + std::string(2000, ' ') + "\"" + std::string(95, 'b'), true},
      {kFormats[0], std::string(5000, ';'), false},
      {kFormats[0], "\"" + std::string(5000, 'q'), true},  // a quote that never closes
      {kFormats[3], std::string(4096, 'x'), false},
      {kFormats[3], std::string(4097, 'x'), true},
      {kFormats[3], std::string(5000, ';'), true},
      {kFormats[3], "\"" + std::string(4095, ' ') + "\"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format.name) + ": " + c.word.substr(0, 8) + "... of " + std::to_string(c.word.size()));
    // Behind the last block, where no reader of the blocks goes.
    const std::string written = c.format.written();
    const std::string text = written + "\n\n" + c.word + "\n";
    const std::string path = WriteTemp(std::string("word.") + c.format.name, text);
    Told told;
    if (&c.format == &kFormats[3]) {
      // As the import asks: after the material count, before any object.
      CMQOFile file;
      ASSERT_EQ(1, file.OpenRead(path.c_str()));
      file.GetMaterialCount();
      told.damage = file.GetDamage();
    } else {
      told = c.format.read(path);
    }
    if (!c.refused) {
      EXPECT_EQ(told.damage, "");
      continue;
    }
    size_t line = 1;
    for (size_t i = 0; i < written.size() + 2; ++i) line += text[i] == '\n';
    EXPECT_EQ(told.damage.rfind(std::to_string(line) + " 行目: 4096 バイトを超える語", 0), 0u) << told.damage;
  }
  // Metasequoia: both orders of reading refuse the objects in front of it.
  const std::string text = kMqo + "\r\n" + std::string(5000, 'x') + "\r\n";
  CMQOFile direct;
  ASSERT_EQ(1, direct.OpenRead(WriteTemp("word_direct.mqo", text).c_str()));
  MQO_OBJECT object;
  CArrayBuffer<CVector3> positions;
  CArrayBuffer<MQO_FACE> faces;
  EXPECT_EQ(0, direct.ReadObject(object, &positions, &faces, 0));
  EXPECT_EQ(0, positions.GetSize());
}

// A parent link the tree check repaired (a joint its own parent, a cycle, a
// parent that does not exist) is told on that joint's parent line; a child
// list that disagrees with the parents on the line of that list.
TEST(DamageReport, ARepairedLinkIsToldOnItsOwnLine) {
  struct Case {
    const Format& format;
    std::string piece, by;
    std::string at;
    const char* note;
  };
  const Case cases[] = {
      {kFormats[0], "ParentID 1 ;", "ParentID 2 ;", "ParentID 2 ;", "ジョイントの親 (ParentID) が合わない"},
      {kFormats[0], "ParentID 1 ;", "ParentID 9 ;", "ParentID 9 ;", "ジョイントの親 (ParentID) が合わない"},
      // joint 1 under 2 and 2 under 1: the cycle is closed at joint 2
      {kFormats[0], "ParentID 0 ; \n\t\tChildID 1 {", "ParentID 2 ; \n\t\tChildID 1 {", "ParentID 1 ;",
       "ジョイントの親 (ParentID) が合わない"},
      {kFormats[0], "ChildID 1 {\n\t\t\t(0) 2", "ChildID 1 {\n\t\t\t(0) 3", "ChildID 1 {",
       "ジョイントの子の並び (ChildID) が親と合わない"},
      {kFormats[1], "T_ParentID 1", "T_ParentID 2", "T_ParentID 2", "ジョイントの親 (ParentID) が合わない"},
      {kFormats[1], "T_ParentID 1", "T_ParentID 5", "T_ParentID 5", "ジョイントの親 (ParentID) が合わない"},
      {kFormats[1], "T_ChildID 1 { \n\t\t\t(0) 2", "T_ChildID 1 { \n\t\t\t(0) 0", "T_ChildID 1 { \n\t\t\t(0) 0",
       "ジョイントの子の並び (ChildID) が親と合わない"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format.name) + ": " + c.by);
    const std::string text = Replaced(c.format.written(), c.piece, c.by);
    const Told told = c.format.read(WriteTemp(std::string("link.") + c.format.name, text));
    EXPECT_EQ(told.damage, "");
    EXPECT_NE(told.note.find(c.note), std::string::npos) << told.note;
    EXPECT_EQ(told.note.rfind(LineOf(text, c.at), 0), 0u) << told.note;
  }
}

// The readers read blocks in their own order, not in the file's: a fault in
// front of a place already told is still counted from the file's start.
TEST(DamageReport, AFaultInFrontOfAnEarlierToldPlaceNamesItsOwnLine) {
  const std::string written = WrittenVko();
  // The motion block stands behind the joints but is read first.
  std::string text = Replaced(written, "Export ; ", "Exportx ; ");
  text = Replaced(text, "OriginPos(0.000000 10.000000", "OriginPos(nan 10.000000");
  const Told told = ReadVko(WriteTemp("order.vko", text));
  EXPECT_EQ(told.note.rfind(LineOf(text, "Exportx"), 0), 0u) << told.note;
  EXPECT_EQ(told.damage.rfind(LineOf(text, "OriginPos(nan"), 0), 0u) << told.damage;
}

// A file in which the Material or the Object chunk is not found: the first
// place that may have been the chunk is named with its line (a keyword
// damaged, a quote lost in the header or in a name); a file that simply has
// no such chunk names none.
TEST(DamageReport, AChunkNotFoundIsLookedForWhereItMayHaveBeen) {
  struct Case {
    std::string piece, by;
    const char* at;  // null: nothing to name
    const char* said;
  };
  const Case cases[] = {
      {"Material 2 {", "Materia- 2 {", "Materia-", "\"Materia-\" を読み飛ばしました"},
      {"Object \"tri\"", "Ob\x9F" "ect \"tri\"", "Ob\x9F", "を読み飛ばしました"},
      {"Ver 1.0", "Ver 1.\"", "1.\"", "の引用符が行の中で閉じていません"},
      {"\t\"b\" col", "\t\"b col", "\"b col", "の引用符が行の中で閉じていません"},
      {"Format Text Ver 1.0", "Format Text Ver 1.0\r\nCodePage utf8", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.by);
    const std::string text = Replaced(kMqo, c.piece, c.by);
    CMQOFile file;
    ASSERT_EQ(1, file.OpenRead(WriteTemp("stray.mqo", text).c_str()));
    // As the import asks: after the counts, reading stands elsewhere.
    file.GetMaterialCount();
    file.GetObjectCount();
    const std::string said = file.FindStrayWord();
    if (c.at == nullptr) {
      EXPECT_EQ(said, "");
      continue;
    }
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_EQ(said.rfind(LineOf(text, c.at), 0), 0u) << said;
    EXPECT_STREQ("", file.GetDamage());
    EXPECT_EQ(0, file.GetNoteCount());
  }
}

// Damage that shows only later is told where it stands: a block keyword
// damaged at the top of the file (not as a block missing at the end), a lost
// quote at the line where it was lost (not where its run ends), a group cut
// with the next line intact, a field keyword damaged (not at the entry's
// end), a brace too many (not at the end of the file); an empty file and a
// file cut after its header at the end.
TEST(DamageReport, DamageIsToldWhereItStandsNotWhereItShows) {
  struct Case {
    const Format& format;
    std::string piece, by;
    std::string at;  // the first occurrence's line in the damaged text; empty: the file's end
    const char* damage;
  };
  const Case cases[] = {
      {kFormats[1], "T_Jointes 3", "T_Joixtes 3", "T_Joixtes", "T_Jointes ブロックがありません"},
      {kFormats[2], "T_MotionData 2", "T_MotiqnData 2", "T_MotiqnData", "T_MotionData ブロックがありません"},
      {kFormats[2], "T_JointMotion", "T_JoixtMotion", "T_JoixtMotion", "T_JointMotion ブロックがありません"},
      {kFormats[0], "JointMotion {", "JointMotixn {", "JointMotixn", "JointMotion ブロックがありません"},
      {kFormats[1], "T_Name \"j1\"", "T_Name \"j1 ", "T_Name \"j1 ", ""},
      {kFormats[1], "T_Name \"j1\"", "T_Name j1\"", "T_Name j1\"", ""},
      {kFormats[2], "T_Name \"Root\"", "T_Name \"Root ", "T_Name \"Root ", ""},
      {kFormats[0], "Name \"Root\"", "Name \"Root ", "Name \"Root ", ""},
      {kFormats[2], "T_Axs(0.000000) T_Sca(1.000000 1.000000 1.000000) T_WType 0 T_WName \"\" ;", "T_Axs(0.00",
       "T_Axs(0.00", "\"(\" と \")\" の間に数値が 1 個ありません"},
      {kFormats[0], "Axs(0.000000) Sca(1.000000 1.000000 1.000000) WType 0 WName \"\" ;", "Axs(0.00", "Axs(0.00",
       "\"(\" と \")\" の間に数値が 1 個ありません"},
      {kFormats[1], "T_ParentID 0 ; \n\t\tT_ChildID 1", "T_PaJentID 0 ; \n\t\tT_ChildID 1", "T_PaJentID", ""},
      {kFormats[1], "T_Id 1 ;", "T_Ix 1 ;", "T_Ix", "T_Joint に T_Id がありません"},
      {kFormats[2], "T_keyFrames", "T_keyFramex", "T_keyFramex", "T_Motion に T_keyFrames がありません"},
      {kFormats[2], "T_Id 2 ;", "T_Ix 2 ;", "T_Ix", "T_Motion に T_Id がありません"},
      {kFormats[2], "\t\tT_Name \"Root\"", "\t{T_Name \"Root\"", "{T_Name", ""},
      {kFormats[1], "T_Id 2 ;", "T_Id -2 ;", "T_Id -2", "ジョイントにルート (番号 0) がないか、番号が負または重複しています"},
      {kFormats[1], "\t\tT_ChildID 1 { ", "\t\tT_ChildID 1 x ", "T_ChildID 1 x", ""},
      {kFormats[1], "\t\t} \n\t} \n", "\t\t( \n\t} \n", "\t\t( \n", ""},
      {kFormats[1], "T_RootJoint 0 ;", "T_RootJoint 0 {", "T_RootJoint 0 {", ""},
      {kFormats[2], "\t\tT_Id 2 ;", "\t\tT_Id 2 {", "\t\tT_Id 2 {", ""},
      // a block closed before its count by a brace on an entry's line: at the brace
      {kFormats[0], " (0 0.000000) ; \n", " (0 0.000000) } \n", " (0 0.000000) } ", "Vertexes の数"},
      {kFormats[2], "\t\t\tT_Motion { ", "\t\t\tT_Motion   ", "\t\t\tT_Motion   ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format.name) + ": " + c.by);
    const std::string text = Replaced(c.format.written(), c.piece, c.by);
    const Told told = c.format.read(WriteTemp(std::string("place.") + c.format.name, text));
    const std::string& message = told.damage.empty() ? told.note : told.damage;
    EXPECT_NE(message.find(c.damage), std::string::npos) << message;
    EXPECT_EQ(message.rfind(LineOf(text, c.at), 0), 0u) << message;
  }
  // An empty file and one cut after its header: at the end.
  for (const Format* format : {&kFormats[1], &kFormats[2]}) {
    const std::string written = format->written();
    for (const std::string& text : {std::string(), written.substr(0, written.find('\n') + 1)}) {
      SCOPED_TRACE(std::string(format->name) + ": " + std::to_string(text.size()) + " bytes");
      const Told told = format->read(WriteTemp(std::string("end.") + format->name, text));
      const long long lines = std::count(text.begin(), text.end(), '\n') + 1;
      EXPECT_EQ(told.damage.rfind(std::to_string(lines) + " 行目: ", 0), 0u) << told.damage;
    }
  }
}
