// CRichEditUI: text entry. The typing itself is done by a child EDIT window
// of the host window (IME, Chinese text, caret, selection, clipboard and
// scrolling come with it); the control keeps it at its place inside the
// inset and shows it only while the control is shown. With vscrollbar="true"
// a skinned CScrollBarUI (the layout's VScrollBar default) stands at its
// right edge and follows the edit window's scrolling both ways.
#pragma once

#include <memory>

#include "base/unique_handle.h"
#include "base/window_subclass.h"
#include "uikit/label.h"
#include "uikit/scroll_bar.h"

namespace uikit {

class CRichEditUI : public CLabelUI {
public:
    CRichEditUI();
    ~CRichEditUI() override;
    const wchar_t* GetClass() const override { return L"RichEditUI"; }
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;

    std::wstring GetText() const override;
    void SetText(std::wstring_view text) override;
    void SetEnabled(bool enabled) override;
    // 0: no limit.
    void SetLimitText(int characters);

    // The edit window, once the control is part of a window's tree.
    HWND GetEditWindow() const { return edit_.get(); }
    // The host window is being destroyed and the edit window with it.
    void ForgetEditWindow();

    CScrollBarUI* GetVerticalScrollBar() const { return scrollBar_.get(); }

    void SetPos(const RECT& pos) override;
    void OnScaleChanged() override;
    void DoPaint(HDC dc, const RECT& paint) override;
    CControlUI* FindControlAt(POINT point) override;
    void CollectImages(std::vector<std::wstring>& files) const override;
    void SetManager(ControlHost* manager, CControlUI* parent) override;
    void SyncNativeWindow(bool shown) override;
    // Colours for the host's WM_CTLCOLOREDIT.
    HBRUSH PrepareEditColors(HDC dc) const;

protected:
    void PaintBackground(HDC dc) override;
    void PaintText(HDC) override {}

private:
    void CreateEditWindow();
    // The edit window's font (the manager's, at the window's scale) and the
    // line height the scroll bar counts with.
    void ApplyEditFont();
    // The edit window's place inside the inset, beside the scroll bar, in
    // layout units; EditRect is the same in device pixels.
    RECT LayoutEditRect() const;
    DWORD EditBackground() const;
    RECT EditRect() const;
    // The scroll bar follows the edit window's lines and first visible line.
    void UpdateScrollBar();
    void ScrollToLine(int line);
    static LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);

    // Destroyed with the control, or with the host window. The subclass is
    // declared after it, so it is taken off before the window goes.
    base::unique_hwnd edit_;
    base::ScopedWindowSubclass subclass_;
    int lineHeight_ = 1;
    bool updatingScrollBar_ = false;
    std::unique_ptr<CScrollBarUI> scrollBar_;
    base::unique_hbrush background_;
    bool multiline_ = false;
    bool vscrollbar_ = false;
    bool hscrollbar_ = false;
    bool autoVScroll_ = false;
    bool autoHScroll_ = false;
    bool readOnly_ = false;
    bool wantReturn_ = true;
    int limit_ = 0;
    RECT inset_ = {};
    DWORD bkColor_ = 0xFFFFFFFF;
};

}  // namespace uikit
