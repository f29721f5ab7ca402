// The motion file commands of the document: every motion saved to a .VKM
// file; motions of a file added as new motions, or one of them copied into
// a motion of the document. Joints are matched by name.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ComMode.h"
#include "DamagedFileMessage.h"
#include "DGOpMotionOpen.h"
#include "DTUndo.h"
#include "FileCommandSupport.h"
#include "JointContainer.h"
#include "MotionFile.h"
#include "RunState.h"
#include "TokenStream.h"
#include "VeskDoc.h"

namespace {

const char kMotionFilter[] = "モーションファイル (*.VKM)|*.VKM||";

// The whole file into the content; 0 with the reader's message when it
// cannot be opened or proves damaged: a cut or broken file would otherwise
// hand the document half its keys.
int ReadVkmContent(LPCSTR path, CMEVKMContent& content) {
  return file_command::ReadWholeFile<CMEVKMFile>(path, [&](CMEVKMFile& file) { file.Read(content); });
}

// The file's keys replace the motion frame's, and each key finds its curve
// plug-in of this run again by the plug-in's file name; the names none of
// them is found by are gathered into missing.
void TakeKeyFrames(CMEKeyFrameList& dest, const CMEKeyFrameArray& keys, const CMEDLLWeightArray& plugins,
                   std::vector<std::string>& missing) {
  dest.SetArray(keys);
  dest.ResolveWeightDllIds(plugins, &missing);
}

// A file of no motions, as a document without motions writes it, is sound
// but gives nothing to add or assign: the user is told so, and nothing of
// the document changes (an add with 新規追加 would delete its motions and
// add none).
BOOL TellNoMotions(LPCSTR path, const CMEVKMContent& content) {
  if (content.m_pMotionData->GetSize() > 0) return 0;
  AfxMessageBox((std::string(path) + "\nこのファイルにはモーションがありません").c_str(), MB_ICONINFORMATION);
  return 1;
}

}  // namespace

void CVeskDoc::OnMenuMotionsave() {
  AddRunState("CVeskDoc::OnMenuMotionsave");
  const std::string path =
      file_command::AskFileName(FALSE, "Vkm", file_command::InitialFileName(GetPathName(), GetTitle(), "vkm"), kMotionFilter);
  if (path.empty()) return;
  if (!SaveVkm(path.c_str())) AfxMessageBox(file_command::kOutputFailed, MB_ICONINFORMATION);
}

void CVeskDoc::OnMenuMotionopenAdd() {
  AddRunState("CVeskDoc::OnMenuMotionopenAdd");
  const std::string path =
      file_command::AskFileName(TRUE, "Vkm", file_command::InitialFileName(GetPathName(), GetTitle(), "vkm"), kMotionFilter);
  if (path.empty()) return;
  if (!LoadVkm_Add(path.c_str())) AfxMessageBox(file_command::kInputFailed, MB_ICONINFORMATION);
}

void CVeskDoc::OnMenuMotionopenAssegn() {
  AddRunState("CVeskDoc::OnMenuMotionopenAssegn");
  const std::string path =
      file_command::AskFileName(TRUE, "Vkm", file_command::InitialFileName(GetPathName(), GetTitle(), "vkm"), kMotionFilter);
  if (path.empty()) return;
  if (!LoadVkm_Assegn(path.c_str())) AfxMessageBox(file_command::kInputFailed, MB_ICONINFORMATION);
}

int CVeskDoc::SaveVkm(LPCSTR path) {
  AddRunState("CVeskDoc::SaveVkm");
  const auto work = [&]() -> int {
    // Each key names its curve by the plug-in's file, as in the document file,
    // so that the curve survives into another run or another document.
    m_pJointCont->StoreWeightDllNames();

    CMEVKMContent content;
    CMEJointArray joints;
    m_pJointCont->GetJointArray(joints);
    content.m_pJointMotions->SetSize(joints.GetSize());
    for (int i = 0; i < joints.GetSize(); ++i) {
      CMEVKMJointMotion& entry = *(*content.m_pJointMotions)[i];
      entry.m_txJointName = joints[i]->JNM;
      CMEMotionFrameArray frames;
      joints[i]->GetMotionFrames().GetMotionFrameArray(frames);
      entry.m_pMotionFrames->SetSize(frames.GetSize());
      for (int k = 0; k < frames.GetSize(); ++k) {
        CMEVKMMotionFrame& frame = *(*entry.m_pMotionFrames)[k];
        frame.m_iMotionId = frames[k]->GetId();
        frames[k]->GetKeyFrameList().GetArray(*frame.m_pKeyFrames);
        frame.m_pKeyFrames->m_iRepeat = frames[k]->GetKeyFrameList().GetRepeat();
      }
    }
    CArrayBuffer<ME_MOTIONFRAMEDATA> motions;
    m_pJointCont->GetMotionDataList().GetArray(motions);
    content.m_pMotionData->SetSize(motions.GetSize());
    for (int i = 0; i < motions.GetSize(); ++i) {
      char name[kMotionNameSize + 1] = {};
      std::memcpy(name, motions[i].NAME, kMotionNameSize);
      (*content.m_pMotionData)[i]->m_iId = motions[i].ID;
      (*content.m_pMotionData)[i]->m_txName = name;
    }
    return file_command::SaveThroughTemporary<CMEVKMFile>(path, "wt", [&](CMEVKMFile& file) {
      file.WriteHeader();
      file.Write(content);
    });
  };
  return file_command::RefuseOnOutOfMemory(file_command::kWriteFailed, path, work, [] {});
}

int CVeskDoc::LoadVkm_Add(LPCSTR path) {
  AddRunState("CVeskDoc::LoadVkm_Add");
  bool changed = false;
  const auto work = [&]() -> int {
    CMEVKMContent content;
    if (!ReadVkmContent(path, content)) return 0;
    if (TellNoMotions(path, content)) return 1;
    CDGOpMotionOpen_Add dialog(*content.m_pMotionData, nullptr);
    if (dialog.DoModal() != IDOK) return 0;
    const CArrayBuffer<int>& chosen = dialog.GetSelectedIds();

    StockDeleteWork();
    changed = true;
    if (CDGOpMotionOpen_Add::IsNewMotion() == 1) {
      CArrayBuffer<ME_MOTIONFRAMEDATA> old;
      m_pJointCont->GetMotionDataList().GetArray(old);
      for (int i = 0; i < old.GetSize(); ++i) m_pJointCont->DeleteMotion(old[i].ID);
      SetSelMotionId(-1);
    }
    CArrayBuffer<int> newIds;
    newIds.SetSize(chosen.GetSize());
    for (int k = 0; k < chosen.GetSize(); ++k) {
      newIds[k] = m_pJointCont->AddMotion(-1);
      ME_MOTIONFRAMEDATA* motion = m_pJointCont->GetMotionData(newIds[k]);
      const CMEVKMMotionData* source = content.m_pMotionData->GetMotionData(chosen[k]);
      if (motion && source) {
        // Cut between two characters: a name ending in half a character would
        // make the next saved document refuse to open.
        std::memset(motion->NAME, 0, sizeof(motion->NAME));
        MECopyName(motion->NAME, sizeof(motion->NAME), source->m_txName.GetPtr(), source->m_txName.GetLength());
      }
    }

    CMEDLLWeightArray plugins;
    m_pJointCont->GetWeightDllList().GetArray(plugins);
    std::vector<std::string> missing;
    for (int j = 0; j < content.m_pJointMotions->GetSize(); ++j) {
      const CMEVKMJointMotion& entry = *(*content.m_pJointMotions)[j];
      CMEJoint* joint = m_pJointCont->GetJointByName(entry.m_txJointName.GetPtr());
      if (!joint) continue;
      for (int k = 0; k < chosen.GetSize(); ++k) {
        const CMEVKMMotionFrame* frame = entry.m_pMotionFrames->GetMotionFrame(chosen[k]);
        CMEKeyFrameList* keys = m_pJointCont->GetKeyFrameList(joint->ID, newIds[k]);
        if (frame && keys) TakeKeyFrames(*keys, *frame->m_pKeyFrames, plugins, missing);
      }
    }
    file_command::ShowMissingCurvePlugins(path, missing);

    m_pJointCont->SetUpdate();
    m_pJointCont->SortJoints();
    UpdateMesh();
    m_pComMode->UpdateDocDatas(this, UPDDOC_EDIT);
    return 1;
  };
  // What the load had changed when memory ran out is put back from its undo step.
  return file_command::RefuseOnOutOfMemory(file_command::kReadFailed, path, work, [&] {
    if (changed) m_pDTUndo->Undo(this);
  });
}

int CVeskDoc::LoadVkm_Assegn(LPCSTR path) {
  AddRunState("CVeskDoc::LoadVkm_Assegn");
  bool changed = false;
  const auto work = [&]() -> int {
    CMEVKMContent content;
    if (!ReadVkmContent(path, content)) return 0;
    if (TellNoMotions(path, content)) return 1;
    CArrayBuffer<ME_MOTIONFRAMEDATA> motions;
    m_pJointCont->GetMotionDataList().GetArray(motions);
    CDGOpMotionOpen_Assign dialog(*content.m_pMotionData, motions, nullptr);
    if (dialog.DoModal() != IDOK) return 0;
    const int source = dialog.GetSelIdSrc();
    const int dest = dialog.GetSelIdDst();
    if (source == -1 || dest == -1) return 0;

    // What the file gives to which joint, found before anything changes: a
    // file whose joints match none of the document's (or that lacks the
    // source motion for all of them) changes nothing, and then neither an
    // undo step nor a change of the document is made.
    std::vector<std::pair<CMEKeyFrameList*, const CMEKeyFrameArray*>> taken;
    // A file without the source motion for some joint is one fault of the
    // file, reported once, not once per joint.
    int missingReported = 0;
    for (int j = 0; j < content.m_pJointMotions->GetSize(); ++j) {
      const CMEVKMJointMotion& entry = *(*content.m_pJointMotions)[j];
      CMEJoint* joint = m_pJointCont->GetJointByName(entry.m_txJointName.GetPtr());
      if (!joint) continue;
      const CMEVKMMotionFrame* frame = entry.m_pMotionFrames->GetMotionFrame(source);
      if (!frame) {
        if (!missingReported) CheckErrorParam(0, "pMotionSrc", source, -1, -1);
        missingReported = 1;
        continue;
      }
      if (CMEKeyFrameList* keys = m_pJointCont->GetKeyFrameList(joint->ID, dest)) taken.emplace_back(keys, frame->m_pKeyFrames);
    }
    if (taken.empty()) return 0;

    StockDeleteWork();
    changed = true;
    CMEDLLWeightArray plugins;
    m_pJointCont->GetWeightDllList().GetArray(plugins);
    std::vector<std::string> missing;
    for (const auto& [keys, array] : taken) TakeKeyFrames(*keys, *array, plugins, missing);
    file_command::ShowMissingCurvePlugins(path, missing);

    m_pJointCont->SetUpdate();
    m_pJointCont->SortJoints();
    UpdateMesh();
    m_pComMode->UpdateDocDatas(this, UPDDOC_EDIT);
    return 1;
  };
  // What the load had changed when memory ran out is put back from its undo step.
  return file_command::RefuseOnOutOfMemory(file_command::kReadFailed, path, work, [&] {
    if (changed) m_pDTUndo->Undo(this);
  });
}
