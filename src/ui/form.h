#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "ui/control.h"

namespace tarnlow {

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// A face of nullptr means the default face of the GB2312 character set.
struct FontSpec {
  const char* face = nullptr;
  int pixel_height = 0;
  int weight = 400;
  bool italic = false;
};

enum class TextAlignment { left, centre, right };

enum class EditStyle {
  single_line,
  multi_line_read_only,  // with both scroll bars
};

// One control of the main window as the form describes it. Texts are UTF-8 here;
// the toolkits convert them like any text the program sets.
struct ControlSpec {
  Control id;
  std::string_view name;
  ControlKind kind;
  Control parent;     // the window, a group box, or the tab control
  int tab_page = -1;  // page of the tab control, for its children
  Rect place{};       // relative to the parent's client area
  std::string_view text{};
  std::optional<FontSpec> font{};
  bool visible = true;
  bool enabled = true;
  bool checked = false;  // a check box's state when the window opens
  TextAlignment alignment = TextAlignment::left;
  EditStyle edit_style = EditStyle::single_line;
};

inline constexpr std::string_view kInitialCaption = "Tarnlow  V2.3.1";
inline constexpr Rect kWindowOuterPlace{50, 50, 620, 555};
inline constexpr int kClientWidth = 614;
inline constexpr std::string_view kTabPageTitles[] = {"结构化展示", "文件头部预览"};
inline constexpr std::string_view kToolbarButtonText = "打开CSV文件";
inline constexpr int kToolbarPictureSize = 32;
inline constexpr int kStatusPartWidths[] = {435, 178};
inline constexpr int kStatusBarHeight = 20;
inline constexpr int kPageBoxGrey = 236;
inline constexpr std::string_view kOperatorItems[] = {"包含", "=", ">", "<", "≥", "≤"};
// The one item of the context menu of the table's column headers ("[ID]" has none).
inline constexpr std::string_view kColumnStatisticsItem = "列统计";
inline constexpr int kCreditTimerPeriodMs = 60000;
inline constexpr int kCreditWebAddressDelayMs = 30000;
// Status-bar part 1: the credit line from the start, alternating with the web address.
inline constexpr std::string_view kCreditLine = "Tarnlow 大文件CSV查看器";
inline constexpr std::string_view kWebAddress = "tarnlow.example.org";

std::span<const ControlSpec> form_controls();
const ControlSpec& spec_of(Control control);
std::optional<Control> control_named(std::string_view name);

}  // namespace tarnlow
