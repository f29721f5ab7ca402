// Single-step undo: each snapshot kind restores what its gesture changed,
// once; the special cases of the id-only kinds, of a mesh id taken in the
// meantime, of a mesh that lost vertices and of the selection after a
// whole-skeleton restore.
#include "ObjectFile.h"
#include "ShellTestSupport.h"

namespace {

// The model as the document file writes it, without touching the undo step
// the way a save would.
std::string ModelText(CVeskDoc& doc, const std::string& path) {
  {
    CMEVKOFile file;
    EXPECT_TRUE(file.Open(path.c_str(), "wb"));
    file.WriteJoint(doc.GetJointContainer()->GetJointList());
    CMEMeshList& meshes = doc.GetMeshContainer()->GetMeshList();
    for (auto pos = meshes.GetHeadPosition(); pos;) {
      file.WriteMesh(*CMEMeshList::GetAt(pos));
      if (!meshes.GetNext(pos, pos)) break;
    }
    file.WriteMotionData(doc.GetJointContainer()->GetMotionDataList());
    file.WriteJointMotion(doc.GetJointContainer()->GetJointList());
  }
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

CMEMesh* MeshAt(CVeskDoc& doc, int index) {
  CMEMeshList& meshes = doc.GetMeshContainer()->GetMeshList();
  CMEMeshList::POSITION pos;
  return meshes.FindIndex(pos, index) ? CMEMeshList::GetAt(pos) : nullptr;
}

// What the undo store still holds; after an undo or a discard nothing: the
// copies of a skeleton, a joint, a motion's keys and vertices are freed at once.
std::string HeldStores(const CDTUndo& undo) {
  std::string held;
  auto note = [&](bool full, const char* name) {
    if (full) held += std::string(name) + " ";
  };
  note(undo.m_DEL_JointCont.GetJointList().GetSize() > 0, "deleted-work joints");
  note(undo.m_DEL_LISTVertex.GetSize() > 0, "deleted-work vertices");
  note(undo.m_DEL_LISTMeshId.GetSize() > 0, "deleted-work meshes");
  note(undo.m_MSD_LISTMesh.GetSize() > 0, "deleted mesh");
  note(undo.m_MSA_LISTMeshId.GetSize() > 0, "added meshes");
  note(undo.m_MEV_LISTVertex.GetSize() > 0, "vertices");
  note(undo.m_MEV_LISTMeshId.GetSize() > 0, "vertex meshes");
  note(undo.m_JD_Joint.GetMotionFrames().GetSize() > 0, "joint");
  note(undo.m_JST_JointCont.GetJointList().GetSize() > 0, "skeleton");
  note(undo.m_MO_MotionFrame.GetKeyFrameList().GetSize() > 0, "motion frame");
  return held;
}

}  // namespace

class UndoTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    Fresh();
  }
  void Fresh() {
    doc_ = std::make_unique<CVeskDoc>();
    PlaceRichDocument(*doc_);
    // Weights as every restore of the skeleton leaves them.
    doc_->DoUpdateJoint(-1);
  }
  void TearDown() override {
    doc_.reset();
    ShellTest::TearDown();
  }
  std::string Text() { return ModelText(*doc_, dir_ + "/model.txt"); }
  void Commit() { doc_->GetComMode()->UpdateDocDatas(nullptr, UPDDOC_EDIT); }

  std::unique_ptr<CVeskDoc> doc_;
};

TEST_F(UndoTest, EveryKindRestoresItsGestureOnce) {
  struct Case {
    const char* name;
    DWORD kind;
    std::function<void(CVeskDoc&)> gesture;  // takes the snapshot, then changes the model
    const char* held;  // the stores held after it, an earlier vertex snapshot taken first
  };
  const Case cases[] = {
      {"key frame", UTYPE_KF,
       [](CVeskDoc& d) {
         ME_KEYFRAME* key = d.GetJointContainer()->GetKeyFrameAtFrame(1, 0, 10);
         d.StockKeyFrame(1, 0, key->ID);
         key->ROT = 90.0f;
         key->FVAL = 12;
       },
       ""},
      {"added key frame", UTYPE_KA,
       [](CVeskDoc& d) {
         ME_KEYFRAME* key = d.GetJointContainer()->GetKeyFrameList(1, 0)->AddKeyFrame(20);
         d.StockKeyFrameAdd(1, 0, key->ID);
       },
       "vertices vertex meshes "},
      {"joint", UTYPE_JD,
       [](CVeskDoc& d) {
         d.StockJointData(1);
         CMEJoint* joint = d.GetJointContainer()->GetJoint(1);
         joint->SetName("renamed");
         joint->OPOS.y = -4.0f;
       },
       "joint "},
      {"added joint", UTYPE_JA,
       [](CVeskDoc& d) {
         int id = d.GetJointContainer()->AddJoint(2, -1);
         d.StockJointAdd(id);
         d.GetJointContainer()->AddJoint(id, -1);  // its subtree goes too
       },
       "vertices vertex meshes "},
      {"skeleton", UTYPE_JST,
       [](CVeskDoc& d) {
         d.StockJointStructes();
         d.GetJointContainer()->ChangeParent(3, 2);
         d.GetJointContainer()->GetJoint(2)->BRG = 7.0f;
       },
       "skeleton "},
      {"motion record", UTYPE_MFD,
       [](CVeskDoc& d) {
         d.StockMotionFrameData(2);
         std::strcpy(d.GetJointContainer()->GetMotionData(2)->NAME, "changed");
         d.GetJointContainer()->GetMotionData(2)->EXPORT = 1;
       },
       ""},
      {"motion frame", UTYPE_MO,
       [](CVeskDoc& d) {
         d.StockMotionFrame(1, 0);
         d.GetJointContainer()->GetKeyFrameList(1, 0)->DeleteKeyFrameAtFrame(0);
       },
       "motion frame "},
      {"added motion", UTYPE_MA,
       [](CVeskDoc& d) {
         int id = d.GetJointContainer()->AddMotion(-1);
         d.StockMotionFrameAdd(id);
       },
       ""},
      {"vertices", UTYPE_MEV,
       [](CVeskDoc& d) {
         d.StockMeshVertex(0);
         MeshAt(d, 0)->m_aVertices[0].POS[0] = 5.0f;
         MeshAt(d, 1)->m_aVertices[1].JIT[0] = 3;  // hidden mesh
       },
       "vertices vertex meshes "},
      {"added mesh", UTYPE_MSA,
       [](CVeskDoc& d) {
         auto mesh = formats_test::NewTriangle("new");
         int id = d.GetMeshContainer()->GetNewMeshId();
         mesh->SetMeshId(id);
         d.GetMeshContainer()->AddMesh(mesh.release());
         CQZListDWORD ids;
         ids.AddTail(static_cast<DWORD>(id));
         d.StockMeshAddWork(ids);
       },
       "added meshes "},
      {"deleted work", UTYPE_DEL,
       [](CVeskDoc& d) {
         d.StockDeleteWork();
         d.GetJointContainer()->DeleteMotion(0);
         CArrayBuffer<int> deleted;
         d.GetJointContainer()->DeleteJoint(deleted, 1, 1);
         d.DoDeleteJoint(deleted);
         MeshAt(d, 1)->m_aVertices[0].JIT[0] = 2;  // hidden meshes are restored too
       },
       "deleted-work joints deleted-work vertices deleted-work meshes "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    std::string before = Text();
    // An earlier snapshot: the next one frees its store, except an id-only one.
    doc_->StockMeshVertex(0);
    c.gesture(*doc_);
    EXPECT_EQ(doc_->GetDTUndo()->GetLastUpdateType(), c.kind);
    EXPECT_EQ(HeldStores(*doc_->GetDTUndo()), c.held);
    Commit();
    ASSERT_NE(Text(), before);
    EXPECT_EQ(doc_->GetUpdateCount(), 1);
    doc_->OnEditUndo();
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(doc_->GetUpdateCount(), 0);
    EXPECT_FALSE(doc_->IsModified());
    EXPECT_EQ(doc_->GetDTUndo()->IsUndo(), 0);
    EXPECT_EQ(HeldStores(*doc_->GetDTUndo()), "");
    EXPECT_TRUE(boxes_.empty());
    // A save discards the step the same way.
    c.gesture(*doc_);
    doc_->GetDTUndo()->Discard();
    EXPECT_EQ(doc_->GetDTUndo()->IsUndo(), 0);
    EXPECT_EQ(HeldStores(*doc_->GetDTUndo()), "");
  }
}

// A gesture on something that is not there changes nothing: it takes no
// snapshot, so the last real edit stays the one to undo, and nothing else
// (the root joint, motion 0's record or keys) is overwritten by the store's
// leftovers.
TEST_F(UndoTest, ASnapshotOfSomethingMissingIsNotTakenAndTheLastEditStaysUndoable) {
  const std::function<void(CVeskDoc&)> missing[] = {
      [](CVeskDoc& d) { d.StockJointData(42); },
      [](CVeskDoc& d) { d.StockMotionFrameData(9); },
      [](CVeskDoc& d) { d.StockMotionFrame(42, 0); },
      [](CVeskDoc& d) { d.StockMotionFrame(1, 9); },
      [](CVeskDoc& d) { d.StockKeyFrame(1, 0, 99); },
  };
  for (size_t i = 0; i < std::size(missing); ++i) {
    SCOPED_TRACE(i);
    Fresh();
    const std::string before = Text();
    // The real edit: the skin joint's name, taken with its snapshot.
    doc_->StockJointData(1);
    doc_->GetJointContainer()->GetJoint(1)->SetName("edited");
    Commit();
    missing[i](*doc_);
    EXPECT_EQ(doc_->GetDTUndo()->GetLastUpdateType(), static_cast<DWORD>(UTYPE_JD));
    doc_->OnEditUndo();
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(doc_->GetUpdateCount(), 0);
  }

  // With no earlier snapshot there is nothing to undo afterwards, and the
  // root and motion 0 keep what they hold.
  Fresh();
  const std::string before = Text();
  doc_->StockJointData(42);
  EXPECT_EQ(doc_->GetDTUndo()->IsUndo(), 0);
  doc_->StockMotionFrame(42, 0);
  doc_->StockMotionFrameData(9);
  EXPECT_EQ(doc_->GetDTUndo()->IsUndo(), 0);
  EXPECT_EQ(Text(), before);
}

TEST_F(UndoTest, ADeletedMeshComesBackUnderTheSmallestFreeId) {
  doc_->StockMeshVertex(0);
  CMEMesh* removed = doc_->GetMeshContainer()->RemoveMesh(0);
  doc_->StockMeshDeleteWork(removed);
  EXPECT_EQ(HeldStores(*doc_->GetDTUndo()), "deleted mesh ");
  auto newcomer = formats_test::NewTriangle("newcomer");
  newcomer->SetMeshId(0);
  doc_->GetMeshContainer()->AddMesh(newcomer.release());
  Commit();
  doc_->OnEditUndo();
  CMEMeshList& meshes = doc_->GetMeshContainer()->GetMeshList();
  EXPECT_EQ(meshes.GetSize(), 3);
  CMEMesh* restored = meshes.GetMesh(2);
  ASSERT_NE(restored, nullptr);
  EXPECT_STREQ(restored->m_txMeshName.GetPtr(), "四角 quad");
  EXPECT_EQ(restored->m_aVertices[0].MID, 2);
  EXPECT_EQ(doc_->GetDTUndo()->IsUndo(), 0);
  EXPECT_EQ(HeldStores(*doc_->GetDTUndo()), "");
}

TEST_F(UndoTest, IdOnlySnapshotsLeaveEarlierStoresUntilTheNextCleanUp) {
  auto storedMeshes = [&] {
    std::vector<DWORD> ids;
    ForEachElement(doc_->GetDTUndo()->m_MEV_LISTMeshId, [&](const DWORD& id) { ids.push_back(id); });
    return ids;
  };
  doc_->StockMeshVertex(0);
  EXPECT_EQ(storedMeshes(), (std::vector<DWORD>{0, 1}));
  // Only the shown meshes: the hidden one is left out.
  doc_->StockMeshVertex(1);
  EXPECT_EQ(storedMeshes(), std::vector<DWORD>{0});
  EXPECT_EQ(doc_->GetDTUndo()->m_MEV_LISTVertex.GetSize(), MeshAt(*doc_, 0)->m_aVertices.GetSize());
  EXPECT_EQ(doc_->GetDTUndo()->m_bMEV_Visible, 1);
  ME_KEYFRAME* key = doc_->GetJointContainer()->GetKeyFrameList(2, 2)->AddKeyFrame(40);
  doc_->StockKeyFrameAdd(2, 2, key->ID);
  EXPECT_GT(doc_->GetDTUndo()->m_MEV_LISTVertex.GetSize(), 0);
  MeshAt(*doc_, 0)->m_aVertices[0].POS[2] = 3.0f;
  doc_->OnEditUndo();
  // Only the key goes; the vertex change stays and the old store is freed.
  EXPECT_EQ(doc_->GetJointContainer()->GetKeyFrameAtFrame(2, 2, 40), nullptr);
  EXPECT_EQ(MeshAt(*doc_, 0)->m_aVertices[0].POS[2], 3.0f);
  EXPECT_EQ(doc_->GetDTUndo()->m_MEV_LISTVertex.GetSize(), 0);
}

TEST_F(UndoTest, AMeshThatLostVerticesIsLeftAloneAndTheOthersAreRestored) {
  doc_->StockMeshVertex(0);
  CMEMesh* shrunk = MeshAt(*doc_, 1);
  const int count = shrunk->m_aVertices.GetSize();
  shrunk->m_aVertices.SetSize(count - 1);
  shrunk->m_aVertices[0].POS[0] = 8.0f;
  MeshAt(*doc_, 0)->m_aVertices[0].POS[0] = 8.0f;
  doc_->OnEditUndo();
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(ReadFile(LogPath("Error.txt")),
            "MESS:pARYVertexDest->GetSize() == ARYVertex.GetSize()\r\nPARAM1:" + std::to_string(count - 1) +
                "\r\nPARAM2:" + std::to_string(count) + "\r\nPARAM3:-1\r\n");
  EXPECT_EQ(shrunk->m_aVertices[0].POS[0], 8.0f);
  EXPECT_NE(MeshAt(*doc_, 0)->m_aVertices[0].POS[0], 8.0f);
}

// A mesh taken away without a snapshot of its own: it is reported, and the
// others get their vertices back.
TEST_F(UndoTest, AMeshThatIsGoneIsReportedAndTheOthersAreRestored) {
  doc_->StockMeshVertex(0);
  delete doc_->GetMeshContainer()->RemoveMesh(1);
  const float original = MeshAt(*doc_, 0)->m_aVertices[0].POS[0];
  MeshAt(*doc_, 0)->m_aVertices[0].POS[0] = 8.0f;
  doc_->OnEditUndo();
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(ReadFile(LogPath("Error.txt")), "MESS:pMesh\r\nPARAM1:1\r\nPARAM2:-1\r\nPARAM3:-1\r\n");
  EXPECT_EQ(MeshAt(*doc_, 0)->m_aVertices[0].POS[0], original);
  EXPECT_EQ(doc_->GetMeshContainer()->GetMeshList().GetSize(), 1);
}

TEST_F(UndoTest, RestoringTheWholeSkeletonRevalidatesTheSelection) {
  doc_->StockDeleteWork();
  int added = doc_->GetJointContainer()->AddJoint(0, -1);
  int motion = doc_->GetJointContainer()->AddMotion(-1);
  doc_->SetSelMotionId(motion);
  doc_->SetSelJointId(added);
  doc_->SetSelKeyFrameId(doc_->GetJointContainer()->GetKeyFrameList(added, motion)->AddKeyFrame(0)->ID);
  ASSERT_EQ(doc_->GetJointContainer()->GetUpdate(), 0);
  doc_->OnEditUndo();
  EXPECT_EQ(doc_->m_iSelJointId, 0);
  EXPECT_EQ(doc_->m_iSelMotionFrame, -1);
  EXPECT_EQ(doc_->m_iSelKeyFrameId, -1);
  EXPECT_EQ(doc_->GetJointContainer()->GetUpdate(), 1);
}

TEST_F(UndoTest, AnUnknownKindIsReportedAndStillCountsAsAnUndo) {
  Commit();
  EXPECT_EQ(doc_->GetDTUndo()->Undo(doc_.get()), 1);
  EXPECT_EQ(ReadFile(LogPath("Error.txt")), "MESS:UTYPE_:m_dwLastUpdateType\r\nPARAM1:0\r\nPARAM2:-1\r\nPARAM3:-1\r\n");
  EXPECT_EQ(doc_->GetUpdateCount(), 0);
}

TEST_F(UndoTest, TheUndoCommandIsEnabledExactlyWhileASnapshotIsHeld) {
  struct Probe : CCmdUI {
    int enabled = -1;
    void Enable(BOOL on) override { enabled = on ? 1 : 0; }
  } probe;
  probe.m_nID = ID_EDIT_UNDO;
  EXPECT_TRUE(doc_->OnCmdMsg(ID_EDIT_UNDO, CN_UPDATE_COMMAND_UI, &probe, nullptr));
  EXPECT_EQ(probe.enabled, 0);
  doc_->StockJointData(0);
  doc_->OnCmdMsg(ID_EDIT_UNDO, CN_UPDATE_COMMAND_UI, &probe, nullptr);
  EXPECT_EQ(probe.enabled, 1);
  doc_->OnCmdMsg(ID_EDIT_UNDO, CN_COMMAND, nullptr, nullptr);
  doc_->OnCmdMsg(ID_EDIT_UNDO, CN_UPDATE_COMMAND_UI, &probe, nullptr);
  EXPECT_EQ(probe.enabled, 0);
}

// Undoing an added motion: a selection on it goes, the key frame's with it,
// and the pose is marked to be computed again; a selection elsewhere stays.
TEST_F(UndoTest, UndoingAnAddedMotionDropsASelectionOnItAndMarksThePoseForUpdate) {
  for (const bool onAdded : {true, false}) {
    SCOPED_TRACE(onAdded ? "the added motion selected" : "motion 0 selected");
    Fresh();
    CMEJointContainer* joints = doc_->GetJointContainer();
    const int added = joints->AddMotion(-1);
    doc_->StockMotionFrameAdd(added);
    const int motion = onAdded ? added : 0;
    const int key = onAdded ? joints->GetKeyFrameList(1, added)->AddKeyFrame(0)->ID
                            : joints->GetKeyFrameAtFrame(1, 0, 10)->ID;
    doc_->SetSelMotionId(motion);  // computes the pose: nothing is pending
    doc_->SetSelJointId(1);
    doc_->SetSelKeyFrameId(key);
    Commit();
    ASSERT_EQ(joints->GetUpdate(), 0);
    doc_->OnEditUndo();
    EXPECT_EQ(joints->GetMotionData(added), nullptr);
    EXPECT_EQ(doc_->m_iSelMotionFrame, onAdded ? -1 : 0);
    EXPECT_EQ(doc_->m_iSelKeyFrameId, onAdded ? -1 : key);
    EXPECT_EQ(doc_->m_iSelJointId, 1);
    EXPECT_EQ(joints->GetUpdate(), 1);
  }
}

// Undoing an added key: a selection on it goes (to none, not to another key
// of the joint), a selection on another key stays.
TEST_F(UndoTest, UndoingAnAddedKeyDropsASelectionOnItOnly) {
  for (const bool onAdded : {true, false}) {
    SCOPED_TRACE(onAdded ? "the added key selected" : "the key at frame 0 selected");
    Fresh();
    doc_->SetSelMotionId(0);
    doc_->SetSelJointId(1);
    CMEKeyFrameList* keys = doc_->GetJointContainer()->GetKeyFrameList(1, 0);
    const int first = keys->GetKeyFrameAtFrame(0)->ID;
    ME_KEYFRAME* added = keys->AddKeyFrame(20);
    doc_->StockKeyFrameAdd(1, 0, added->ID);
    doc_->SetSelKeyFrameId(onAdded ? added->ID : first);
    Commit();
    doc_->OnEditUndo();
    EXPECT_EQ(doc_->m_iSelKeyFrameId, onAdded ? -1 : first);
  }
}

// While motions are edited the views read the pose the container keeps:
// after an undo it shows what was restored at the same motion and frame.
TEST_F(UndoTest, AfterAnUndoThePoseShowsWhatWasRestored) {
  struct Case {
    const char* name;
    std::function<void(CVeskDoc&)> gesture;  // seen at joint 1, motion 0, frame 5 (keys at 0 and 10)
  };
  const Case cases[] = {
      {"edited key",
       [](CVeskDoc& d) {
         ME_KEYFRAME* key = d.GetJointContainer()->GetKeyFrameAtFrame(1, 0, 10);
         d.StockKeyFrame(1, 0, key->ID);
         key->ROT = 90.0f;
       }},
      {"added key",
       [](CVeskDoc& d) {
         ME_KEYFRAME* key = d.GetJointContainer()->GetKeyFrameList(1, 0)->AddKeyFrame(5);
         key->ROT = 90.0f;
         d.StockKeyFrameAdd(1, 0, key->ID);
       }},
      {"deleted key",
       [](CVeskDoc& d) {
         d.StockMotionFrame(1, 0);
         d.GetJointContainer()->GetKeyFrameList(1, 0)->DeleteKeyFrameAtFrame(10);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    doc_->GetComMode()->SetComMode(COMMODE_EDITMOTION);
    doc_->SetSelMotionId(0);
    doc_->SetFrameTimeVal(5);
    doc_->SetSelJointId(1);
    CMEJointContainer* joints = doc_->GetJointContainer();
    auto rotation = [&] {
      CMEJointAbsoluteArray pose;
      joints->GetJointAbsoluteArray(pose);
      const CQuaternion& q = pose.GetJointAbsolute(1)->ROT;
      return std::vector<float>{q.x, q.y, q.z, q.w};
    };
    c.gesture(*doc_);
    doc_->DoUpdateKeyFrame();
    Commit();
    const std::vector<float> edited = rotation();
    doc_->OnEditUndo();
    const std::vector<float> restored = rotation();
    EXPECT_NE(restored, edited);
    // The pose computed afresh, as a second reading.
    joints->SetUpdate();
    EXPECT_EQ(restored, rotation());
  }
}

// Taking a joint away or restoring the skeleton binds the vertices again:
// a vertex its bone shared with the bone's new child goes back to the parent.
TEST_F(UndoTest, UndoingAJointChangeBindsTheVerticesAgain) {
  struct Case {
    const char* name;
    std::function<void(CVeskDoc&)> gesture;
  };
  const Case cases[] = {
      {"added joint",
       [](CVeskDoc& d) {
         const int id = d.GetJointContainer()->AddJoint(2, -1);
         d.StockJointAdd(id);
         CMEJoint* child = d.GetJointContainer()->GetJoint(id);
         CVector3::Set(child->OPOS, 0.0f, 0.0f, 0.3f);
         child->BRG = 5.0f;
       }},
      {"skeleton",
       [](CVeskDoc& d) {
         d.StockJointStructes();
         d.GetJointContainer()->GetJoint(2)->BRG = 0.2f;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    // The quad's first vertex (0, 0, 0.25) on bone joint 2, whose origin is
    // 0.25 away: it shares the vertex with its parent.
    ME_VERTEX& vertex = MeshAt(*doc_, 0)->m_aVertices[0];
    vertex.JIT[0] = 2;
    doc_->DoUpdateJoint(-1);
    ASSERT_EQ(vertex.JIT[1], 1);
    const float shared = vertex.WEI[1];
    ASSERT_GT(shared, 0.0f);
    const std::string before = Text();
    c.gesture(*doc_);
    doc_->DoUpdateJoint(-1);
    Commit();
    ASSERT_NE(MeshAt(*doc_, 0)->m_aVertices[0].JIT[1], 1);
    doc_->OnEditUndo();
    EXPECT_EQ(MeshAt(*doc_, 0)->m_aVertices[0].JIT[1], 1);
    EXPECT_EQ(MeshAt(*doc_, 0)->m_aVertices[0].WEI[1], shared);
    EXPECT_EQ(Text(), before);
  }
}

// The joint selection after an undo: kept on a joint that is still there,
// the root's when the selected joint went.
TEST_F(UndoTest, TheSelectedJointStaysUnlessItWent) {
  for (const bool onAdded : {true, false}) {
    SCOPED_TRACE(onAdded ? "the added joint selected" : "joint 1 edited and selected");
    Fresh();
    int selected = 1;
    if (onAdded) {
      selected = doc_->GetJointContainer()->AddJoint(2, -1);
      doc_->StockJointAdd(selected);
    } else {
      doc_->StockJointData(1);
      doc_->GetJointContainer()->GetJoint(1)->BRG = 3.0f;
    }
    doc_->SetSelJointId(selected);
    Commit();
    doc_->OnEditUndo();
    EXPECT_EQ(doc_->m_iSelJointId, onAdded ? 0 : 1);
  }
}

// A mesh without vertices has no records in the snapshot and agrees with
// it: nothing is reported, and the others get their vertices back.
TEST_F(UndoTest, AMeshWithoutVerticesIsRestoredWithoutAReport) {
  auto empty = formats_test::NewTriangle("empty");
  empty->m_aVertices.SetSize(0);
  empty->SetMeshId(doc_->GetMeshContainer()->GetNewMeshId());
  doc_->GetMeshContainer()->AddMesh(empty.release());
  doc_->StockMeshVertex(0);
  const float original = MeshAt(*doc_, 0)->m_aVertices[0].POS[0];
  MeshAt(*doc_, 0)->m_aVertices[0].POS[0] = 8.0f;
  doc_->OnEditUndo();
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(MeshAt(*doc_, 0)->m_aVertices[0].POS[0], original);
}

// Once the gesture is done, a vertex snapshot keeps only the records the
// gesture changed: a changed binding as its 24 bytes, any other change as the
// whole record and its place; the undo still gives back the model exactly,
// hidden meshes and the deleted work's snapshot too.
TEST_F(UndoTest, AVertexSnapshotKeepsOnlyWhatTheGestureChanged) {
  struct Case {
    const char* name;
    std::function<void(CVeskDoc&)> stock;
    const CDTVertexStore& (*store)(const CDTUndo&);
  };
  const Case cases[] = {
      {"vertices", [](CVeskDoc& d) { d.StockMeshVertex(0); },
       [](const CDTUndo& u) -> const CDTVertexStore& { return u.m_MEV_LISTVertex; }},
      {"deleted work", [](CVeskDoc& d) { d.StockDeleteWork(); },
       [](const CDTUndo& u) -> const CDTVertexStore& { return u.m_DEL_LISTVertex; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    const std::string before = Text();
    c.stock(*doc_);
    const CDTVertexStore& store = c.store(*doc_->GetDTUndo());
    int vertices = 0;
    ForEachElement(doc_->GetMeshContainer()->GetMeshList(), [&](CMEMesh* m) { vertices += m->m_aVertices.GetSize(); });
    EXPECT_EQ(store.GetSize(), vertices);
    // Two vertices given another joint (one of them in the hidden mesh), the
    // skeleton's weights worked out again, and three vertices moved.
    MeshAt(*doc_, 0)->m_aVertices[0].JIT[0] = 2;
    MeshAt(*doc_, 1)->m_aVertices[1].JIT[0] = 3;
    doc_->DoUpdateJoint(-1);
    for (int i : {1, 2, 3}) MeshAt(*doc_, 0)->m_aVertices[i].POS[1] = 7.0f;
    doc_->GetDTUndo()->KeepChangedVertices(doc_.get());
    EXPECT_EQ(store.GetSize(), 5);
    // Two patches, three whole records and their places.
    EXPECT_EQ(store.GetBytes(), 2 * 24 + 3 * (sizeof(ME_VERTEX) + sizeof(int)));
    // A second call, and the edit counted, find nothing more to drop.
    doc_->GetDTUndo()->KeepChangedVertices(doc_.get());
    EXPECT_EQ(store.GetSize(), 5);
    Commit();
    EXPECT_EQ(store.GetSize(), 5);
    ASSERT_NE(Text(), before);
    doc_->OnEditUndo();
    EXPECT_EQ(Text(), before);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(HeldStores(*doc_->GetDTUndo()), "");
  }
}

// What a changed record costs the snapshot once the gesture is done, field
// by field:
// nothing for what is worked out again, a 24-byte patch for its joints,
// weights and lock, the whole record and its place for anything else; and
// the undo gives each back.
TEST_F(UndoTest, WhatAChangedRecordKeepsFollowsTheFieldsThatChanged) {
  enum Kept { kNothing, kPatch, kWhole };
  struct Case {
    const char* name;
    void (*change)(ME_VERTEX&);
    Kept kept;
  };
  const Case cases[] = {
      {"posed position", [](ME_VERTEX& v) { v.PW[0] += 1.0f; }, kNothing},
      {"posed normal", [](ME_VERTEX& v) { v.NORW[2] += 0.5f; }, kNothing},
      {"window position", [](ME_VERTEX& v) { v.V2D[1] += 3; }, kNothing},
      {"lock", [](ME_VERTEX& v) { v.Lock = 1; }, kPatch},
      {"first joint", [](ME_VERTEX& v) { v.JIT[0] = 3; }, kPatch},
      {"second joint", [](ME_VERTEX& v) { v.JIT[1] = 3; }, kPatch},
      {"first weight", [](ME_VERTEX& v) { v.WEI[0] = 0.5f; }, kPatch},
      {"second weight", [](ME_VERTEX& v) { v.WEI[1] = 0.5f; }, kPatch},
      {"joint, lock and posed position",
       [](ME_VERTEX& v) {
         v.JIT[0] = 3;
         v.Lock = 1;
         v.PW[1] -= 2.0f;
       },
       kPatch},
      {"id", [](ME_VERTEX& v) { v.ID = 9; }, kWhole},
      {"rest position", [](ME_VERTEX& v) { v.POS[2] += 1.0f; }, kWhole},
      {"mesh id", [](ME_VERTEX& v) { v.MID = 5; }, kWhole},
      {"selection", [](ME_VERTEX& v) { v.Select = 1; }, kWhole},
      {"band candidate", [](ME_VERTEX& v) { v.IsSelect = 1; }, kWhole},
      {"same-position vertex", [](ME_VERTEX& v) { v.MVI += 2; }, kWhole},
      {"shared-position entry", [](ME_VERTEX& v) { v.MII += 7; }, kWhole},
      {"rest position and lock",
       [](ME_VERTEX& v) {
         v.POS[0] -= 1.0f;
         v.Lock = 1;
       },
       kWhole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Commit();  // the posed positions as every edit leaves them
    const std::vector<ME_VERTEX> before = VertexRecords(*doc_);
    doc_->StockMeshVertex(0);
    c.change(MeshAt(*doc_, 0)->m_aVertices[1]);
    // The gesture is done (before the posed positions are worked out again).
    doc_->GetDTUndo()->KeepChangedVertices(doc_.get());
    Commit();
    const CDTVertexStore& store = doc_->GetDTUndo()->m_MEV_LISTVertex;
    EXPECT_EQ(store.GetSize(), c.kept == kNothing ? 0 : 1);
    const size_t bytes[] = {0, 24, sizeof(ME_VERTEX) + sizeof(int)};
    EXPECT_EQ(store.GetBytes(), bytes[c.kept]);
    doc_->OnEditUndo();
    EXPECT_TRUE(SameRestoredFields(VertexRecords(*doc_), before));
    EXPECT_TRUE(boxes_.empty());
  }
}

// A mesh that lost vertices before the gesture was done cannot be compared:
// it stays whole, and the undo reports it as before and restores the others.
TEST_F(UndoTest, AMeshThatLostVerticesStaysWholeInTheSnapshot) {
  doc_->StockMeshVertex(0);
  CMEMesh* shrunk = MeshAt(*doc_, 1);
  const int count = shrunk->m_aVertices.GetSize();
  shrunk->m_aVertices.SetSize(count - 1);
  const float original = MeshAt(*doc_, 0)->m_aVertices[0].POS[0];
  MeshAt(*doc_, 0)->m_aVertices[0].POS[0] = 8.0f;
  doc_->GetDTUndo()->KeepChangedVertices(doc_.get());
  EXPECT_EQ(doc_->GetDTUndo()->m_MEV_LISTVertex.GetSize(), 1 + count);
  doc_->OnEditUndo();
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(MeshAt(*doc_, 0)->m_aVertices[0].POS[0], original);
  EXPECT_EQ(shrunk->m_aVertices.GetSize(), count - 1);
}

// A snapshot of named fields keeps a vertex's lock (8 bytes) or binding (20
// bytes) and nothing else, drops nothing when the edit is counted, and the
// undo gives back exactly those; a mesh that lost vertices meanwhile is
// reported and left alone while the others are restored.
TEST_F(UndoTest, ASnapshotOfNamedFieldsGivesBackThoseFieldsAlone) {
  for (const bool shrink : {false, true}) {
    SCOPED_TRACE(shrink ? "the second mesh lost a vertex" : "every mesh as it was");
    Fresh();
    boxes_.clear();
    const std::string before = Text();
    CDTUndo& undo = *doc_->GetDTUndo();
    CMEMesh* first = MeshAt(*doc_, 0);
    CMEMesh* second = MeshAt(*doc_, 1);
    const ME_VERTEX bound = first->m_aVertices[1];
    undo.StockMeshVertexFields(doc_.get());
    undo.StockVertexFieldsOfMesh(*first, 1, 1);
    undo.StockVertexLock(0, first->m_aVertices[0]);
    undo.StockVertexBinding(1, first->m_aVertices[1]);
    undo.StockVertexFieldsOfMesh(*second, 1, 0);
    undo.StockVertexLock(0, second->m_aVertices[0]);
    first->m_aVertices[0].Lock = 1;
    first->m_aVertices[1].JIT[0] = 3;
    first->m_aVertices[1].JIT[1] = 2;
    first->m_aVertices[1].WEI[0] = 0.5f;
    first->m_aVertices[1].WEI[1] = 0.5f;
    second->m_aVertices[0].Lock = 1;
    Commit();
    EXPECT_EQ(undo.m_MEV_LISTVertex.GetSize(), 3);
    EXPECT_EQ(undo.m_MEV_LISTVertex.GetBytes(), 8u + 20u + 8u);
    if (shrink) second->m_aVertices.SetSize(second->m_aVertices.GetSize() - 1);
    doc_->OnEditUndo();
    EXPECT_EQ(boxes_.size(), shrink ? 1u : 0u);
    EXPECT_EQ(second->m_aVertices[0].Lock, shrink ? 1 : 0);
    EXPECT_EQ(first->m_aVertices[0].Lock, 0);
    EXPECT_EQ(std::memcmp(first->m_aVertices[1].JIT, bound.JIT, sizeof bound.JIT), 0);
    EXPECT_EQ(std::memcmp(first->m_aVertices[1].WEI, bound.WEI, sizeof bound.WEI), 0);
    if (!shrink) {
      EXPECT_EQ(Text(), before);
    }
    EXPECT_EQ(HeldStores(undo), "");
  }
}
