/*
 * Runs one column job at a time off the window thread and keeps the window in step with it.
 * start_column_work numbers the job with a new generation, disables the buttons, starts a
 * once-a-second progress poll and the job's thread, which posts finish_column_work back to the
 * window thread when the work ends unstopped. Every callback carries its generation and does
 * nothing once is_latest fails, so a stopped or replaced job never reports.
 */
#include "order/column_work.h"

#include <utility>

#include "base/decimal_text.h"
#include "base/document_state.h"
#include "table/seven_buttons.h"
#include "ui/window_operations.h"

namespace tarnlow {
namespace {

constexpr int kProgressPeriodMs = 1000;

// False as soon as the work has ended or a later start or stop has moved the generation on.
bool is_latest(std::uint64_t generation) {
  const DocumentState::ColumnWork& work = document().column_work;
  return work.running && work.generation == generation;
}

void end_column_work() {
  DocumentState::ColumnWork& work = document().column_work;
  work.running = false;
  work.sort_being_made.reset();
  set_progress(ProgressField::position, 0);
  set_seven_buttons(ButtonState::enabled);
}

// Reschedules itself each period; the chain ends at the first tick whose generation is no longer
// the latest.
void keep_showing_progress(const std::shared_ptr<ColumnJob>& job, std::uint64_t generation) {
  call_later(kProgressPeriodMs, [job, generation] {
    if (!is_latest(generation)) return;
    set_progress(ProgressField::position, job->percent.load());
    keep_showing_progress(job, generation);
  });
}

void finish_column_work(const std::shared_ptr<ColumnJob>& job, std::uint64_t generation) {
  // A job stopped for another one, or for the window's closing, has nothing to say.
  if (!is_latest(generation)) return;
  // The thread posted this call as its last step, so the join returns once that thread has ended.
  document().column_work.thread.join();
  end_column_work();
  job->finish();
}

}  // namespace

void start_column_work(std::shared_ptr<ColumnJob> job, std::string_view status) {
  DocumentState::ColumnWork& work = document().column_work;
  // With generation at 4, this job and its callbacks carry 5; a stop then moves it to 6, so they
  // return early.
  const std::uint64_t generation = ++work.generation;
  work.running = true;
  job->started_ms = uptime_ms();
  set_seven_buttons(ButtonState::disabled);
  set_progress(ProgressField::maximum, 100);
  set_progress(ProgressField::minimum, 0);
  set_progress(ProgressField::position, 0);
  set_status_text(0, status);
  keep_showing_progress(job, generation);
  work.thread.start([&] {
    return start_thread([job, generation, &stop = work.thread.stop_requested()] {
      job->work(stop);
      // Stopped, the job is no longer wanted: whoever stopped it has moved on.
      if (!stop) post_to_window_thread([job, generation] { finish_column_work(job, generation); });
    });
  });
}

void stop_column_work() {
  DocumentState::ColumnWork& work = document().column_work;
  if (!work.running) return;
  work.thread.stop();
  // Moving the generation on makes an already posted finish and the pending progress tick do
  // nothing.
  ++work.generation;
  end_column_work();
}

bool column_work_refused() {
  const DocumentState& doc = document();
  return doc.all_lines == nullptr || doc.is_idle == 0 || doc.load_sequence_running || doc.filter_active == 1 ||
         doc.export_running || doc.column_work.running;
}

// Integer division truncates: 2999 ms shows as "2".
std::string seconds_taken(const ColumnJob& job) { return decimal_text((uptime_ms() - job.started_ms) / 1000); }

}  // namespace tarnlow
