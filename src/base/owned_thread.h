#pragma once

#include <thread>
#include <utility>

namespace tarnlow {

// A thread that outlives the call that starts it, held by the record that lives as
// long as its work may. Handing it the next thread, or letting it go, first waits
// for the one it holds, so no thread is destroyed while it can still be joined and
// no caller has to remember to join it (simdjson's stage1_worker has this shape).
//
// NOTE: The one rule for threads. A thread that outlives the call that starts it
// (the background load, the export writer, a sort or a column's statistics) is
// started with start_thread, so that the headless window can hold it and wait for
// it, and kept in an OwnedThread (a StoppableThread when its work can be stopped). A
// helper that the starting call joins before it returns (the second worker of a
// filter pass or of a file scan) is a plain std::thread.
class OwnedThread {
 public:
  ~OwnedThread() { join(); }

  OwnedThread& operator=(std::thread next) {
    join();
    thread_ = std::move(next);
    return *this;
  }

  // Waits until the thread held has ended; at once when there is none.
  void join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

}  // namespace tarnlow
