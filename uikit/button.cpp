/*
 * Turns mouse and space bar input into a pushed or hot look and a "click", and builds the
 * selectable option on top. DoMouseEvent and SetKeyPressed change a few flags, from which
 * IsPushed, the images and the text colour are derived. Both read IsPushed before touching a flag
 * and hand the old value to PushedChanged, which acts only on a difference. A completed click goes
 * through the virtual Activate, where an option also changes its selection.
 */
#include "uikit/button.h"

#include "uikit/attribute_values.h"
#include "uikit/control_host.h"

namespace uikit {

CButtonUI::CButtonUI() {
    SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SetTabStop(true);
}

void CButtonUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (name == L"normalimage") {
        normalImage_ = ParseImageSpec(value);
    } else if (name == L"hotimage") {
        hotImage_ = ParseImageSpec(value);
    } else if (name == L"pushedimage") {
        pushedImage_ = ParseImageSpec(value);
    } else if (name == L"disabledimage") {
        disabledImage_ = ParseImageSpec(value);
    } else if (name == L"hottextcolor") {
        hotTextColor_ = ParseColor(value);
    } else if (name == L"pushedtextcolor") {
        pushedTextColor_ = ParseColor(value);
    } else {
        CLabelUI::SetAttribute(name, value);
    }
}

void CButtonUI::SetEnabled(bool enabled) {
    if (!enabled) {
        // Disabling in the middle of a press drops the capture, so the release that follows is no
        // click. pressedInside_ may stay set: it counts only together with captured_, and the next
        // press sets it anyway.
        hot_ = false;
        captured_ = false;
        keyPressed_ = false;
    }
    CLabelUI::SetEnabled(enabled);
}

void CButtonUI::SetKeyPressed(bool pressed) {
    const bool wasPushed = IsPushed();
    keyPressed_ = pressed;
    PushedChanged(wasPushed);
}

void CButtonUI::PushedChanged(bool wasPushed) {
    // Mouse and space bar can overlap. If the space bar comes up while the mouse still holds the
    // button down, IsPushed is true before and after, and nothing is announced.
    if (IsPushed() == wasPushed) return;
    Invalidate();
    if (GetManager() != nullptr) GetManager()->NotifyAccessibleEvent(EVENT_OBJECT_STATECHANGE, this);
}

void CButtonUI::DoMouseEvent(const MouseEvent& event) {
    const bool wasPushed = IsPushed();
    switch (event.type) {
    case MouseEventType::Enter:
        hot_ = true;
        Invalidate();
        break;
    case MouseEventType::Leave:
        hot_ = false;
        Invalidate();
        break;
    case MouseEventType::ButtonDown:
        captured_ = true;
        pressedInside_ = true;
        Invalidate();
        break;
    case MouseEventType::Move: {
        const bool inside = ::PtInRect(&pos_, event.point) != FALSE;
        // Dragging off a held button lifts its pushed look but keeps the capture, so dragging back
        // in pushes it again.
        if (captured_ && inside != pressedInside_) {
            pressedInside_ = inside;
            Invalidate();
        }
        break;
    }
    case MouseEventType::ButtonUp: {
        // Must be worked out before captured_ is cleared below. The control may have been hidden
        // or disabled since the press, hence the checks at release time.
        const bool click = captured_ && ::PtInRect(&pos_, event.point) && IsEnabled() && IsShown();
        captured_ = false;
        pressedInside_ = false;
        Invalidate();
        // The release is settled before Activate runs, so code reached from there finds the
        // capture gone. The return avoids a second PushedChanged.
        PushedChanged(wasPushed);
        if (click) Activate();
        return;
    }
    }
    PushedChanged(wasPushed);
}

void CButtonUI::Activate() {
    if (GetManager() != nullptr) GetManager()->SendNotify(this, L"click");
}

void CButtonUI::CollectImages(std::vector<std::wstring>& files) const {
    CLabelUI::CollectImages(files);
    // Groups as (enabled or no disabled image) ? normal : disabled.
    const ImageSpec& state = IsEnabled() || disabledImage_.IsEmpty() ? normalImage_ : disabledImage_;
    if (!state.IsEmpty()) files.push_back(state.file);
}

bool CButtonUI::DrawFirstImage(HDC dc, std::initializer_list<const ImageSpec*> images) {
    for (const ImageSpec* image : images) {
        if (!image->IsEmpty() && DrawImage(dc, *image)) return true;
    }
    return false;
}

void CButtonUI::PaintStatusImage(HDC dc) {
    if (!IsEnabled()) {
        DrawFirstImage(dc, {&disabledImage_, &normalImage_});
    } else if (IsPushed()) {
        DrawFirstImage(dc, {&pushedImage_, &hotImage_, &normalImage_});
    } else if (hot_) {
        DrawFirstImage(dc, {&hotImage_, &normalImage_});
    } else {
        DrawFirstImage(dc, {&normalImage_});
    }
}

DWORD CButtonUI::CurrentTextColor() const {
    // A colour of 0 counts as not set: a pushed button without its own pushed colour falls through
    // to the hot colour, then to the label's.
    if (IsEnabled() && IsPushed() && pushedTextColor_ != 0) return pushedTextColor_;
    if (IsEnabled() && hot_ && hotTextColor_ != 0) return hotTextColor_;
    return CLabelUI::CurrentTextColor();
}

void COptionUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (name == L"selected") {
        // Sets the state directly: loading a layout sends no "selectchanged" and clears no other
        // option of the group.
        selected_ = ParseBool(value);
    } else if (name == L"group") {
        group_ = value;
    } else if (name == L"selectedimage") {
        selectedImage_ = ParseImageSpec(value);
    } else if (name == L"selectedhotimage") {
        selectedHotImage_ = ParseImageSpec(value);
    } else if (name == L"selectedtextcolor") {
        selectedTextColor_ = ParseColor(value);
    } else {
        CButtonUI::SetAttribute(name, value);
    }
}

void COptionUI::Activate() {
    // "click" is sent before the selection changes, "selectchanged" after it.
    CButtonUI::Activate();
    // In a group a click only ever selects; alone it toggles.
    if (!group_.empty()) Selected(true);
    else Selected(!selected_);
}

void COptionUI::Selected(bool selected) {
    // Clicking the chosen option of a group again ends here, so it sends "click" but no
    // "selectchanged".
    if (selected_ == selected) return;
    selected_ = selected;
    Invalidate();
    ControlHost* manager = GetManager();
    if (manager == nullptr) return;
    manager->NotifyAccessibleEvent(EVENT_OBJECT_STATECHANGE, this);
    // Only selecting walks the tree, so the nested Selected(false) calls go no deeper. With A
    // selected, a click on B sets B, clears A, which sends its own "selectchanged", and then B
    // sends one.
    if (selected_ && !group_.empty() && manager->GetRoot() != nullptr) {
        manager->GetRoot()->ForEachControl([this](CControlUI& control) {
            auto* other = dynamic_cast<COptionUI*>(&control);
            if (other != nullptr && other != this && other->group_ == group_) other->Selected(false);
        });
    }
    manager->SendNotify(this, L"selectchanged");
}

void COptionUI::PaintStatusImage(HDC dc) {
    if (selected_ && IsEnabled()) {
        // The selected images come before the button's own, even while it is pushed; if none
        // draws, the button's choice applies.
        if (IsHot() && DrawFirstImage(dc, {&selectedHotImage_})) return;
        if (DrawFirstImage(dc, {&selectedImage_})) return;
    }
    CButtonUI::PaintStatusImage(dc);
}

DWORD COptionUI::CurrentTextColor() const {
    if (selected_ && IsEnabled() && selectedTextColor_ != 0) return selectedTextColor_;
    return CButtonUI::CurrentTextColor();
}

}  // namespace uikit
