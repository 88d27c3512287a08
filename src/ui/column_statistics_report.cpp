/*
 * Lays out a column statistics report as text, one labelled figure a line, counts in grouped
 * decimals, and at the end each frequent value with its count after a TAB.
 */
#include "ui/column_statistics_report.h"

#include "base/decimal_text.h"

namespace tarnlow {
namespace {

// A missing figure, such as the sum when no value reads as a number, shows the fixed word 无.
std::string or_none(const std::optional<std::string>& text) { return text.value_or("无"); }

}  // namespace

std::string statistics_text(const ColumnStatisticsReport& report) {
  std::string text = "列统计：" + report.title + "\n";
  text += "行数：" + grouped_decimal_text(report.rows) + "\n";
  text += "空值：" + grouped_decimal_text(report.empty) + "\n";
  text += "不同值：" + grouped_decimal_text(report.distinct) + "\n";
  text += "数值：" + grouped_decimal_text(report.numbers) + "\n";
  text += "求和：" + or_none(report.sum) + "\n";
  text += "平均值：" + or_none(report.mean) + "\n";
  text += "最小值：" + or_none(report.minimum) + "\n";
  text += "最大值：" + or_none(report.maximum) + "\n";
  text += "最短文本：" + report.shortest + "\n";
  text += "最长文本：" + report.longest + "\n";
  text += "出现最多的值：\n";
  for (const auto& [value, count] : report.top) text += value + "\t" + grouped_decimal_text(count) + "\n";
  return text;
}

}  // namespace tarnlow
