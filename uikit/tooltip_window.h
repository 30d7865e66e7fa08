// The small pop-up that shows a control's tooltip near the cursor. Drawn by
// the kit itself, so no common-controls library is needed. The object owns
// its window: made on the first Show, destroyed with the object (or before,
// with the window that owns it).
#pragma once

#include <string>

#include "uikit/dpi_scale.h"
#include "uikit/window_wnd.h"

namespace uikit {

class ToolTipWindow : public CWindowWnd {
public:
    ToolTipWindow() = default;
    ~ToolTipWindow() override;

    // Shows `text` with its top-left corner at the screen point.
    // Its margins follow the owner's scale.
    void Show(HWND owner, const std::wstring& text, POINT screen, HFONT font, const DpiScale& scale = DpiScale());
    void Hide();
    bool IsShowing() const { return showing_; }
    const std::wstring& Text() const { return text_; }

protected:
    const wchar_t* GetWindowClassName() const override { return L"UikitToolTip"; }
    UINT GetClassStyle() const override { return CS_SAVEBITS; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::wstring text_;
    HFONT font_ = nullptr;
    int margin_ = 4;
    bool showing_ = false;
};

}  // namespace uikit
