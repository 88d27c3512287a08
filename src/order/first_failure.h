#pragma once

#include <atomic>
#include <mutex>

#include "base/document_file.h"

namespace tarnlow {

// The first failure of a work that several threads share: which outcome it ends
// in and, when a read failed, how. Later failures are not kept. Any thread may ask
// cheaply whether one has happened.
template <typename Outcome>
class FirstFailure {
 public:
  void record(Outcome outcome, FileReadStatus status) {
    std::lock_guard lock(mutex_);
    if (!happened_) {
      outcome_ = outcome;
      read_status_ = status;
    }
    happened_ = true;
  }

  bool happened() const { return happened_.load(std::memory_order_relaxed); }

  // The outcome recorded first, or `otherwise` when none was.
  Outcome outcome_or(Outcome otherwise) {
    std::lock_guard lock(mutex_);
    return happened_ ? outcome_ : otherwise;
  }
  FileReadStatus read_status() {
    std::lock_guard lock(mutex_);
    return read_status_;
  }

 private:
  std::atomic<bool> happened_{false};
  std::mutex mutex_;
  Outcome outcome_{};                                // under mutex_
  FileReadStatus read_status_ = FileReadStatus::ok;  // under mutex_
};

}  // namespace tarnlow
