// Channel join and leave. Neither keeps state: every call repeats its engine calls.
#include <algorithm>
#include <memory>

#include "manager/RtcManager.h"

namespace tessaro::lumo {

namespace {

using OrvoRTCSdk::OrvoEngine;

// The engine log level a join always sets, whatever Init chose.
constexpr auto kJoinLogLevel = OrvoRTCSdk::OrvoEngineLogLevel::kWarning;

constexpr int kListACount = 1;
constexpr int kListBCount = 1;

// The text of every element of the join record's second list.
constexpr char kEmptyText[] = "";

// An array of `count` text pointers, each `text`, for one EnterChannel call;
// allocated with new[] and freed with delete[] when its owner goes.
std::unique_ptr<const char* []> TextArray(int count, const char* text) {
  std::unique_ptr<const char*[]> array(new const char*[count]);
  std::fill_n(array.get(), count, text);
  return array;
}

}  // namespace

void RtcManager::JoinChannel(const JoinInfo& info) {
  OrvoEngine::SetLogLevel(kJoinLogLevel);
  if (!engine) {
    return;
  }
  engine->SetJoinOptionA(1);
  engine->SetJoinOptionB(1);
  engine->SetJoinOptionC(0);

  // Declared A then B, so B's array is freed first when the call is over.
  const auto listA = TextArray(kListACount, info.listItem.c_str());
  const auto listB = TextArray(kListBCount, kEmptyText);

  OrvoRTCSdk::EngineJoinInfo record{};  // the two reserved words are zero
  record.textB = info.textB.c_str();
  record.textC = info.textC.c_str();
  record.textA = info.textA.c_str();
  record.textE = info.textE.c_str();
  record.textD = info.textD.c_str();
  record.listA = listA.get();
  record.listACount = kListACount;
  record.listB = listB.get();
  record.listBCount = kListBCount;
  record.number = info.number;

  // The engine answers later with OnJoinChannelResult; this result is not the host's.
  engine->EnterChannel(record, info.textC.c_str());
}

int RtcManager::LeaveChannel() {
  if (!engine) {
    return -1;
  }
  engine->EndPreview();
  return engine->ExitChannel();
}

}  // namespace tessaro::lumo
