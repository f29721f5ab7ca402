// Files the program wrote, damaged at many places (single bytes changed at
// places drawn with a fixed seed, and absurd values), loaded through the
// document's own commands: each must be refused with a message, loaded with
// a message, or loaded as if it had not been damaged. A changed digit inside
// a number and a changed character inside a quoted name leave a well-formed
// file that no reader can tell from the original; only those are not drawn.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "DGImportOption.h"
#include "DamagedFileMessage.h"
#include "DamagedFiles.h"
#include "FileCommandTestSupport.h"

namespace {

const char kLoseBindings[] = "メッシュの頂点に割り当てているジョイントの情報が失われますが、宜しいですか？";

using damaged_files::Damage;

// Single bytes changed at places drawn with the seed, and the byte before a
// line end made the lead byte of a two-byte character at a few places.
std::vector<Damage> ChangedBytes(const std::string& text, unsigned seed, int count) {
  std::vector<Damage> damages = damaged_files::ChangedBytes(text, seed, count);
  const std::vector<bool> quoted = damaged_files::QuotedBytes(text);
  for (size_t at = text.find('\n', text.size() / 3); at != std::string::npos && damages.size() < size_t(count) + 3;
       at = text.find('\n', at + 1)) {
    if (at == 0 || text[at - 1] == '\r' || quoted[at - 1]) continue;
    std::string damaged = text;
    damaged[at - 1] = static_cast<char>(0x82);
    damages.push_back({"lead byte at line end " + std::to_string(at - 1), damaged, at - 1, 0x82});
    at += text.size() / 5;
  }
  return damages;
}

// The first occurrence of a piece replaced, for the absurd values.
void AddReplaced(std::vector<Damage>& damages, const std::string& text, const std::string& piece,
                 const std::string& by) {
  const size_t at = text.find(piece);
  ASSERT_NE(at, std::string::npos) << piece;
  damages.push_back({piece + " -> " + by, text.substr(0, at) + by + text.substr(at + piece.size()), at, 0});
}

// One byte of a kind of place changed: the byte at offset in the first
// occurrence of the piece becomes by.
void AddFlip(std::vector<Damage>& damages, const std::string& text, const char* kind, const std::string& piece,
             size_t offset, unsigned char by) {
  const size_t at = text.find(piece);
  ASSERT_NE(at, std::string::npos) << piece;
  ASSERT_LT(offset, piece.size());
  std::string damaged = text;
  damaged[at + offset] = static_cast<char>(by);
  damages.push_back({std::string(kind) + ": " + piece, damaged, at + offset, by});
}

// The rest of a line after its start cut off, the line end kept, as a key
// line cut after "T_Axs(0.00" with the next line intact.
void AddCutLine(std::vector<Damage>& damages, const std::string& text, const std::string& keep) {
  const size_t at = text.find(keep);
  ASSERT_NE(at, std::string::npos) << keep;
  const size_t end = text.find_first_of("\r\n", at);
  damages.push_back({"line cut after " + keep, text.substr(0, at + keep.size()) + text.substr(end), at, 0});
}

// A small Metasequoia file: three materials, an object with quads and
// triangles, with texture coordinates.
std::string SmallMqo() {
  return "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\n"
         "Material 3 {\r\n"
         "\t\"skin\" col(1.000 0.800 0.600 1.000) dif(0.800) amb(0.600) emi(0.000) spc(0.000) power(5.00)\r\n"
         "\t\"cloth\" col(0.200 0.300 0.700 1.000) dif(1.000) amb(0.250) emi(0.000) spc(0.100) power(20.00)\r\n"
         "\t\"wood\" col(1.000 1.000 1.000 1.000) dif(0.500) amb(0.500) emi(0.000) spc(0.000) power(5.00) "
         "tex(\"wood.bmp\")\r\n"
         "}\r\n"
         "Object \"box\" {\r\n\tdepth 0\r\n\tfolding 0\r\n\tscale 1.000000 1.000000 1.000000\r\n"
         "\tvisible 15\r\n\tlocking 0\r\n\tshading 1\r\n\tfacet 59.5\r\n\tcolor 0.898 0.498 0.698\r\n"
         "\tvertex 6 {\r\n\t\t-100.0000 0.0000 50.0000\r\n\t\t100.0000 0.0000 50.0000\r\n"
         "\t\t100.0000 200.0000 50.0000\r\n\t\t-100.0000 200.0000 50.0000\r\n\t\t0.0000 300.0000 0.0000\r\n"
         "\t\t0.0000 -25.5000 -75.2500\r\n\t}\r\n"
         "\tface 4 {\r\n"
         "\t\t4 V(0 1 2 3) M(0) UV(0.00000 0.00000 1.00000 0.00000 1.00000 1.00000 0.00000 1.00000)\r\n"
         "\t\t3 V(3 2 4) M(1) UV(0.00000 0.00000 1.00000 0.00000 0.50000 1.00000)\r\n"
         "\t\t3 V(0 5 1) M(2) UV(0.25000 0.00000 0.50000 0.75000 0.75000 0.00000)\r\n"
         "\t\t3 V(1 5 2) M(2) UV(0.10000 0.20000 0.30000 0.40000 0.50000 0.60000)\r\n"
         "\t}\r\n}\r\nEof\r\n";
}

}  // namespace

class DamagedFilesTableTest : public FileCommandTest {
 protected:
  // How one load went: refused with a message, loaded with a message, or
  // loaded without one, with what the document then holds.
  struct Load {
    bool loaded = false;
    std::vector<std::string> messages;
    std::string content;
  };

  using Loader = std::function<Load(const std::string& path)>;
  using DocFile = std::function<int(CVeskDoc&, const std::string&)>;

  // The rich test character as the document writes it through save.
  std::string Written(const char* name, DocFile save) {
    CVeskDoc source;
    PlaceRichDocument(source);
    const std::string path = dir_ + "/whole." + name;
    EXPECT_EQ(save(source, path), 1);
    // The written file, for looking at the places a failure names.
    if (const char* keep = std::getenv("VESK_DAMAGE_KEEP")) std::filesystem::copy_file(path, std::string(keep) + "/rich." + name, std::filesystem::copy_options::overwrite_existing);
    return ReadFile(path);
  }

  // Loads through the command into a new document (holding the rich
  // character first when its joints are to be matched) and keeps the file
  // that save then writes.
  Loader Through(DocFile load, DocFile save, const char* saved, bool rich) {
    return [=, this](const std::string& path) {
      Load got;
      CVeskDoc doc;
      if (rich) PlaceRichDocument(doc);
      boxes_.clear();
      got.loaded = load(doc, path) == 1;
      got.messages = Messages();
      const std::string again = dir_ + "/again." + saved;
      if (got.loaded && save(doc, again) == 1) got.content = ReadFile(again);
      return got;
    };
  }

  struct Tally {
    int refused = 0, told = 0, equal = 0;
  };

  // Every damage loaded; a load without a message must hold what the
  // undamaged file gives.
  // atDamagedLine: each message must name the damaged line (or a count's
  // line by the rule for counts), not only some line.
  Tally Check(const char* format, const std::string& original, const std::vector<Damage>& damages, Loader load,
              bool atDamagedLine = true) {
    const std::string path = dir_ + "/damaged." + format;
    WriteText(path, original);
    const Load whole = load(path);
    EXPECT_TRUE(whole.loaded && whole.messages.empty()) << format << ": the undamaged file";
    EXPECT_FALSE(whole.content.empty()) << format << ": the undamaged file saved again";
    Tally tally;
    for (const Damage& damage : damages) {
      WriteText(path, damage.text);
      const Load got = load(path);
      if (!got.messages.empty()) {
        (got.loaded ? tally.told : tally.refused)++;
        // The user must be able to find the place: the file and the damaged
        // line (a count's line by the rule for counts); a damaged curve
        // plug-in name is told by the name it now holds.
        for (const std::string& message : got.messages) {
          if (message.rfind(file_command::kMissingCurvePlugins, 0) == 0) {
            EXPECT_NE(message.find(path), std::string::npos) << format << ", " << damage.what << ": " << message;
            continue;
          }
          const long long line = damaged_files::MessageLine(message);
          EXPECT_TRUE(message.find(path) != std::string::npos && line > 0)
              << format << ", " << damage.what << ": " << message;
          EXPECT_TRUE(!atDamagedLine || damaged_files::IsDamagedLine(damage, line) ||
                      damaged_files::IsCountLineOfDamagedBlock(damage, message, line))
              << format << ", " << damage.what << ", damaged line " << damaged_files::LineOf(damage.text, damage.at)
              << ": " << message.substr(message.rfind('\n') + 1);
        }
        continue;
      }
      if (got.loaded && got.content == whole.content) {
        ++tally.equal;
        continue;
      }
      ADD_FAILURE() << format << ", " << damage.what << ": " << (got.loaded ? "loaded changed" : "refused")
                    << " without a word";
      WriteText(dir_ + "/failed_" + std::to_string(tally.equal + tally.told + tally.refused) + "." + format,
                damage.text);
    }
    std::printf("%s: %zu damaged copies: %d refused, %d loaded with a message, %d loaded unchanged\n", format,
                damages.size(), tally.refused, tally.told, tally.equal);
    return tally;
  }

  // The messages a load showed, without the question a joint file asks
  // before it replaces the joints.
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const std::string& box : boxes_)
      if (box != kLoseBindings) out.push_back(box);
    return out;
  }
};

TEST_F(DamagedFilesTableTest, DamagedDocumentsAreRefusedOrToldNeverOpenedAsIfWhole) {
  const DocFile save = [](CVeskDoc& doc, const std::string& path) { return static_cast<int>(doc.OnSaveDocument(path.c_str())); };
  const std::string original = Written("vko", save);
  std::vector<Damage> damages = ChangedBytes(original, 37, 240);
  AddReplaced(damages, original, "OriginPos(0.000000", "OriginPos(nan");
  AddReplaced(damages, original, "Vec (0.000000", "Vec (1e400");
  AddReplaced(damages, original, "Vec (1.000000", "Vec (-inf");
  AddReplaced(damages, original, "Pos(0.000000", "Pos(1e39");
  AddReplaced(damages, original, "Motion 2 {", "Motion -7 {");
  AddReplaced(damages, original, "ParentID", "PaJentID");
  AddReplaced(damages, original, "\tJoint 1 {", "\tJoint \xB0" "1 {");
  AddReplaced(damages, original, "\tJoint 1 {\n\t\tMotionId", "\tJoint \xB0" "1 {\n\t\tMotionId");
  AddReplaced(damages, original, "FNum 4 (3 3) (2", "FNum 4 (3 3) (\x01");
  AddReplaced(damages, original, "Vertexes 4", "Vertexes 2147483648");
  AddReplaced(damages, original, "keyFrames 2", "keyFrames 99999999999");
  AddReplaced(damages, original, "MotionId 2", "MotionId 9");
  AddFlip(damages, original, "number", "OriginPos(0.000000 10.000000", 19, 'x');
  AddFlip(damages, original, "keyword", "ParentID 0 ; \n\t\tChildID 1", 2, 'Z');
  AddFlip(damages, original, "keyword", "keyFrames 2 {", 2, 'x');
  AddFlip(damages, original, "quote", "Name \"Root\"", 10, ' ');
  AddFlip(damages, original, "quote", "Name \"Root\"", 5, 'x');
  AddFlip(damages, original, "name", "Name \"Root\"", 9, 0x82);
  AddFlip(damages, original, "brace", "\n\t}", 2, 'x');
  AddFlip(damages, original, "brace", "OriginRot(0.000000 0.500000", 9, '{');
  AddFlip(damages, original, "count", "keyFrames 2 {", 10, 'x');
  AddFlip(damages, original, "count", "\tVertexes 4 {", 10, '7');
  AddCutLine(damages, original, "Axs(0.00");
  const Tally tally = Check("vko", original, damages, Through([](CVeskDoc& doc, const std::string& path) { return static_cast<int>(doc.OnOpenDocument(path.c_str())); }, save, "vko", false));
  EXPECT_GT(tally.refused, 0);
  EXPECT_GT(tally.told, 0);
}

TEST_F(DamagedFilesTableTest, DamagedJointFilesAreRefusedOrToldNeverLoadedAsIfWhole) {
  const DocFile save = [](CVeskDoc& doc, const std::string& path) { return doc.SaveVkj(path.c_str()); };
  const std::string original = Written("vkj", save);
  std::vector<Damage> damages = ChangedBytes(original, 37, 200);
  AddReplaced(damages, original, "T_OriginPos(0.000000", "T_OriginPos(nan");
  AddReplaced(damages, original, "T_JTYPE_Skin_Range(2.500000", "T_JTYPE_Skin_Range(1e400");
  AddReplaced(damages, original, "T_ParentID", "T_PaJentID");
  AddReplaced(damages, original, "T_Id 2", "T_Id -2");
  AddReplaced(damages, original, "T_Jointes 4", "T_Jointes 4000000000");
  AddFlip(damages, original, "number", "T_OriginPos(0.000000 10.000000", 21, 'x');
  AddFlip(damages, original, "keyword", "T_Id 1 ;", 3, 'x');
  AddFlip(damages, original, "keyword", "T_Joint {", 4, 0x01);
  AddFlip(damages, original, "quote", "T_Name \"Root\"", 12, ' ');
  AddFlip(damages, original, "quote", "T_Name \"Root\"", 7, 'x');
  AddFlip(damages, original, "name", "T_Name \"Root\"", 11, 0x82);
  AddFlip(damages, original, "brace", "\n\t}", 2, 'x');
  AddFlip(damages, original, "brace", "T_OriginRot(0.000000 0.500000", 11, '{');
  AddFlip(damages, original, "count", "T_Jointes 4", 10, 'x');
  AddFlip(damages, original, "count", "T_ChildID 2", 10, '5');
  const Tally tally = Check("vkj", original, damages,
                            Through([](CVeskDoc& doc, const std::string& path) { return doc.LoadVkj(path.c_str()); }, save, "vkj", false));
  EXPECT_GT(tally.refused, 0);
}

TEST_F(DamagedFilesTableTest, DamagedMotionFilesAreRefusedOrToldNeverLoadedAsIfWhole) {
  const DocFile save = [](CVeskDoc& doc, const std::string& path) { return doc.SaveVkm(path.c_str()); };
  const std::string original = Written("vkm", save);
  std::vector<Damage> damages = ChangedBytes(original, 37, 200);
  AddReplaced(damages, original, "T_Rot(0.000000", "T_Rot(nan");
  AddReplaced(damages, original, "T_Sca(1.000000", "T_Sca(inf");
  AddReplaced(damages, original, "T_Motiones", "T_Motiqnes");
  AddReplaced(damages, original, "T_Id 2 ;", "T_Id -7 ;");
  AddReplaced(damages, original, "T_keyFrames 2", "T_keyFrames 2x");
  AddFlip(damages, original, "number", "T_Rot(0.000000 0.000000", 8, 'x');
  AddFlip(damages, original, "keyword", "T_Motiones", 5, 'x');
  AddFlip(damages, original, "keyword", "T_keyFrames 2", 2, 'x');
  AddFlip(damages, original, "keyword", "T_Motion {", 3, ' ');
  AddFlip(damages, original, "quote", "T_Name \"walk\"", 12, ' ');
  AddFlip(damages, original, "quote", "T_Name \"walk\"", 7, 'x');
  AddFlip(damages, original, "name", "T_Name \"walk\"", 11, 0x82);
  AddFlip(damages, original, "brace", "\n\t}", 2, 'x');
  AddFlip(damages, original, "brace", "T_Motion { ", 9, '{');
  AddFlip(damages, original, "count", "T_keyFrames 2", 12, 'x');
  AddFlip(damages, original, "count", "T_Motiones 2", 11, '3');
  AddCutLine(damages, original, "T_Axs(0.00");
  const Tally tally = Check("vkm", original, damages,
                            Through([](CVeskDoc& doc, const std::string& path) { return doc.LoadVkm_Add(path.c_str()); }, save, "vkm", true));
  EXPECT_GT(tally.refused, 0);
}

TEST_F(DamagedFilesTableTest, DamagedMetasequoiaFilesAreRefusedOrToldNeverImportedAsIfWhole) {
  CDGInportOption_MQO::ResetStoredValues();
  const std::string original = SmallMqo();
  std::vector<Damage> damages = ChangedBytes(original, 37, 200);
  AddReplaced(damages, original, "100.0000 200.0000", "nan 200.0000");
  AddReplaced(damages, original, "0.0000 300.0000", "1e400 300.0000");
  AddReplaced(damages, original, "dif(0.500)", "dif(inf)");
  AddReplaced(damages, original, "UV(0.10000", "UV(1e39");
  AddReplaced(damages, original, "3 V(1 5 2)", "3 V(1 \x01 2)");
  const Tally tally = Check("mqo", original, damages,
                            Through([](CVeskDoc& doc, const std::string& path) { return doc.LoadMesh(path.c_str()); }, [](CVeskDoc& doc, const std::string& path) { return static_cast<int>(doc.OnSaveDocument(path.c_str())); }, "vko", false), false);
  EXPECT_GT(tally.refused, 0);
}
