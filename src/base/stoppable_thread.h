#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "base/owned_thread.h"

namespace tarnlow {

// An OwnedThread whose work polls a flag that asks it to stop: going, it stops
// the work before it waits for it, so a long sort or count never holds up the
// closing window.
class StoppableThread {
 public:
  StoppableThread() = default;
  StoppableThread(const StoppableThread&) = delete;
  StoppableThread& operator=(const StoppableThread&) = delete;
  ~StoppableThread() { stop(); }

  // What the work polls: set once stop() has been called.
  const std::atomic<bool>& stop_requested() const { return stop_; }

  // Waits for the thread held, clears the flag and takes the thread `start` starts.
  void start(const std::function<std::thread()>& start) {
    thread_.join();
    stop_ = false;
    thread_ = start();
  }
  // Asks the work to stop without waiting for it: the next start() or stop() waits.
  void ask_to_stop() { stop_ = true; }
  // Asks the work to stop and waits for its thread.
  void stop() {
    stop_ = true;
    thread_.join();
  }
  // Waits for a thread whose work has ended or is about to.
  void join() { thread_.join(); }

 private:
  std::atomic<bool> stop_{false};
  OwnedThread thread_;
};

}  // namespace tarnlow
