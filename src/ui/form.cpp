/*
 * Describes the main window's form as one constant table, a ControlSpec for each Control, and
 * looks specs up by control or by form name. Entries are in creation order, parents first, and a
 * compile-time check makes each entry's position equal its control's enum value, so spec_of
 * indexes directly. Entries give kind, parent, place, text, font and initial flags; .tab_page puts
 * 选择夹's children on page 0 (table, header line, encoding) or page 1 (preview), and the Go and open
 * buttons start hidden, the page box disabled.
 */
#include "ui/form.h"

#include <array>

namespace tarnlow {
namespace {

using enum Control;
using K = ControlKind;

// Font specs shared by the controls that set .font, given as face, size and weight; the two with a
// nullptr face differ only in size.
constexpr FontSpec kYaHei12{"微软雅黑", 12, 400};
constexpr FontSpec kYaHeiLight12{"微软雅黑 Light", 12, 290};
constexpr FontSpec kYaHeiLight12Italic{"微软雅黑 Light", 12, 290, true};
constexpr FontSpec kYaHeiBold12{"微软雅黑", 12, 700};
// kDefaultFace19 serves the delimiter box and kDefaultFace12 the page box.
constexpr FontSpec kDefaultFace19{nullptr, 19, 400};
constexpr FontSpec kDefaultFace12{nullptr, 12, 400};

// The order is the order of creation: parents come before their children.
// clang-format off
constexpr std::array<ControlSpec, kControlCount> kForm{{
    {.id = 主窗口, .name = "主窗口", .kind = K::window, .parent = 主窗口,
     .place = {0, 0, kClientWidth, 526}, .text = kInitialCaption},
    {.id = 工具条1, .name = "工具条1", .kind = K::toolbar, .parent = 主窗口,
     .place = {0, 0, 614, 28}},
    {.id = 分组框2, .name = "分组框2", .kind = K::group_box, .parent = 主窗口,
     .place = {80, 0, 530, 50}},
    {.id = 单选框_utf8, .name = "单选框_utf8", .kind = K::radio_button, .parent = 分组框2,
     .place = {8, 18, 112, 20}, .text = "强制以UTF-8渲染"},
    {.id = 单选框_ansi, .name = "单选框_ansi", .kind = K::radio_button, .parent = 分组框2,
     .place = {128, 18, 112, 20}, .text = "强制以ANSI渲染"},
    {.id = 选择框_仅预览, .name = "选择框_仅预览", .kind = K::check_box, .parent = 分组框2,
     .place = {258, 16, 111, 24}, .text = "只预览文件头部", .font = kYaHei12},
    {.id = 标签1, .name = "标签1", .kind = K::label, .parent = 分组框2,
     .place = {389, 16, 72, 24}, .text = "指定分隔符："},
    {.id = 编辑框_分隔符, .name = "编辑框_分隔符", .kind = K::edit_box, .parent = 分组框2,
     .place = {469, 10, 53, 30}, .text = ",", .font = kDefaultFace19,
     .alignment = TextAlignment::centre},
    {.id = 选择夹, .name = "选择夹", .kind = K::tab_control, .parent = 主窗口,
     .place = {8, 64, 600, 337}},
    {.id = 标签_编码, .name = "标签_编码", .kind = K::label, .parent = 选择夹, .tab_page = 0,
     .place = {338, 1, 256, 20}, .font = kYaHeiLight12},
    // The header line is chosen for the structured view: its label and box sit in
    // the row of the tab headers, between the last header and the encoding label.
    {.id = 标签_标题行, .name = "标签_标题行", .kind = K::label, .parent = 选择夹, .tab_page = 0,
     .place = {190, 1, 56, 20}, .text = "标题行："},
    {.id = 编辑框_标题行, .name = "编辑框_标题行", .kind = K::edit_box, .parent = 选择夹, .tab_page = 0,
     .place = {246, 1, 52, 20}, .alignment = TextAlignment::right},
    {.id = 超级列表框, .name = "超级列表框", .kind = K::list_view, .parent = 选择夹,
     .tab_page = 0, .place = {5, 25, 590, 305}},
    {.id = 标签_草稿注释1, .name = "标签_草稿注释1", .kind = K::label, .parent = 选择夹,
     .tab_page = 1, .place = {160, 1, 438, 20},
     .text = "[预览]是不经结构化解析原样呈现的文档前500个字节，方便快速预览文档概况",
     .font = kYaHeiLight12Italic},
    {.id = 编辑框_预览, .name = "编辑框_预览", .kind = K::edit_box, .parent = 选择夹,
     .tab_page = 1, .place = {5, 25, 590, 305}, .edit_style = EditStyle::multi_line_read_only},
    {.id = 按钮_首页, .name = "按钮_首页", .kind = K::button, .parent = 主窗口,
     .place = {5, 404, 55, 25}, .text = "首页 |<"},
    {.id = 按钮_前页, .name = "按钮_前页", .kind = K::button, .parent = 主窗口,
     .place = {65, 404, 55, 25}, .text = "前页 <<"},
    {.id = 编辑框_页码, .name = "编辑框_页码", .kind = K::edit_box, .parent = 主窗口,
     .place = {127, 404, 54, 25}, .font = kDefaultFace12, .enabled = false,
     .alignment = TextAlignment::right},
    {.id = 按钮_转至页, .name = "按钮_转至页", .kind = K::button, .parent = 主窗口,
     .place = {182, 403, 20, 27}, .text = "Go", .visible = false},
    {.id = 标签_总页数, .name = "标签_总页数", .kind = K::label, .parent = 主窗口,
     .place = {184, 404, 304, 24}},
    {.id = 按钮_打开, .name = "按钮_打开", .kind = K::button, .parent = 主窗口,
     .place = {389, 407, 80, 25}, .text = "打开CSV文件", .visible = false},
    {.id = 按钮_后页, .name = "按钮_后页", .kind = K::button, .parent = 主窗口,
     .place = {492, 404, 55, 25}, .text = ">> 后页"},
    {.id = 按钮_尾页, .name = "按钮_尾页", .kind = K::button, .parent = 主窗口,
     .place = {552, 404, 55, 25}, .text = ">| 尾页"},
    {.id = 分组框1, .name = "分组框1", .kind = K::group_box, .parent = 主窗口,
     .place = {6, 435, 602, 60}, .text = "筛选（完毕后有提示，超大数据时请耐心等待）"},
    {.id = 组合框_字段, .name = "组合框_字段", .kind = K::combo_box, .parent = 分组框1,
     .place = {18, 24, 144, 20}},
    {.id = 组合框_运算符, .name = "组合框_运算符", .kind = K::combo_box, .parent = 分组框1,
     .place = {165, 24, 64, 20}},
    {.id = 编辑框_值, .name = "编辑框_值", .kind = K::edit_box, .parent = 分组框1,
     .place = {239, 24, 131, 20}},
    {.id = 按钮_筛选, .name = "按钮_筛选", .kind = K::button, .parent = 分组框1,
     .place = {410, 16, 80, 32}, .text = "筛选"},
    {.id = 按钮_导出, .name = "按钮_导出", .kind = K::button, .parent = 分组框1,
     .place = {512, 16, 80, 32}, .text = "导出筛选结果"},
    // The filter's four check boxes take the row under the value inputs, where the
    // group has room, so that no control of the form moves.
    {.id = 选择框_所有字段, .name = "选择框_所有字段", .kind = K::check_box, .parent = 分组框1,
     .place = {18, 44, 72, 16}, .text = "所有字段", .font = kYaHei12},
    {.id = 选择框_正则, .name = "选择框_正则", .kind = K::check_box, .parent = 分组框1,
     .place = {94, 44, 48, 16}, .text = "正则", .font = kYaHei12},
    {.id = 选择框_区分大小写, .name = "选择框_区分大小写", .kind = K::check_box, .parent = 分组框1,
     .place = {146, 44, 84, 16}, .text = "区分大小写", .font = kYaHei12, .checked = true},
    {.id = 选择框_结果中筛选, .name = "选择框_结果中筛选", .kind = K::check_box, .parent = 分组框1,
     .place = {234, 44, 96, 16}, .text = "在结果中筛选", .font = kYaHei12},
    {.id = 时钟, .name = "时钟", .kind = K::timer, .parent = 分组框1},
    {.id = 时钟_版权, .name = "时钟_版权", .kind = K::timer, .parent = 分组框1},
    {.id = 进度条, .name = "进度条", .kind = K::progress_bar, .parent = 主窗口,
     .place = {2, 495, 610, 5}},
    {.id = 状态条, .name = "状态条", .kind = K::status_bar, .parent = 主窗口,
     .place = {0, 526 - kStatusBarHeight, kClientWidth, kStatusBarHeight}, .font = kYaHeiBold12},
    {.id = 通用对话框, .name = "通用对话框", .kind = K::file_dialog, .parent = 主窗口},
}};
// clang-format on

constexpr bool form_is_indexed_by_control() {
  // Walks the whole table at compile time and fails at the first entry whose id's index differs
  // from its position: swapping the 按钮_首页 and 按钮_前页 entries would fail at position 15.
  for (std::size_t i = 0; i < kForm.size(); ++i) {
    if (index_of(kForm[i].id) != i) return false;
  }
  return true;
}
// The std::array holds exactly kControlCount entries and each must sit at its own index, so every
// Control has one entry; the enum's order must therefore also be a valid creation order, each
// parent before its children, and an entry out of place stops the build here.
static_assert(form_is_indexed_by_control(), "spec_of() indexes the form by control");

}  // namespace

// The span views a namespace-scope constant array, so it stays valid for the program's whole run.
std::span<const ControlSpec> form_controls() { return kForm; }

// Constant-time lookup that is right for every Control only because of the static_assert above;
// the reference points into the static table.
const ControlSpec& spec_of(Control control) { return kForm[index_of(control)]; }

// Linear search by form name, the first match winning: "按钮_导出" gives Control::按钮_导出, and a name no
// entry has gives nullopt.
std::optional<Control> control_named(std::string_view name) {
  for (const ControlSpec& spec : kForm) {
    if (spec.name == name) return spec.id;
  }
  return std::nullopt;
}

}  // namespace tarnlow
