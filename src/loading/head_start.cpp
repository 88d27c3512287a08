#include "loading/head_start.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "base/decimal_text.h"
#include "base/field_splitter.h"
#include "base/record_format.h"
#include "loading/file_scan.h"

namespace tarnlow {
namespace {

constexpr std::uint64_t kLineEndSearchBytes = std::uint64_t{64} << 10;

std::string_view line_end_name(std::string_view separator) {
  if (separator == "\r\n") return "CRLF";
  if (separator == "\r") return "CR";
  return "LF";
}

// Whether every record the head found starts and ends where the whole file's do.
bool head_records_alike(const DocumentRecords& head, const DocumentRecords& whole) {
  if (whole.count() < head.count() || !whole.starts->same_first(*head.starts, head.count())) return false;
  return head.count() == 0 || whole.end_of(RecordNumber{head.count()}) == head.file->size();
}

}  // namespace

std::shared_ptr<const DocumentFile> head_of(const DocumentFile& file, std::uint64_t bytes, FileReadStatus& status) {
  status = FileReadStatus::ok;
  if (bytes == 0 || file.size() <= bytes) return nullptr;
  // One byte past the stretch tells a lone CR last in it from the CR of a CR LF.
  const std::uint64_t from = bytes - std::min(bytes, kLineEndSearchBytes);
  std::string tail(static_cast<std::size_t>(bytes + 1 - from), '\0');
  status = file.read(from, tail.size(), tail.data());
  if (status != FileReadStatus::ok) return nullptr;
  // The head holds the whole preview, so the preview shown first stays.
  for (std::size_t i = tail.size() - 1; i-- > 0 && from + i + 1 >= static_cast<std::uint64_t>(PREVIEW_BYTES);) {
    if (tail[i] == '\n' || (tail[i] == '\r' && tail[i + 1] != '\n')) return file.prefix(from + i + 1);
  }
  return nullptr;
}

bool table_differs(const LoadDecisions& head, const LoadDecisions& whole) {
  return head.encoding != whole.encoding || head.records->format != whole.records->format ||
         head.header != whole.header || !head_records_alike(*head.records, *whole.records);
}

std::string corrections_of(const LoadDecisions& head, const LoadDecisions& whole) {
  std::vector<std::string> notes;
  if (head.encoding != whole.encoding) {
    notes.push_back(whole.encoding == EncodingCode::utf8 ? "编码已更正为<Utf-8>" : "编码已更正为<Ansi>");
  }
  const bool same_separator = head.records->format.separator == whole.records->format.separator;
  if (!same_separator) {
    std::string separator;
    append_display_text(whole.records->format.separator, whole.encoding, separator);
    notes.push_back("分隔符已更正为<" + separator_box_text(separator) + ">");
  }
  if (head.line_separator != whole.line_separator) {
    notes.push_back("换行符已更正为<" + std::string(line_end_name(whole.line_separator)) + ">");
  }
  // Another encoding or separator cuts other records anyway: its note says why.
  if (head.encoding == whole.encoding && same_separator && !head_records_alike(*head.records, *whole.records)) {
    notes.push_back("跨行的引号字段已按全文重新划分");
  }
  if (head.header != whole.header) notes.push_back("标题行已更正为第" + decimal_text(whole.header.value) + "行");
  std::string joined;
  for (const std::string& note : notes) joined += (joined.empty() ? "" : " ") + note;
  return joined;
}

}  // namespace tarnlow
