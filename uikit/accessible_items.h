// What a screen reader is told about a window's controls: which controls it
// sees (the shown buttons, options, labels and texts with text, progress
// bars and edits, in layout order; containers and spacers are left out) and
// each one's role, name, value, state and default action. Child number n of
// the window's accessible object is the n-th control of that list.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace uikit {

class CControlUI;

struct AccessibleItem {
    LONG role = 0;  // ROLE_SYSTEM_...
    std::wstring name;
    std::wstring value;
    LONG state = 0;  // STATE_SYSTEM_...
    std::wstring defaultAction;
};

// The item a control shows a screen reader; none for a control it does not
// see. `focused` is the control that has the keyboard now (or none).
std::optional<AccessibleItem> DescribeAccessible(const CControlUI& control, const CControlUI* focused);

// The controls a screen reader sees below `root`, in layout order.
std::vector<CControlUI*> AccessibleControls(CControlUI& root);
// The control's child number (1-based) in that list; 0 when it is not in it.
LONG AccessibleChildId(CControlUI& root, const CControlUI* control);

// A progress bar's value as a screen reader reads it: "NN%".
std::wstring ProgressValueText(int value, int minimum, int maximum);

}  // namespace uikit
