/*
 * Runs a test's own layout in a real, focused window and records its notifications as
 * "type:sender" strings. Open must succeed before the manager, controls or focus are asked for,
 * since they are reached through the window it creates.
 */
#include "tests/uikit/small_window.h"

#include <algorithm>

#include "tests/support/key_input.h"
#include "uikit/dialog_builder.h"
#include "uikit/resources.h"

namespace uikit_test {

SmallWindow::~SmallWindow() {
    if (Hwnd() != nullptr) ::DestroyWindow(Hwnd());
    // The condition holds at once, so this does not wait for anything.
    testing_support::PumpUntil([] { return true; }, 0);
}

bool SmallWindow::Open(const char* layoutXml) {
    uikit::SetInstance(::GetModuleHandleW(nullptr));
    // A layout name no archive holds: the window comes up without a tree, and
    // gets the test's own.
    window_ = std::make_unique<uikit::CLayoutWindow>(L"no such layout.xml");
    window_->SetQuitOnDestroy(false);
    if (window_->Create(nullptr, L"small kit window", WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 100, 100, 400,
                        300) == nullptr) {
        return false;
    }
    uikit::CDialogBuilder builder;
    if (!Manager().AttachDialog(builder.CreateFromText(layoutXml, nullptr, &Manager()))) return false;
    Manager().AddNotifier(this);
    window_->ShowWindow(SW_SHOW);
    ::UpdateWindow(Hwnd());
    // Being in the foreground is not enough for keyboard tests: messages are pumped until the
    // window also has the keyboard focus.
    return testing_support::BringToForeground(Hwnd()) &&
           testing_support::PumpUntil([this] { return ::GetFocus() == Hwnd(); });
}

POINT SmallWindow::Center(const wchar_t* name) {
    // Applies a layout change still pending, so that the centre is not taken from an old place.
    Manager().UpdateLayout();
    const RECT& r = Find(name)->GetPos();
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Matches the whole string, so "click:" counts only clicks without a named sender.
int SmallWindow::Count(const std::wstring& typeAndSender) const {
    return static_cast<int>(std::count(notifications_.begin(), notifications_.end(), typeAndSender));
}

std::wstring SmallWindow::FocusedName() const {
    const uikit::CControlUI* focused = window_->PaintManager().Focus().Get();
    return focused != nullptr ? focused->GetName() : std::wstring();
}

void SmallWindow::Notify(uikit::TNotifyUI& msg) {
    if (msg.type == L"windowinit") return;
    notifications_.push_back(msg.type + L":" + (msg.sender != nullptr ? msg.sender->GetName() : std::wstring()));
}

}  // namespace uikit_test
