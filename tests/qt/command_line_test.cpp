/*
 * Table-driven checks of two functions. parse_command_line turns an argument list into a request
 * and an optional file. display_available decides, from environment variables read through a
 * lookup, whether the platform can open a display. Each case carries a name, which PrintTo prints
 * and which also becomes the generated test name, so a failure points straight at its case.
 */
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "front/qt/command_line.h"
#include "front/qt/display_check.h"

namespace tarnlow::testing {
namespace {

struct CommandCase {
  const char* name;
  std::vector<const char*> arguments;
  CommandRequest request;
  std::optional<std::string> file;
};

void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.name; }

class ACommandLine : public ::testing::TestWithParam<CommandCase> {};

TEST_P(ACommandLine, AsksForWhatItSays) {
  const CommandCase& c = GetParam();
  const CommandLine command = parse_command_line(c.arguments);
  EXPECT_EQ(command.request, c.request);
  EXPECT_EQ(command.file, c.file);
}

// The cases fix these rules. One path is a file, and a lone dash counts as a path. "--" ends
// options, so a dashed word after it is a file. --help and --version win even after a file. Any
// other option, including short ones and Qt's own, and any second file reject the line.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ACommandLine,
    ::testing::Values(
        CommandCase{"nothing", {}, CommandRequest::open_window, std::nullopt},
        CommandCase{"a_file", {"/data/城市.csv"}, CommandRequest::open_window, "/data/城市.csv"},
        CommandCase{"a_lone_dash_is_a_file", {"-"}, CommandRequest::open_window, "-"},
        CommandCase{"a_dashed_file_after_the_end_of_options", {"--", "--help"}, CommandRequest::open_window, "--help"},
        CommandCase{"help", {"--help"}, CommandRequest::show_usage, std::nullopt},
        CommandCase{"version_after_a_file", {"a.csv", "--version"}, CommandRequest::show_version, std::nullopt},
        CommandCase{"an_unknown_option", {"--verbose"}, CommandRequest::reject, std::nullopt},
        CommandCase{"a_short_option", {"-h"}, CommandRequest::reject, std::nullopt},
        CommandCase{"an_option_of_qt", {"-platform", "offscreen"}, CommandRequest::reject, std::nullopt},
        CommandCase{"two_files", {"a.csv", "b.csv"}, CommandRequest::reject, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct DisplayCase {
  const char* name;
  std::map<std::string, std::string> environment;
  bool available;
};

void PrintTo(const DisplayCase& c, std::ostream* out) { *out << c.name; }

class TheEnvironment : public ::testing::TestWithParam<DisplayCase> {};

// The rules read from the cases: with no QT_QPA_PLATFORM, a non-empty DISPLAY or WAYLAND_DISPLAY
// is enough. xcb needs DISPLAY even when Wayland is set, and text after a colon is taken as
// options. In a semicolon list, the display is available if any entry would be, and offscreen
// always is.
TEST_P(TheEnvironment, OffersADisplayOnlyWhenThePlatformFindsOne) {
  const DisplayCase& c = GetParam();
  // Answers from the case's map. nullptr stands for an unset variable, and the an_empty_display
  // case shows that an empty DISPLAY counts the same as an unset one.
  const EnvironmentLookup lookup = [&c](const char* name) -> const char* {
    const auto found = c.environment.find(name);
    return found == c.environment.end() ? nullptr : found->second.c_str();
  };
  EXPECT_EQ(display_available(lookup), c.available);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Variables, TheEnvironment,
    ::testing::Values(
        DisplayCase{"nothing_set", {}, false},
        DisplayCase{"an_empty_display", {{"DISPLAY", ""}}, false},
        DisplayCase{"an_x_display", {{"DISPLAY", ":0"}}, true},
        DisplayCase{"a_wayland_display", {{"WAYLAND_DISPLAY", "wayland-0"}}, true},
        DisplayCase{"xcb_without_an_x_display", {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "wayland-0"}},
                    false},
        DisplayCase{"xcb_with_options", {{"QT_QPA_PLATFORM", "xcb:nograb"}, {"DISPLAY", ":1"}}, true},
        DisplayCase{"offscreen", {{"QT_QPA_PLATFORM", "offscreen"}}, true},
        DisplayCase{"a_list_falling_back_to_offscreen", {{"QT_QPA_PLATFORM", "xcb;offscreen"}}, true},
        DisplayCase{"a_list_of_xcb_alone", {{"QT_QPA_PLATFORM", "xcb;xcb"}}, false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace tarnlow::testing
