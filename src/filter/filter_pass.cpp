#include "filter/filter_pass.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/document_state.h"
#include "app/number_text.h"
#include "filter/row_matcher.h"
#include "table/line_reader.h"
#include "table/table_rows.h"
#include "ui/window_operations.h"

namespace tarnlow {
namespace {

constexpr std::int64_t kChunkLines = 16384;
// How far the helper may run ahead of the rows the table has taken, in chunks, so
// that a filter matching most rows holds only a few megabytes of them at a time.
constexpr std::int64_t kChunksAhead = 8;
// Below this many data rows a second thread costs more than it saves.
constexpr std::int64_t kRowsWorthAHelper = 50'000;

// The matching rows of one chunk, already cut into their display cells: the row
// number first, then the fields.
class FoundRows {
 public:
  void add(std::int64_t row_number, const FieldList& fields) {
    std::string number = decimal_text(row_number);
    start_row();
    add_cell(number);
    for (std::string_view field : fields.views()) add_cell(field);
  }

  template <typename Visit>
  void for_each_row(Visit visit) const {
    std::vector<std::string_view> cells;
    std::size_t cell = 0;
    for (const std::size_t count : cells_per_row_) {
      cells.clear();
      for (std::size_t end = cell + count; cell < end; ++cell) {
        const std::size_t begin = cell == 0 ? 0 : cell_ends_[cell - 1];
        cells.emplace_back(std::string_view(bytes_).substr(begin, cell_ends_[cell] - begin));
      }
      visit(cells);
    }
  }

  // Empties the rows but keeps the memory, so that the next chunk writes into
  // pages already in place.
  void clear() {
    bytes_.clear();
    cell_ends_.clear();
    cells_per_row_.clear();
  }

 private:
  void start_row() { cells_per_row_.push_back(0); }
  void add_cell(std::string_view text) {
    bytes_.append(text);
    cell_ends_.push_back(bytes_.size());
    ++cells_per_row_.back();
  }

  std::string bytes_;
  std::vector<std::size_t> cell_ends_;
  std::vector<std::size_t> cells_per_row_;
};

class FilterPass {
 public:
  FilterPass(const FieldTest& test, int field_index)
      : test_(test),
        field_index_(field_index),
        lines_(document().all_lines),
        data_rows_(lines_.size() - 1),
        chunks_((data_rows_ + kChunkLines - 1) / kChunkLines) {}

  void run() {
    std::optional<std::thread> helper;
    if (data_rows_ >= kRowsWorthAHelper) helper.emplace([this] { help(); });
    Worker own(*this);
    for (std::size_t chunk = 0; chunk < chunks_.size(); ++chunk) {
      FoundRows found = wait_for(chunk, own);
      append(found, chunk);
      found.clear();
      std::lock_guard lock(mutex_);
      spares_.push_back(std::move(found));
    }
    if (helper) helper->join();
  }

 private:
  struct Chunk {
    bool ready = false;
    FoundRows found;
  };

  // What one thread needs to test and cut lines: its own matcher and scratch.
  struct Worker {
    explicit Worker(const FilterPass& pass)
        : matcher(pass.test_, pass.field_index_, document().shown_encoding) {}
    RowMatcher matcher;
    std::string text;
    FieldList fields;
  };

  std::int64_t first_row(std::size_t chunk) const { return static_cast<std::int64_t>(chunk) * kChunkLines + 1; }
  std::int64_t last_row(std::size_t chunk) const { return std::min(first_row(chunk) + kChunkLines - 1, data_rows_); }

  FoundRows take_spare() {
    std::lock_guard lock(mutex_);
    if (spares_.empty()) return {};
    FoundRows spare = std::move(spares_.back());
    spares_.pop_back();
    return spare;
  }

  FoundRows produce(std::size_t chunk, Worker& worker, bool on_window_thread) {
    FoundRows found = take_spare();
    for (std::int64_t row = first_row(chunk); row <= last_row(chunk); ++row) {
      const std::string_view line = lines_.line(row + 1);
      if (worker.matcher.matches(line)) {
        make_display_text(line, worker.text);
        split_fields(worker.text, worker.fields);
        found.add(row, worker.fields);
      }
      if (on_window_thread) {
        document().filter_progress = static_cast<double>(row) / static_cast<double>(lines_.size());
        process_pending_events();
      }
    }
    return found;
  }

  // Chunk by chunk, in order: the helper takes the next chunk nobody has taken.
  void help() {
    Worker worker(*this);
    for (;;) {
      std::size_t chunk = 0;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] {
          return next_unclaimed_ >= chunks_.size() || next_unclaimed_ < next_to_append_ + kChunksAhead;
        });
        if (next_unclaimed_ >= chunks_.size()) return;
        chunk = next_unclaimed_++;
      }
      FoundRows found = produce(chunk, worker, false);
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
        FoundRows found = produce(claimed, own, true);
        lock.lock();
        chunks_[claimed] = {true, std::move(found)};
        continue;
      }
      lock.unlock();
      process_pending_events();
      lock.lock();
      changed_.wait_for(lock, std::chrono::milliseconds(kDispatchSliceMs), [&] { return chunks_[chunk].ready; });
    }
    FoundRows found = std::move(chunks_[chunk].found);
    next_to_append_ = chunk + 1;
    lock.unlock();
    changed_.notify_all();
    return found;
  }

  void append(const FoundRows& found, std::size_t chunk) {
    found.for_each_row([](std::span<const std::string_view> cells) {
      list_add_row_with_cells(cells);
      process_pending_events();
    });
    document().filter_progress = static_cast<double>(last_row(chunk)) / static_cast<double>(lines_.size());
  }

  const FieldTest& test_;
  const int field_index_;
  const LineTable& lines_;
  const std::int64_t data_rows_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Chunk> chunks_;
  std::vector<FoundRows> spares_;  // appended chunks' memory, for the next chunks
  std::size_t next_unclaimed_ = 0;
  std::size_t next_to_append_ = 0;
};

}  // namespace

void run_filter_pass(const FieldTest& test, int field_index) {
  if (document().all_lines.size() <= 1) return;
  FilterPass(test, field_index).run();
}

}  // namespace tarnlow
