#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tarnlow {

// Work on a column of the rows the table stands for, done off the window thread:
// a sort, or a column's statistics.
class ColumnJob {
 public:
  virtual ~ColumnJob() = default;
  // On the work's own thread: ends early once `stop` is set.
  virtual void work(const std::atomic<bool>& stop) = 0;
  // On the window thread once work() has ended, unless the work was stopped.
  virtual void finish() = 0;

  // 0 to 100, kept up to date by work().
  std::atomic<int> percent{0};
  // When the work began, for the time it took.
  std::int64_t started_ms = 0;
};

// Starts the job on a thread of its own. While it runs the seven buttons are
// disabled, no file may be opened, the progress bar follows the job once a second
// and status-bar part 0 shows `status`.
void start_column_work(std::shared_ptr<ColumnJob> job, std::string_view status);

// Stops the running job, if any, and waits for its thread; it reports nothing.
// The buttons and the progress bar are as before it began.
void stop_column_work();

// Whether a load, a filter, an export or column work is running, or no document
// is loaded: a new column work may not start then.
bool column_work_refused();

// The whole seconds since the job began, in decimal digits.
std::string seconds_taken(const ColumnJob& job);

}  // namespace tarnlow
