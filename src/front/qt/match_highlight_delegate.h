#pragma once

#include <vector>

#include <QColor>
#include <QStyledItemDelegate>

#include "ui/cell_highlighter.h"

namespace tarnlow {

// Paints a table cell with the stretches of its text that a filter matched on a
// background of their own, under the text; a cell without any is painted as
// usual. The stretches come from the seam's table, for the cells painted only.
class MatchHighlightDelegate final : public QStyledItemDelegate {
 public:
  static constexpr QColor kMatchBackground{255, 214, 92};

  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  mutable std::vector<TextSpan> spans_;
};

}  // namespace tarnlow
