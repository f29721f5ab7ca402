/*
 * Passes document changes to the installed host, answering 1 without one.
 */
#include "ProgramHost.h"

CProgramHost* gpProgramHost = nullptr;

int CProgramHost::UpdateDocDatasCallBack(void* data, BYTE kind, void* sender) {
  return gpProgramHost ? gpProgramHost->UpdateDocDatas(data, kind, sender) : 1;
}
