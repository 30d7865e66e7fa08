/*
 * Turns controls into the role, name, value, state and action that a screen reader gets, and
 * numbers them. DescribeAccessible decides by dynamic type whether a control is reported at all;
 * AccessibleControls uses that same answer, plus visibility, to build the list, and
 * AccessibleChildId searches the list. Nothing is cached: the list is rebuilt on each call, so a
 * number holds only until controls are shown, hidden, added or removed, or a label's text becomes
 * empty or stops being so.
 */
#include "uikit/accessible_items.h"

#include <oleacc.h>

#include "uikit/button.h"
#include "uikit/progress.h"
#include "uikit/rich_edit.h"

namespace uikit {

namespace {

// A name given for screen readers alone first: a label drawn in an image,
// or a short one ("结束") that needs the words around it to be understood.
// Then the text, as a system button is named by its label; then what the
// mouse user is shown.
std::wstring NameOf(const CControlUI& control, bool useText) {
    if (!control.GetAccessibleName().empty()) return control.GetAccessibleName();
    // An edit passes false here, because its text is already reported as its value.
    if (useText) {
        std::wstring text = control.GetText();
        if (!text.empty()) return text;
    }
    return control.GetToolTip();
}

LONG CommonState(const CControlUI& control, const CControlUI* focused) {
    LONG state = 0;
    if (!control.IsEnabled()) state |= STATE_SYSTEM_UNAVAILABLE;
    if (control.IsTabStop() && control.IsEnabled()) state |= STATE_SYSTEM_FOCUSABLE;
    if (&control == focused) state |= STATE_SYSTEM_FOCUSED;
    return state;
}

}  // namespace

std::wstring ProgressValueText(int value, int minimum, int maximum) {
    // Catches an empty or reversed range, which would otherwise divide by zero or give a
    // meaningless sign.
    if (maximum <= minimum) return L"0%";
    if (value < minimum) value = minimum;
    if (value > maximum) value = maximum;
    // Widened before the multiplication, so that a large range does not overflow int. The division
    // drops the fraction: 5 in 0..8 gives 500 / 8 = 62, read as "62%".
    const long long percent = (static_cast<long long>(value - minimum) * 100) / (maximum - minimum);
    return std::to_wstring(percent) + L"%";
}

std::optional<AccessibleItem> DescribeAccessible(const CControlUI& control, const CControlUI* focused) {
    AccessibleItem item;
    item.state = CommonState(control, focused);
    // The order of the casts matters: a control that is both an option and a button has to be
    // reported as a check box, so the narrower type is tried first.
    if (const auto* option = dynamic_cast<const COptionUI*>(&control)) {
        item.role = ROLE_SYSTEM_CHECKBUTTON;
        item.name = NameOf(control, true);
        if (option->IsSelected()) item.state |= STATE_SYSTEM_CHECKED;
        if (option->IsPushed()) item.state |= STATE_SYSTEM_PRESSED;
        if (option->IsHot()) item.state |= STATE_SYSTEM_HOTTRACKED;
        item.defaultAction = option->IsSelected() ? L"Uncheck" : L"Check";
    } else if (const auto* button = dynamic_cast<const CButtonUI*>(&control)) {
        item.role = ROLE_SYSTEM_PUSHBUTTON;
        item.name = NameOf(control, true);
        if (button->IsPushed()) item.state |= STATE_SYSTEM_PRESSED;
        if (button->IsHot()) item.state |= STATE_SYSTEM_HOTTRACKED;
        item.defaultAction = L"Press";
    } else if (const auto* progress = dynamic_cast<const CProgressUI*>(&control)) {
        item.role = ROLE_SYSTEM_PROGRESSBAR;
        item.name = NameOf(control, true);
        item.value = ProgressValueText(progress->GetValue(), progress->GetMinValue(), progress->GetMaxValue());
        item.state |= STATE_SYSTEM_READONLY;
    } else if (dynamic_cast<const CRichEditUI*>(&control) != nullptr) {
        item.role = ROLE_SYSTEM_TEXT;
        item.name = NameOf(control, false);
        item.value = control.GetText();
    } else if (dynamic_cast<const CLabelUI*>(&control) != nullptr) {
        item.name = control.GetText();
        // This also takes the label out of the numbering, so the controls after it move down by
        // one.
        if (item.name.empty()) return std::nullopt;  // an empty text says nothing
        item.role = ROLE_SYSTEM_STATICTEXT;
        item.state |= STATE_SYSTEM_READONLY;
    } else {
        return std::nullopt;
    }
    return item;
}

std::vector<CControlUI*> AccessibleControls(CControlUI& root) {
    std::vector<CControlUI*> controls;
    root.ForEachControl([&](CControlUI& control) {
        // Visibility is tested here because DescribeAccessible does not look at it. The focus does
        // not affect membership, hence nullptr.
        if (control.IsShown() && DescribeAccessible(control, nullptr)) controls.push_back(&control);
    });
    return controls;
}

LONG AccessibleChildId(CControlUI& root, const CControlUI* control) {
    if (control == nullptr) return 0;
    const std::vector<CControlUI*> controls = AccessibleControls(root);
    for (size_t i = 0; i < controls.size(); ++i) {
        // Index 0 becomes child 1, which keeps 0 free to mean "not listed"; 0 is also
        // CHILDID_SELF, the window itself.
        if (controls[i] == control) return static_cast<LONG>(i) + 1;
    }
    return 0;
}

}  // namespace uikit
