/*
 * Flattens a control tree in walking order and answers focus questions from that walk, keeping
 * nothing between calls. One shared test decides whether a control may be focused. The pointers
 * returned belong to the tree and last only as long as its controls.
 */
#include "uikit/focus_order.h"

#include "uikit/container.h"

namespace uikit {

bool CanTakeFocus(const CControlUI& control) {
    return control.IsTabStop() && control.IsEnabled() && control.IsShown();
}

std::vector<CControlUI*> FocusOrder(CControlUI& root) {
    std::vector<CControlUI*> order;
    root.ForEachControl([&](CControlUI& control) {
        if (CanTakeFocus(control)) order.push_back(&control);
    });
    return order;
}

CControlUI* NextInFocusOrder(CControlUI& root, const CControlUI* current, FocusDirection direction) {
    std::vector<CControlUI*> tree;
    // Takes in controls that cannot be focused as well, so a hidden or disabled current control
    // still has a position.
    root.ForEachControl([&](CControlUI& control) { tree.push_back(&control); });
    const int count = static_cast<int>(tree.size());
    if (count == 0) return nullptr;
    int start = -1;
    for (int i = 0; i < count && current != nullptr; ++i) {
        if (tree[static_cast<size_t>(i)] == current) start = i;
    }
    // One step back is count - 1 steps forward modulo count, which keeps the index from going
    // negative: among 5 controls, 0 leads to 4.
    const int step = direction == FocusDirection::Forward ? 1 : count - 1;
    // Without a place in the tree the walk starts just outside it.
    if (start < 0) start = direction == FocusDirection::Forward ? count - 1 : 0;
    // Running up to count tries the current control last, so it is returned when no other can take
    // the focus.
    for (int k = 1; k <= count; ++k) {
        CControlUI* candidate = tree[static_cast<size_t>((start + step * k) % count)];
        if (CanTakeFocus(*candidate)) return candidate;
    }
    return nullptr;
}

CControlUI* PageFocusTarget(CControlUI& page) {
    CControlUI* named = nullptr;
    CControlUI* first = nullptr;
    const auto* container = dynamic_cast<const CContainerUI*>(&page);
    const std::wstring defaultName = container != nullptr ? container->GetDefaultFocus() : std::wstring();
    page.ForEachControl([&](CControlUI& control) {
        // A named control that cannot take the focus is dropped here, which lets the first one
        // win.
        if (!CanTakeFocus(control)) return;
        if (first == nullptr) first = &control;
        if (named == nullptr && !defaultName.empty() && control.GetName() == defaultName) named = &control;
    });
    return named != nullptr ? named : first;
}

}  // namespace uikit
