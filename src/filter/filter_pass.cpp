#include "filter/filter_pass.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "base/document_state.h"
#include "filter/condition_matcher.h"
#include "table/document_rows.h"
#include "ui/window_operations.h"

namespace tarnlow {
namespace {

constexpr std::int64_t kChunkLines = 16384;
// Each thread reads the lines of its chunks a quarter megabyte at a time: a window
// that stays in the core's cache costs the copy from the page cache much less than
// one that goes out to memory and back.
constexpr std::size_t kReadWindowBytes = std::size_t{256} << 10;
// How far the helper may run ahead of the rows the table has taken, in chunks, so
// that the rows found but not yet shown stay few.
constexpr std::int64_t kChunksAhead = 8;
constexpr std::int64_t kLinesBetweenChecks = 64;
// Below this many data rows a second thread costs more than it saves.
constexpr std::int64_t kRowsWorthAHelper = 50'000;

// Only the window thread may dispatch events and move the progress bar.
enum class PassThread { window, helper };

// The numbers of the matching rows of one chunk, in order.
using FoundRows = std::vector<std::int64_t>;

class FilterPass {
 public:
  FilterPass(const FilterCondition& condition, const HugeArray<std::int64_t>* rows)
      : condition_(condition),
        given_rows_(rows),
        lines_(document().all_lines),
        header_(document().header_line),
        rows_to_test_(rows != nullptr ? static_cast<std::int64_t>(rows->size())
                                      : data_row_count(lines_->count(), header_)),
        chunks_((rows_to_test_ + kChunkLines - 1) / kChunkLines),
        rows_(std::make_shared<DocumentRows>(lines_, document().shown_encoding, header_)) {}

  FileReadStatus run() {
    std::optional<std::thread> helper;
    if (rows_to_test_ >= kRowsWorthAHelper) helper.emplace([this] { help(); });
    Worker own = make_worker();
    for (std::size_t chunk = 0; chunk < chunks_.size() && !failed_; ++chunk) {
      append(wait_for(chunk, own), chunk);
    }
    if (helper) helper->join();
    return failed_ ? failure_ : FileReadStatus::ok;
  }

 private:
  struct Chunk {
    bool ready = false;
    FoundRows found;
  };

  // Each thread reads and tests lines with a reader and a matcher of its own.
  struct Worker {
    ConditionMatcher matcher;
    RecordReader reader;
  };
  Worker make_worker() const {
    return {ConditionMatcher(condition_, document().shown_encoding, lines_->format),
            RecordReader(lines_, kReadWindowBytes)};
  }

  // The rows to test are counted from 0; chunk c holds a stretch of kChunkLines.
  std::int64_t first_index(std::size_t chunk) const { return static_cast<std::int64_t>(chunk) * kChunkLines; }
  std::int64_t end_index(std::size_t chunk) const { return std::min(first_index(chunk) + kChunkLines, rows_to_test_); }
  std::int64_t row_at(std::int64_t index) const {
    return given_rows_ != nullptr ? (*given_rows_)[static_cast<std::size_t>(index)] : index + 1;
  }
  // The share of the pass done once the row at `index` is tested. Over the whole
  // file it counts the file's lines, the header among them.
  double progress_after(std::int64_t index) const {
    const std::int64_t total = given_rows_ != nullptr ? rows_to_test_ : lines_->count();
    return static_cast<double>(index + 1) / static_cast<double>(total);
  }

  FoundRows produce(std::size_t chunk, Worker& worker, PassThread thread) {
    FoundRows found;
    for (std::int64_t index = first_index(chunk); index < end_index(chunk); ++index) {
      const std::int64_t row = row_at(index);
      const std::string_view line = worker.reader.record(record_of(DataRow{row}, header_));
      if (worker.reader.status() != FileReadStatus::ok) {
        fail(worker.reader.status());
        return found;
      }
      if (worker.matcher.matches(line)) found.push_back(row);
      // A few dozen lines take a microsecond: checking every 64th costs less and
      // answers events just as soon.
      if (thread == PassThread::window && (index + 1) % kLinesBetweenChecks == 0) {
        document().filter_progress = progress_after(index);
        process_pending_events();
      }
    }
    return found;
  }

  // Chunk by chunk, in order: the helper takes the next chunk nobody has taken.
  void help() {
    Worker worker = make_worker();
    while (!failed_) {
      std::size_t chunk = 0;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] {
          return failed_ || next_unclaimed_ >= chunks_.size() || next_unclaimed_ < next_to_append_ + kChunksAhead;
        });
        if (failed_ || next_unclaimed_ >= chunks_.size()) return;
        chunk = next_unclaimed_++;
      }
      FoundRows found = produce(chunk, worker, PassThread::helper);
      {
        std::lock_guard lock(mutex_);
        chunks_[chunk] = {true, std::move(found)};
      }
      changed_.notify_all();
    }
  }

  // The window thread's turn at a chunk: while it is not ready, test lines itself
  // (the next untaken chunk) or, with none left, wait for the helper with events.
  FoundRows wait_for(std::size_t chunk, Worker& own) {
    std::unique_lock lock(mutex_);
    while (!chunks_[chunk].ready) {
      if (next_unclaimed_ < chunks_.size()) {
        const std::size_t claimed = next_unclaimed_++;
        lock.unlock();
        FoundRows found = produce(claimed, own, PassThread::window);
        lock.lock();
        chunks_[claimed] = {true, std::move(found)};
        continue;
      }
      dispatch_until(lock, changed_, [&] { return chunks_[chunk].ready; });
    }
    FoundRows found = std::move(chunks_[chunk].found);
    next_to_append_ = chunk + 1;
    lock.unlock();
    changed_.notify_all();
    return found;
  }

  void append(const FoundRows& found, std::size_t chunk) {
    if (list_add_rows_from(rows_, found) != BufferStatus::ok) fail(FileReadStatus::out_of_memory);
    process_pending_events();
    document().filter_progress = progress_after(end_index(chunk) - 1);
  }

  // A read failed: the pass ends as soon as both threads have seen it.
  void fail(FileReadStatus status) {
    {
      std::lock_guard lock(mutex_);
      if (!failed_) failure_ = status;
      failed_ = true;
    }
    changed_.notify_all();
  }

  const FilterCondition& condition_;
  const HugeArray<std::int64_t>* const given_rows_;  // nullptr: every data row
  const std::shared_ptr<const DocumentRecords> lines_;
  const RecordNumber header_;
  const std::int64_t rows_to_test_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Chunk> chunks_;
  std::size_t next_unclaimed_ = 0;
  std::size_t next_to_append_ = 0;
  std::atomic<bool> failed_{false};
  FileReadStatus failure_ = FileReadStatus::ok;  // under mutex_
  // The table's rows are cut from the lines only when they are read.
  const std::shared_ptr<DocumentRows> rows_;
};

}  // namespace

FileReadStatus run_filter_pass(const FilterCondition& condition, const HugeArray<std::int64_t>* rows) {
  const DocumentState& doc = document();
  if (doc.all_lines == nullptr || data_row_count(doc.all_lines->count(), doc.header_line) == 0 ||
      (rows != nullptr && rows->empty())) {
    return FileReadStatus::ok;
  }
  return FilterPass(condition, rows).run();
}

}  // namespace tarnlow
