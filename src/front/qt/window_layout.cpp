/*
 * Decides once, from a control's place in its parent, how each axis follows the parent's growth,
 * then applies that choice to the initial rectangle for any later growth.
 */
#include "front/qt/window_layout.h"

namespace tarnlow {
namespace {

Follow follow_along(int start, int length, int parent_length) {
  const int middle = parent_length / 2;
  // With a parent 800 wide the middle is 400. A control at 10 of width 780 spans the middle and
  // stretches; one at 700 of width 80 is 20 from the far edge and moves with it. A tie keeps the
  // near edge.
  if (start <= middle && start + length >= middle) return Follow::both_edges;
  const int to_far_edge = parent_length - (start + length);
  return to_far_edge < start ? Follow::far_edge : Follow::near_edge;
}

// The start and length along one axis once the parent has grown by `growth`.
void move_along(int& start, int& length, Follow follow, int growth) {
  switch (follow) {
    case Follow::near_edge: break;
    case Follow::far_edge: start += growth; break;
    case Follow::both_edges: length += growth; break;
  }
}

}  // namespace

Anchoring anchoring_of(const Rect& place, QSize parent) {
  return {follow_along(place.left, place.width, parent.width()),
          follow_along(place.top, place.height, parent.height())};
}

QRect placed(const QRect& initial, Anchoring anchoring, QSize growth) {
  int left = initial.left();
  int width = initial.width();
  int top = initial.top();
  int height = initial.height();
  move_along(left, width, anchoring.horizontal, growth.width());
  move_along(top, height, anchoring.vertical, growth.height());
  return {left, top, width, height};
}

}  // namespace tarnlow
