#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "base/document_file.h"
#include "base/record_format.h"
#include "base/record_index.h"

namespace tarnlow {

// The records a load behind a head start shows while the whole file is read: the
// head's at first, then more as the read finds them, so that the totals grow and
// the pages already read can be visited. The read hands the window thread only
// records that agree with the head's: once the whole file cuts the head otherwise
// (a quote that closes late, another separator) the head's stay until the load
// ends and draws the table again.
class PagesSoFar : public std::enable_shared_from_this<PagesSoFar> {
 public:
  PagesSoFar(std::shared_ptr<const DocumentRecords> head, std::shared_ptr<const DocumentFile> whole_file);

  // What the table shows now. Window thread only.
  const std::shared_ptr<const DocumentRecords>& shown() const { return shown_; }

  // For ScanRequest::records_so_far, on the reading thread: hands the records found
  // since the last hand-over to the window thread, at most once every `interval_ms`.
  // The pages must be owned by a shared_ptr.
  std::function<void(const RecordIndex&, const RecordFormat&)> hand_over_every(std::int64_t interval_ms);

 private:
  // On the window thread: `starts` continues the records shown, and the last of
  // them ends at `end`.
  void show_more(const RecordIndex& starts, std::uint64_t end);

  const std::shared_ptr<const DocumentRecords> head_;
  const std::shared_ptr<const DocumentFile> whole_file_;
  std::shared_ptr<const DocumentRecords> shown_;
  std::shared_ptr<RecordIndex> grown_starts_;
  // Memory ran out for more records: the pages stop growing until the load ends.
  bool stopped_growing_ = false;
};

}  // namespace tarnlow
