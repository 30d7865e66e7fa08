#include "uikit/keyboard_focus.h"

#include "base/unique_handle.h"
#include "uikit/attribute_values.h"
#include "uikit/button.h"
#include "uikit/control_host.h"
#include "uikit/focus_order.h"
#include "uikit/rich_edit.h"

namespace uikit {

namespace {

constexpr int kMarkWidth = 2;
constexpr int kMarkCorner = 8;

bool IsRepeat(LPARAM flags) { return (flags & (1 << 30)) != 0; }

// The focused button or option, when the keyboard may press it now (enabled and shown).
CButtonUI* Pressable(CControlUI* control) {
    auto* button = dynamic_cast<CButtonUI*>(control);
    return button != nullptr && button->IsEnabled() && button->IsShown() ? button : nullptr;
}

}  // namespace

void KeyboardFocus::Set(CControlUI* control) {
    const bool changed = control != focused_;
    if (changed) {
        ReleaseSpace();
        InvalidateMark();
        focused_ = control;  // before the keyboard moves: the host's WM_SETFOCUS asks for it
        InvalidateMark();
    }
    // The keyboard goes where the typing is, and back to the host window
    // from an edit window for every other control; a window without the
    // keyboard is not activated by it.
    HWND window = host_.GetPaintWindow();
    const HWND now = ::GetFocus();
    const bool ours = window != nullptr && now != nullptr && (now == window || ::IsChild(window, now));
    auto* edit = dynamic_cast<CRichEditUI*>(control);
    const HWND wanted = edit != nullptr && edit->GetEditWindow() != nullptr ? edit->GetEditWindow() : window;
    if (ours && now != wanted) ::SetFocus(wanted);
    if (changed && focused_ != nullptr) host_.NotifyAccessibleEvent(EVENT_OBJECT_FOCUS, focused_);
}

void KeyboardFocus::EnterPage(CControlUI& page) { Set(PageFocusTarget(page)); }

bool KeyboardFocus::OnKeyDown(WPARAM key, LPARAM flags) {
    ShowMark();
    CControlUI* root = host_.GetRoot();
    switch (key) {
    case VK_TAB: {
        if (root == nullptr || ::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_MENU) < 0) return false;
        const FocusDirection direction =
            ::GetKeyState(VK_SHIFT) < 0 ? FocusDirection::Backward : FocusDirection::Forward;
        if (CControlUI* next = NextInFocusOrder(*root, focused_, direction)) Set(next);
        return true;
    }
    case VK_RETURN: {
        // An option is not pressed by Enter: that is the space bar's job.
        CButtonUI* button = Pressable(focused_);
        if (button == nullptr || dynamic_cast<COptionUI*>(button) != nullptr) return false;
        if (!IsRepeat(flags)) button->Activate();  // may change the whole tree
        return true;
    }
    case VK_SPACE: {
        CButtonUI* button = Pressable(focused_);
        if (button == nullptr) return false;
        if (!IsRepeat(flags) && spaceHeld_ == nullptr) {
            spaceHeld_ = button;
            button->SetKeyPressed(true);
        }
        return true;
    }
    default:
        return false;
    }
}

bool KeyboardFocus::OnKeyUp(WPARAM key) {
    if (key != VK_SPACE || spaceHeld_ == nullptr) return false;
    CControlUI* held = spaceHeld_;
    ReleaseSpace();
    if (CButtonUI* button = Pressable(held); button != nullptr && held == focused_) button->Activate();
    return true;
}

void KeyboardFocus::ReleaseSpace() {
    if (spaceHeld_ == nullptr) return;
    auto* button = dynamic_cast<CButtonUI*>(spaceHeld_);
    spaceHeld_ = nullptr;
    if (button != nullptr) button->SetKeyPressed(false);
}

void KeyboardFocus::ShowMark() {
    if (markShown_) return;
    markShown_ = true;
    InvalidateMark();
}

void KeyboardFocus::OnHostFocus() {
    auto* edit = dynamic_cast<CRichEditUI*>(focused_);
    if (edit != nullptr && edit->GetEditWindow() != nullptr && edit->IsShown() && edit->IsEnabled()) {
        ::SetFocus(edit->GetEditWindow());
    }
}

void KeyboardFocus::OnEditFocus(CControlUI* edit) {
    if (edit == focused_) return;
    ReleaseSpace();
    InvalidateMark();
    focused_ = edit;
    InvalidateMark();
    host_.NotifyAccessibleEvent(EVENT_OBJECT_FOCUS, focused_);
}

void KeyboardFocus::OnMousePress(CControlUI* target) {
    // A pressed control that can take the focus takes it, as a system
    // button does; a press elsewhere takes the keyboard out of an edit.
    if (target != nullptr && CanTakeFocus(*target)) {
        Set(target);
    } else if (dynamic_cast<CRichEditUI*>(focused_) != nullptr) {
        Set(nullptr);
    }
}

void KeyboardFocus::Forget(CControlUI* control) {
    if (spaceHeld_ == control) spaceHeld_ = nullptr;
    if (focused_ == control) focused_ = nullptr;
}

void KeyboardFocus::InvalidateMark() const {
    if (focused_ != nullptr && markShown_ && focused_->IsShown()) host_.Invalidate(focused_->GetPos());
}

void KeyboardFocus::PaintMark(HDC dc) const {
    if (!markShown_ || focused_ == nullptr || !focused_->IsShown()) return;
    const RECT& pos = focused_->GetPos();
    // The mark's width and corner are layout units, drawn at the window's scale.
    const int width = host_.Scale().ScaleThickness(kMarkWidth);
    const int corner = host_.Scale().Scale(kMarkCorner);
    if (pos.right - pos.left <= 2 * width || pos.bottom - pos.top <= 2 * width) return;
    base::unique_hpen pen(::CreatePen(PS_INSIDEFRAME, width, ToColorRef(markColor_)));
    if (!pen) return;
    base::ScopedSelectObject selectPen(dc, pen.get());
    base::ScopedSelectObject selectBrush(dc, ::GetStockObject(NULL_BRUSH));
    ::RoundRect(dc, pos.left, pos.top, pos.right, pos.bottom, corner, corner);
}

}  // namespace uikit
