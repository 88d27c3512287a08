#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace tarnlow {

// A thread whose work polls a flag that asks it to stop. Its owner stops and joins
// it at the latest when it goes, so that no call order has to be remembered.
class StoppableThread {
 public:
  StoppableThread() = default;
  StoppableThread(const StoppableThread&) = delete;
  StoppableThread& operator=(const StoppableThread&) = delete;
  ~StoppableThread() { stop(); }

  // What the work polls: set once stop() has been called.
  const std::atomic<bool>& stop_requested() const { return stop_; }

  // Clears the flag and takes the thread `start` starts. Any thread started earlier
  // must have been joined.
  void start(const std::function<std::thread()>& start) {
    stop_ = false;
    thread_ = start();
  }
  // Asks the work to stop and waits for its thread.
  void stop() {
    stop_ = true;
    join();
  }
  // Waits for a thread whose work has ended or is about to.
  void join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace tarnlow
