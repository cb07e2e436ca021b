/*
 * Records each box in a bounded, oldest-first log kept in a function-local static, then shows it
 * through the installed dialog function or, when none is set, prints "caption: text" to stderr. A
 * backend installs its dialog with SetDialogBackend and removes it again by passing null.
 */
#include "platform/window/message_box.h"

#include <cstdio>

namespace zarvo::platform::window {
namespace {

constexpr std::size_t kMaxRecorded = 256;

std::vector<MessageBoxRecord>& Log() {
  static std::vector<MessageBoxRecord> log;
  return log;
}

DialogFn& Dialog() {
  static DialogFn dialog = nullptr;
  return dialog;
}

}  // namespace

void ShowMessageBox(std::string_view caption, std::string_view text, MessageKind kind) {
  auto& log = Log();
  // Once 256 boxes are held, the oldest is dropped before the new one is added, so the log never
  // holds more than 256.
  if (log.size() == kMaxRecorded) log.erase(log.begin());
  log.push_back({std::string(caption), std::string(text)});

  if (DialogFn dialog = Dialog()) {
    dialog(log.back().caption.c_str(), log.back().text.c_str(), kind);
  } else {
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
                 static_cast<int>(text.size()), text.data());
  }
}

void SetDialogBackend(DialogFn dialog) { Dialog() = dialog; }

const std::vector<MessageBoxRecord>& RecordedMessageBoxes() { return Log(); }

void ClearRecordedMessageBoxes() { Log().clear(); }

}  // namespace zarvo::platform::window
