#include "loading/separator_box.h"

#include <optional>
#include <string>

#include "base/document_state.h"
#include "base/field_splitter.h"
#include "base/record_format.h"
#include "loading/load_sequence.h"
#include "loading/open_file.h"
#include "ui/window_operations.h"

namespace tarnlow {
namespace {

std::string box_text_of(const DocumentRecords& records, EncodingCode encoding) {
  std::string separator;
  append_display_text(records.format.separator, encoding, separator);
  return separator_box_text(separator);
}

}  // namespace

void apply_separator_box() {
  const DocumentState& doc = document();
  const std::string typed = get_text(Control::编辑框_分隔符);
  if (typed.empty()) return;
  const std::optional<std::string> separator = typed_separator(typed);
  if (doc.loading_records == nullptr) {
    // Nothing to read yet: the next open chooses its separator from its file.
    if (separator) set_caption(Control::编辑框_分隔符, separator_box_text(*separator));
    return;
  }
  // The box shows the separator in use before anything else happens: the refusal's
  // message may take the focus from the box and so confirm it once more, which
  // must then find nothing to change.
  const std::shared_ptr<const DocumentRecords> records = doc.loading_records;
  set_caption(Control::编辑框_分隔符, box_text_of(*records, doc.shown_encoding));
  if (!separator) return;
  const std::optional<std::string> in_document = separator_in_document(*separator, doc.shown_encoding);
  if (!in_document || *in_document == records->format.separator) return;
  if (refuse_open_while_busy()) return;
  set_caption(Control::编辑框_分隔符, separator_box_text(*separator));
  rebuild_with_format(RecordFormat{*in_document, records->format.characters});
}

}  // namespace tarnlow
