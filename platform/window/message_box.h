// Message boxes: a real dialog when a window backend offers one, otherwise a line on stderr.
// Every box is also recorded, so tests can check what the engine told the user.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zarvo::platform::window {

struct MessageBoxRecord {
  std::string caption;
  std::string text;
};

// What a box tells the user, which sets its icon.
enum class MessageKind { Error, Information };

// Shows a box with an OK button; returns when it is closed (at once when headless).
void ShowMessageBox(std::string_view caption, std::string_view text, MessageKind kind = MessageKind::Error);

// A backend's modal dialog; null means headless (stderr only).
using DialogFn = void (*)(const char* caption, const char* text, MessageKind kind);
void SetDialogBackend(DialogFn dialog);

// The most recent boxes, oldest first (bounded, so a flood of boxes cannot grow memory).
const std::vector<MessageBoxRecord>& RecordedMessageBoxes();
void ClearRecordedMessageBoxes();

}  // namespace zarvo::platform::window
