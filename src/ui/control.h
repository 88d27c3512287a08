#pragma once

#include <cstddef>
#include <cstdint>

namespace tarnlow {

// Every control of the main window, under its form name. The main window itself
// comes first so that the enum doubles as an index into per-control tables.
enum class Control : int {
  主窗口,
  工具条1,
  分组框2,
  单选框_utf8,
  单选框_ansi,
  选择框_仅预览,
  标签1,
  编辑框_分隔符,
  选择夹,
  标签_编码,
  标签_标题行,
  编辑框_标题行,
  超级列表框,
  标签_草稿注释1,
  编辑框_预览,
  按钮_首页,
  按钮_前页,
  编辑框_页码,
  按钮_转至页,
  标签_总页数,
  按钮_打开,
  按钮_后页,
  按钮_尾页,
  分组框1,
  组合框_字段,
  组合框_运算符,
  编辑框_值,
  按钮_筛选,
  按钮_导出,
  选择框_所有字段,
  选择框_正则,
  选择框_区分大小写,
  选择框_结果中筛选,
  时钟,
  时钟_版权,
  进度条,
  状态条,
  通用对话框,
};

inline constexpr std::size_t kControlCount = static_cast<std::size_t>(Control::通用对话框) + 1;

constexpr std::size_t index_of(Control control) { return static_cast<std::size_t>(control); }

enum class ControlKind {
  window,
  toolbar,
  group_box,
  radio_button,
  check_box,
  label,
  edit_box,
  tab_control,
  list_view,
  button,
  combo_box,
  timer,
  progress_bar,
  status_bar,
  file_dialog,
};

// Opaque native handle of a window or control, as the toolkit hands it out.
using WindowHandle = std::uintptr_t;

}  // namespace tarnlow
