#pragma once

#include <QLabel>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include "ui/window_operations.h"

namespace tarnlow {

// A tip shown under a control while the mouse rests on it: balloon-shaped (a
// rounded body with a pointer up to the control) or a plain rectangle, centred
// under the control or at the mouse. It goes away when the mouse leaves or
// presses on the control.
class BalloonTip final : public QWidget {
 public:
  explicit BalloonTip(QWidget* owner);

  void show_for(QWidget* anchor, const QString& text, TooltipShape shape, TooltipPlacement placement);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void follow(QWidget* anchor);
  int pointer_height() const;
  QPainterPath outline() const;

  QLabel* label_;
  QPointer<QWidget> anchor_;
  TooltipShape shape_ = TooltipShape::balloon;
};

}  // namespace tarnlow
