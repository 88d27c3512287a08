#pragma once

#include <gtest/gtest.h>

#include "app/event_wiring.h"
#include "app/program.h"
#include "base/document_state.h"
#include "front/headless/headless_toolkit.h"

namespace tarnlow::testing {

// The program started in this process on an in-memory window, without a message
// loop: the test acts as the user and dispatches events itself.
class ProgramFixture : public ::testing::Test {
 protected:
  explicit ProgramFixture(HeadlessToolkit::Clock clock = {})
      : window_(std::filesystem::temp_directory_path(), std::move(clock)) {
    install_toolkit(&window_);
    create_document_state();
    window_.create_main_window();
  }
  ~ProgramFixture() override {
    window_.close_main_window();
    join_background_load();
    release_document_state();
    install_toolkit(nullptr);
  }

  HeadlessToolkit window_;
};

}  // namespace tarnlow::testing
