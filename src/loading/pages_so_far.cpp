#include "loading/pages_so_far.h"

#include <utility>

#include "base/document_state.h"
#include "table/page_box.h"
#include "ui/window_operations.h"

namespace tarnlow {
namespace {

// Whether the whole file's first records are the head's, cut at the same places:
// only then may the pages shown grow by the whole file's records.
bool continues_head(const DocumentRecords& head, const RecordIndex& starts, const RecordFormat& format) {
  if (!finds_same_records(head.format, format) || starts.size() <= head.count()) return false;
  return starts.same_first(*head.starts, head.count()) && starts[head.count()] == head.file->size();
}

}  // namespace

PagesSoFar::PagesSoFar(std::shared_ptr<const DocumentRecords> head, std::shared_ptr<const DocumentFile> whole_file)
    : head_(std::move(head)), whole_file_(std::move(whole_file)), shown_(head_) {}

std::function<void(const RecordIndex&, const RecordFormat&)> PagesSoFar::hand_over_every(std::int64_t interval_ms) {
  // The state of the reading thread's side: what it handed over, and when.
  struct HandOver {
    std::int64_t handed = 0;
    std::int64_t last_ms = 0;
    bool agrees = true;
  };
  auto hand_over = std::make_shared<HandOver>(HandOver{0, uptime_ms(), true});
  return [self = shared_from_this(), interval_ms, hand_over](const RecordIndex& starts, const RecordFormat& format) {
    HandOver& state = *hand_over;
    if (!state.agrees || uptime_ms() - state.last_ms < interval_ms) return;
    if (state.handed == 0 && !continues_head(*self->head_, starts, format)) {
      state.agrees = starts.size() <= self->head_->count() && finds_same_records(self->head_->format, format);
      return;
    }
    // Whole blocks of records, copied as they are: on a large file a second's worth
    // of records is many megabytes, and the window thread only appends them. The
    // last record found may still grow: it ends where the next starts.
    const std::int64_t complete =
        (starts.size() - 1) / std::int64_t{RecordIndex::kBlockRecords} * std::int64_t{RecordIndex::kBlockRecords};
    if (complete <= state.handed) return;
    auto more = std::make_shared<RecordIndex>();
    if (more->append_blocks(starts, state.handed, complete) != BufferStatus::ok) {
      state.agrees = false;
      return;
    }
    const std::uint64_t end = starts[complete];
    state.handed = complete;
    state.last_ms = uptime_ms();
    post_to_window_thread([self, more, end] { self->show_more(*more, end); });
  };
}

void PagesSoFar::show_more(const RecordIndex& starts, std::uint64_t end) {
  DocumentState& doc = document();
  // A document abandoned or taken over meanwhile shows other records.
  if (doc.loading_records != shown_ || stopped_growing_) return;
  if (grown_starts_ == nullptr) grown_starts_ = std::make_shared<RecordIndex>();
  // The records shown so far end where the next one starts, not at the file's end.
  const std::shared_ptr<const DocumentFile> read_so_far = whole_file_->prefix(end);
  if (read_so_far == nullptr || grown_starts_->append_blocks(starts, 0, starts.size()) != BufferStatus::ok) {
    // The records shown share these starts: a table that counted records it cannot
    // read would fail on them, so the pages stop growing where they are.
    stopped_growing_ = true;
    return;
  }
  shown_ = std::make_shared<const DocumentRecords>(
      DocumentRecords{read_so_far, grown_starts_, head_->format, head_->holds_quotes, std::nullopt});
  doc.loading_records = shown_;
  doc.line_count = shown_->count();
  update_page_label();
}

}  // namespace tarnlow
