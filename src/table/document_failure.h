#pragma once

#include <string_view>

#include "base/document_file.h"

namespace tarnlow {

// Tells the user that a file could not be read: "文件读取失败：" + the reason + "！",
// then the path on a line of its own.
void report_unreadable(FileReadStatus status, std::string_view path);

// The document on view can no longer be read (its file was cut short or replaced,
// or its lines found no memory): at the next dispatch on the window thread, the
// user is told so once, however many readers failed, and the window goes back to
// no document at all, so that nothing acts on bytes the file no longer holds.
void abandon_document(const DocumentRecords* lines, FileReadStatus status);

}  // namespace tarnlow
