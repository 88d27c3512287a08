#include "app/form_behaviours.h"

#include "ui/form.h"
#include "ui/window_operations.h"

namespace tarnlow {

void show_preview_only_tooltip() {
  add_tooltip(Control::选择框_仅预览,
              "在打开文件前勾选此项，则不会对文件进行完整解析，仅预览文件头部200个字节\r\n"
              "**此选项仅在打开文件前勾选或取消有效!**",
              TooltipShape::balloon, TooltipPlacement::centred);
}

void show_encoding_tooltip() {
  add_tooltip(Control::单选框_utf8,
              "当显示文本为乱码时，可能是程序自动识别有误\r\n此时可以强制程序以指定编码格式显示文本",
              TooltipShape::balloon, TooltipPlacement::centred);
}

void show_header_line_tooltip() {
  add_tooltip(Control::编辑框_标题行,
              "标题行以上的行不属于表格，只在[文件头部预览]中显示\r\n"
              "输入另一个行号并按回车键，即以该行为标题行重新列出表格",
              TooltipShape::balloon, TooltipPlacement::centred);
}

void follow_every_field_box() { set_enabled(Control::组合框_字段, !is_checked(Control::选择框_所有字段)); }

// The web address follows on a single-shot timer rather than after a blocking wait:
// a wait that dispatches events would hold any running filter or load still for
// its whole length.
void alternate_credit_line() {
  set_status_text(1, kCreditLine);
  call_later(kCreditWebAddressDelayMs, [] { set_status_text(1, kWebAddress); });
}

}  // namespace tarnlow
