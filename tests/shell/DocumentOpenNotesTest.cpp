// What the user is told when a document opens through File Open with places
// the reader put right or passed over: one message, the first place with its
// line, and a count of the others only when there are other places.
#include <string>
#include <vector>

#include "FileCommandTestSupport.h"

namespace {

const char kRepairedParent[] = "ジョイントの親 (ParentID) が合わないところを直しました";
const char kOtherPlaces[] = "ほかに ";

// The offsets of every occurrence of a piece.
std::vector<size_t> Occurrences(const std::string& text, const std::string& piece) {
  std::vector<size_t> at;
  for (size_t i = text.find(piece); i != std::string::npos; i = text.find(piece, i + 1)) at.push_back(i);
  return at;
}

std::string LineAt(const std::string& text, size_t offset) {
  size_t line = 1;
  for (size_t i = 0; i < offset; ++i) line += text[i] == '\n';
  return std::to_string(line) + " 行目: ";
}

}  // namespace

class DocumentOpenNotesTest : public FileCommandTest {
 protected:
  std::string SavedRichDocument() {
    CVeskDoc source;
    PlaceRichDocument(source);
    const std::string path = dir_ + "/rich.vko";
    EXPECT_TRUE(source.OnSaveDocument(path.c_str()));
    return ReadFile(path);
  }

  // Opens the text as a document; answers whether it opened.
  bool Open(const std::string& text) {
    const std::string path = dir_ + "/opened.vko";
    WriteText(path, text);
    boxes_.clear();
    CVeskDoc doc;
    return doc.OnOpenDocument(path.c_str()) == TRUE;
  }
};

// The tree check puts every broken parent link right and tells it once, on
// the first link's line: one link or several, the note is the same and
// counts no other places.
TEST_F(DocumentOpenNotesTest, RepairedParentLinksAreToldOnceAtTheFirst) {
  const std::string whole = SavedRichDocument();
  const std::vector<size_t> parents = Occurrences(whole, "ParentID ");
  ASSERT_GE(parents.size(), 4u) << "the rich character has a root and at least three joints under it";
  for (const size_t broken : {size_t{1}, size_t{2}, size_t{3}}) {
    SCOPED_TRACE(std::to_string(broken) + " parent links naming no joint");
    std::string text = whole;
    // From the last to the first, so the earlier offsets stay.
    for (size_t k = broken; k >= 1; --k) {
      const size_t at = parents[k] + std::string("ParentID ").size();
      const size_t end = text.find(' ', at);
      text.replace(at, end - at, "97");
    }
    ASSERT_TRUE(Open(text)) << "a document whose links the tree check repairs opens";
    ASSERT_EQ(boxes_.size(), 1u) << "the repair is told in one message";
    const std::string& told = boxes_[0];
    EXPECT_NE(told.find(kRepairedParent), std::string::npos) << told;
    EXPECT_NE(told.find(LineAt(text, parents[1])), std::string::npos) << "the first repaired link's line: " << told;
    EXPECT_EQ(told.find(kOtherPlaces), std::string::npos) << "a repair is one note, never counted as more places: "
                                                           << told;
  }
}

// A mesh cut after a sub-block's count of one, the next mesh following. A
// block whose one entry could stand in what follows runs into the next mesh,
// whose first word is the first one it passes over: the refusal names that
// word's line, right after the count. A material entry cannot stand there at
// all, so it is refused at the count's own line. Never a place further into
// the next mesh.
TEST_F(DocumentOpenNotesTest, ACountOfOneThatRunsIntoTheNextMeshIsRefusedAtItsLine) {
  const std::string whole = SavedRichDocument();
  const std::vector<size_t> meshes = Occurrences(whole, "\nMesh \"");
  ASSERT_GE(meshes.size(), 2u) << "the rich character has two meshes";
  const struct {
    const char* block;
    bool toldAtCount;
  } cases[] = {{"Vertexes", false}, {"TextureUV", false}, {"Face", false}, {"Material", true}};
  for (const auto& [block, toldAtCount] : cases) {
    SCOPED_TRACE(block);
    const size_t at = whole.find(std::string("\t") + block + " ", meshes[0]);
    ASSERT_LT(at, meshes[1]);
    const std::string text = whole.substr(0, at) + "\t" + block + " 1 {" + whole.substr(meshes[1]);
    EXPECT_FALSE(Open(text));
    ASSERT_EQ(boxes_.size(), 1u);
    const std::string& told = boxes_[0];
    const size_t place = toldAtCount ? at : text.find("\nMesh \"", at) + 1;
    EXPECT_NE(told.find(LineAt(text, place) + "メッシュ"), std::string::npos) << told;
    EXPECT_NE(told.find(std::string(block) + " の数 1 が中身と合いません"), std::string::npos) << told;
  }
}
