#pragma once

#include <QRect>
#include <QSize>

#include "ui/form.h"

namespace tarnlow {

// What a control's edges do, along one axis, when its parent grows.
enum class Follow {
  near_edge,  // the control stays where it is
  far_edge,   // it moves with the parent's right or bottom edge
  both_edges  // it grows with the parent
};

struct Anchoring {
  Follow horizontal;
  Follow vertical;
};

// How a control keeps its place in a parent that grows, decided from the form's
// places alone: along each axis a control that reaches across the middle of its
// parent (the table, the tab control, the status bar, the value box) takes the
// extra room; any other keeps its distance to the nearer edge, so the rows of
// buttons stay in their corners.
Anchoring anchoring_of(const Rect& place, QSize parent);

// The place of a control whose place was `initial` when its parent had grown by
// `growth`.
QRect placed(const QRect& initial, Anchoring anchoring, QSize growth);

}  // namespace tarnlow
