#include "front/qt/match_highlight_delegate.h"

#include <algorithm>
#include <string_view>

#include <QApplication>
#include <QPainter>
#include <QStyle>

#include "ui/cell_text.h"
#include "ui/window_operations.h"

namespace tarnlow {
namespace {

// The place in a QString's UTF-16 units of a count of characters from its start.
qsizetype utf16_offset(const QString& text, std::int64_t characters) {
  qsizetype offset = 0;
  for (std::int64_t n = 0; n < characters && offset < text.size(); ++n) {
    offset += text.at(offset).isHighSurrogate() && offset + 1 < text.size() ? 2 : 1;
  }
  return offset;
}

}  // namespace

void MatchHighlightDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  table_store().cell_highlights(index.row(), index.column(), spans_);
  if (spans_.empty()) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  const QString text = item.text;
  const QWidget* widget = item.widget;
  const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
  // The cell's background, selection and focus first, then the matches, then the text.
  item.text.clear();
  style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
  // The style keeps a margin of its focus frame's width and one pixel on each side.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  const QRect text_area =
      style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget).adjusted(margin, 0, -margin, 0);
  const QFontMetrics metrics(item.font);
  // A text too wide for its cell ends in an ellipsis, which stands for the
  // matches it hides.
  const QString shown = metrics.elidedText(text, Qt::ElideRight, text_area.width());
  const qsizetype visible = shown == text ? text.size() : shown.size() - 1;
  const auto x_after = [&](qsizetype units) { return text_area.left() + metrics.horizontalAdvance(shown.left(units)); };
  painter->save();
  painter->setClipRect(text_area);
  // The spans count the characters of the value; the text drawn shows each of its
  // line breaks as one mark.
  const std::string_view cell = table_store().cell(index.row(), index.column());
  for (const TextSpan& span : spans_) {
    const qsizetype begin = std::min(utf16_offset(text, shown_character(cell, span.start)), visible);
    const qsizetype end = utf16_offset(text, shown_character(cell, span.start + span.length));
    const int left = x_after(begin);
    const int right = end > visible ? x_after(shown.size()) : x_after(end);
    painter->fillRect(QRect(left, text_area.top(), right - left, text_area.height()), kMatchBackground);
  }
  const bool selected = (item.state & QStyle::State_Selected) != 0;
  const QPalette::ColorGroup group = (item.state & QStyle::State_Enabled) != 0 ? QPalette::Normal : QPalette::Disabled;
  painter->setPen(item.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
  painter->setFont(item.font);
  painter->drawText(text_area, Qt::AlignLeft | Qt::AlignVCenter, shown);
  painter->restore();
}

}  // namespace tarnlow
