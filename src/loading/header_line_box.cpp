#include "loading/header_line_box.h"

#include <optional>
#include <string>
#include <string_view>

#include "base/decimal_text.h"
#include "base/document_state.h"
#include "loading/load_sequence.h"
#include "loading/open_file.h"
#include "ui/window_operations.h"

namespace tarnlow {
namespace {

// Line 1 or a later one, typed as the page box takes its number.
std::optional<RecordNumber> line_number_in(std::string_view text) {
  const std::optional<std::int64_t> number = typed_whole_number(text);
  if (!number || *number < kFirstRecord.value) return std::nullopt;
  return RecordNumber{*number};
}

void show_current_header_line() {
  const DocumentState& doc = document();
  set_caption(Control::编辑框_标题行, doc.loading_records ? decimal_text(doc.header_line.value) : std::string());
}

}  // namespace

void apply_header_line_box() {
  const DocumentState& doc = document();
  const std::optional<RecordNumber> wanted = line_number_in(get_text(Control::编辑框_标题行));
  // The box shows the current header line before anything else happens: the
  // refusal's message may take the focus from the box and so confirm it once more,
  // which must then find nothing to change.
  show_current_header_line();
  if (!wanted || doc.loading_records == nullptr || wanted->value > doc.loading_records->count() ||
      *wanted == doc.header_line) {
    return;
  }
  if (refuse_open_while_busy()) return;
  rebuild_from_header_line(*wanted);
}

}  // namespace tarnlow
