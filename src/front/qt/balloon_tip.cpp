/*
 * Shows a frameless tip window holding a plain-text label, drawn and masked from one outline so
 * that the visible shape and the clickable shape agree. show_for attaches the tip to its anchor
 * through follow, sets the shape, sizes the layout, places the tip and then shows it. The shape
 * must be set before the layout margins and the outline are worked out, because both read
 * pointer_height. An event filter on the anchor hides the tip when the mouse leaves or presses on
 * the anchor, or when the anchor hides.
 */
#include "front/qt/balloon_tip.h"

#include <QCursor>
#include <QEvent>
#include <QPainter>
#include <QRegion>
#include <QVBoxLayout>

namespace tarnlow {
namespace {

// A 16-pixel-wide pointer base, 8 pixels tall; the layout's top margin keeps those 8 pixels free
// above the body.
constexpr int kPointerHeight = 8;
constexpr int kPointerHalfWidth = 8;
constexpr int kCornerRadius = 6;
constexpr int kPadding = 6;
// Below the cursor, clear of its arrow.
constexpr int kCursorGap = 16;

}  // namespace

BalloonTip::BalloonTip(QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint), label_(new QLabel(this)) {
  setObjectName(QStringLiteral("balloon_tip"));
  label_->setTextFormat(Qt::PlainText);
  label_->setForegroundRole(QPalette::ToolTipText);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The top margin takes the pointer into account: a balloon gets 6 + 8 = 14 pixels, a rectangle 6.
void BalloonTip::show_for(QWidget* anchor, const QString& text, TooltipShape shape, TooltipPlacement placement) {
  follow(anchor);
  shape_ = shape;
  label_->setText(text);
  layout()->setContentsMargins(kPadding, kPadding + pointer_height(), kPadding, kPadding);
  // Activating the layout before adjustSize makes width() and height() fit the new text before
  // placement and the mask use them.
  layout()->activate();
  adjustSize();

  // Centred places the tip's middle under the anchor's bottom centre: an anchor 100 wide at global
  // x 200, with a tip 60 wide, gives a left edge of 200 + 50 - 30 = 220.
  const QPoint top_left =
      placement == TooltipPlacement::centred
          ? anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height())) - QPoint(width() / 2, 0)
          : QCursor::pos() + QPoint(0, kCursorGap);
  move(top_left);
  // A mask rather than a translucent window: it needs no compositor.
  setMask(QRegion(outline().toFillPolygon().toPolygon()));
  // raise keeps the tip above other windows, and update repaints it even if it was already showing
  // with another shape.
  show();
  raise();
  update();
}

// Moves the event filter from the old anchor to the new one. The same anchor returns early, so the
// filter is never installed twice. A destroyed anchor reads as null through QPointer and is
// skipped. The new anchor must not be null.
void BalloonTip::follow(QWidget* anchor) {
  if (anchor_ == anchor) return;
  if (anchor_ != nullptr) anchor_->removeEventFilter(this);
  anchor_ = anchor;
  anchor_->installEventFilter(this);
}

// The event is always passed on, so the anchor still receives the press or the leave itself.
bool BalloonTip::eventFilter(QObject* watched, QEvent* event) {
  if (watched == anchor_) {
    switch (event->type()) {
      case QEvent::Leave:
      case QEvent::MouseButtonPress:
      case QEvent::Hide: hide(); break;
      default: break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// The pointer takes 8 pixels for a balloon and 0 for a rectangle.
int BalloonTip::pointer_height() const { return shape_ == TooltipShape::balloon ? kPointerHeight : 0; }

// The half-pixel inset puts the 1-pixel pen on pixel centres. The body starts below the pointer,
// whose base dips 1 pixel into the body so that the union has no seam. Its apex sits at the
// horizontal middle, at the top edge.
QPainterPath BalloonTip::outline() const {
  const QRectF body = QRectF(rect()).adjusted(0.5, pointer_height() + 0.5, -0.5, -0.5);
  QPainterPath path;
  if (shape_ == TooltipShape::rectangle) {
    path.addRect(body);
    return path;
  }
  path.addRoundedRect(body, kCornerRadius, kCornerRadius);
  const qreal middle = width() / 2.0;
  QPainterPath pointer;
  pointer.moveTo(middle - kPointerHalfWidth, body.top() + 1);
  pointer.lineTo(middle, 0.5);
  pointer.lineTo(middle + kPointerHalfWidth, body.top() + 1);
  pointer.closeSubpath();
  return path.united(pointer);
}

// Fills and strokes the same outline used for the mask, in the palette's tooltip colours.
void BalloonTip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(palette().toolTipBase());
  painter.setPen(palette().toolTipText().color());
  painter.drawPath(outline());
}

}  // namespace tarnlow
