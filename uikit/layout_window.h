// CLayoutWindow: a ready-made top-level window that hosts a paint manager
// and one layout: it builds the layout on WM_CREATE, hands every message to
// the paint manager first and answers the hit test from the layout's
// caption band (its buttons, options and texts stay clickable), for windows
// without a system frame. Derive from it; a derived window handles its own
// messages first and hands the rest to CLayoutWindow::HandleMessage.
#pragma once

#include <string>

#include "uikit/dialog_builder.h"
#include "uikit/paint_manager.h"
#include "uikit/window_wnd.h"

namespace uikit {

// The hit test of a skinned window without a system frame: HTCAPTION inside
// the caption band unless the control there is a button, option or text.
LRESULT CaptionHitTest(CPaintManagerUI& manager, HWND window, LPARAM screenPoint);
// Rounds the window's corners as the layout's "roundcorner" asks (nothing
// when it gives none).
void ApplyRoundCorner(const CPaintManagerUI& manager, HWND window);

class CLayoutWindow : public CWindowWnd {
public:
    explicit CLayoutWindow(std::wstring layoutName, IDialogBuilderCallback* callback = nullptr);

    CPaintManagerUI& PaintManager() { return paintManager_; }
    // Why the layout could not be built; empty when it was.
    const std::wstring& BuildError() const { return buildError_; }
    // Whether closing the window ends the message loop (default: yes).
    void SetQuitOnDestroy(bool quit) { quitOnDestroy_ = quit; }

protected:
    const wchar_t* GetWindowClassName() const override { return L"UikitLayoutWindow"; }
    UINT GetClassStyle() const override { return CS_DBLCLKS; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Called on WM_CREATE before anything is built; false leaves the window
    // without a layout (the paint manager is not even attached to it).
    virtual bool PrepareLayout() { return true; }
    // Called once the layout is attached (or failed to build).
    virtual void OnLayoutReady() {}

private:
    std::wstring layoutName_;
    IDialogBuilderCallback* callback_;
    CPaintManagerUI paintManager_;
    std::wstring buildError_;
    bool quitOnDestroy_ = true;
};

}  // namespace uikit
