// The keyboard's focus order of a control tree: the controls that can act
// (tab stops: buttons, options, edits and whatever a layout marks "tabstop")
// that are shown and enabled, in layout order. Tab walks it forwards,
// Shift+Tab backwards, both wrapping around. Pure functions of the tree.
#pragma once

#include <vector>

#include "uikit/control.h"

namespace uikit {

enum class FocusDirection { Forward, Backward };

// A tab stop that is shown (itself and every ancestor) and enabled.
bool CanTakeFocus(const CControlUI& control);

// The controls of the tree below (and including) `root` that can take the
// focus, in layout order.
std::vector<CControlUI*> FocusOrder(CControlUI& root);

// The control after (or before) `current` in the focus order, wrapping around;
// `current` may be none, or a control that has left the order since (hidden,
// disabled): its place in the tree still counts. nullptr when nothing in the
// tree can take the focus.
CControlUI* NextInFocusOrder(CControlUI& root, const CControlUI* current, FocusDirection direction);

// Where the focus goes when `page` becomes visible: the control its
// "defaultfocus" attribute names, if that can take the focus, else the
// page's first control in the focus order; nullptr when it has none.
CControlUI* PageFocusTarget(CControlUI& page);

}  // namespace uikit
