// CPaintManagerUI: one per window. It owns the window's control tree, lays
// it out, paints it double-buffered, turns mouse messages into hot, pushed
// and click states and hands notifications to the notifiers. The window
// passes every message to MessageHandler first.
//
// Repaints are requests: a control asks for its own rectangle, a change of
// visibility or size for a new layout; both happen at the next WM_PAINT.
//
// Controls see their manager as a ControlHost (control_host.h): the manager
// includes the controls, they never include it.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/mouse_capture.h"
#include "base/unique_handle.h"
#include "base/window_timer.h"
#include "uikit/accessible_host.h"
#include "uikit/control.h"
#include "uikit/control_host.h"
#include "uikit/dpi_scale.h"
#include "uikit/image_cache.h"
#include "uikit/keyboard_focus.h"
#include "uikit/memory_canvas.h"
#include "uikit/notify.h"
#include "uikit/tooltip_window.h"

namespace uikit {

class CRichEditUI;

class CPaintManagerUI final : public ControlHost {
public:
    CPaintManagerUI();
    ~CPaintManagerUI();
    CPaintManagerUI(const CPaintManagerUI&) = delete;
    CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

    // Takes the window's dpi as the scale of everything the window draws.
    void Init(HWND window);
    HWND GetPaintWindow() const override { return window_; }

    // Layout units to device pixels for this window. SetDpi re-creates the
    // fonts, lays the tree out again and repaints (a window moved to a
    // screen of another scale, or a test); the window's size is the caller's.
    const DpiScale& Scale() const override { return scale_; }
    int GetDpi() const { return scale_.Dpi(); }
    void SetDpi(int dpi);

    // Makes `root` the window's tree (the previous one is destroyed), sizes
    // the window to the layout's "size" if it gave one. False for no root.
    bool AttachDialog(std::unique_ptr<CControlUI> root);
    CControlUI* GetRoot() const override { return root_.get(); }

    void AddNotifier(INotifyUI* notifier);
    void RemoveNotifier(INotifyUI* notifier);
    using ControlHost::SendNotify;
    void SendNotify(CControlUI* sender, std::wstring_view type, WPARAM wParam, LPARAM lParam) override;

    // True when the message was consumed; `result` is then its result.
    bool MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // The first control of that name in the tree (depth first); nullptr if none.
    CControlUI* FindControl(std::wstring_view name) const;
    // The deepest shown control under a client point; nullptr outside the tree.
    CControlUI* FindControl(POINT point);

    // What the layout's Window element said: set in layout units, read in
    // device pixels of the window's scale.
    RECT GetCaptionRect() const { return scale_.Scale(captionRect_); }
    void SetCaptionRect(const RECT& rect) { captionRect_ = rect; }
    SIZE GetRoundCorner() const { return scale_.Scale(roundCorner_); }
    void SetRoundCorner(SIZE size) { roundCorner_ = size; }
    SIZE GetInitSize() const { return scale_.Scale(initSize_); }
    void SetInitSize(SIZE size) { initSize_ = size; }
    SIZE GetMinInfo() const { return scale_.Scale(minInfo_); }
    void SetMinInfo(SIZE size) { minInfo_ = size; }
    SIZE GetMaxInfo() const { return scale_.Scale(maxInfo_); }
    void SetMaxInfo(SIZE size) { maxInfo_ = size; }

    // Fonts by index in the order added; sizes are layout units, the fonts
    // are made at the window's scale. A face the system lacks is replaced
    // by the kit's fallback face. Returns the new index.
    int AddFont(const std::wstring& face, int size, bool bold, bool underline, bool italic, bool isDefault);
    int GetFontCount() const { return static_cast<int>(fonts_.size()); }
    // The font of that index, or the default font for any other index.
    HFONT GetFont(int index) override;
    HFONT GetStyledFont(int index, bool bold, bool italic, bool underline) override;
    // The font of that index (or the default font), underlined.
    HFONT GetUnderlinedFont(int index) override;
    // The face the font of that index is really drawn with.
    std::wstring GetFontFace(int index) const;

    // Attribute text a <Default> element gave for a kind of control.
    void SetDefaultAttributeList(std::wstring_view name, std::wstring_view list);
    std::wstring GetDefaultAttributeList(std::wstring_view name) const override;

    ImageCache& Images() override { return images_; }

    // Repaint requests.
    void Invalidate(const RECT& rect) override;
    void NeedUpdate() override;
    // Lays the tree out now if a layout is pending.
    void UpdateLayout() override;
    // Paints the tree as it stands into any DC (client coordinates).
    void PaintInto(HDC dc, const RECT& area);

    struct PaintStats {
        int paints = 0;
        long long pixels = 0;  // sum of the painted rectangles' areas
    };
    const PaintStats& GetPaintStats() const { return stats_; }
    void ResetPaintStats() { stats_ = PaintStats(); }

    CControlUI* GetHotControl() const { return hot_; }
    // The tooltip text on screen now; empty when none is showing.
    std::wstring GetShownToolTip() const;
    // Whether the hovered control's tooltip is waiting for its delay.
    bool IsToolTipPending() const { return static_cast<bool>(toolTipTimer_); }

    // The keyboard's focus and the screen readers' view of the window.
    KeyboardFocus& Focus() { return focus_; }
    CControlUI* FocusedControl() const override { return focus_.Get(); }
    void SetFocusedControl(CControlUI* control) override { focus_.Set(control); }
    AccessibleHost& Accessibility() { return accessible_; }
    void NotifyAccessibleEvent(DWORD event, const CControlUI* control) const override {
        accessible_.Raise(event, control);
    }

    // For controls: a control that goes away, native edit windows.
    void ForgetControl(CControlUI* control) override;
    void RegisterEditWindow(HWND edit, CRichEditUI* control) override;
    void UnregisterEditWindow(HWND edit) override;
    int NextChildWindowId() override { return nextChildId_++; }

private:
    // MessageHandler's families: each true when it consumed the message.
    bool OnAccessibilityMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool OnPaintOrSizeMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool OnMouseMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool OnEditWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool OnKeyboardMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    void ApplyTrackSizes(MINMAXINFO* info) const;
    void OnDestroy();

    void OnPaint();
    void OnDpiChanged(int dpi, const RECT* suggested);
    void OnMouseMove(POINT point);
    void OnMouseLeave();
    void OnButtonDown(POINT point);
    void OnButtonUp(POINT point);
    void OnCaptureLost();
    void SetHot(CControlUI* control);
    void ShowToolTip();
    bool EnsureBackBuffer(int width, int height);
    bool FaceInstalled(const std::wstring& face);

    struct FontEntry {
        std::wstring face;
        int size = 12;
        bool bold = false;
        bool underline = false;
        bool italic = false;
        base::unique_hfont font;
    };
    base::unique_hfont CreateFontOf(const FontEntry& entry, bool bold, bool italic, bool underline) const;

    HWND window_ = nullptr;
    DpiScale scale_;
    std::vector<INotifyUI*> notifiers_;
    RECT captionRect_ = {};
    SIZE roundCorner_ = {};
    SIZE initSize_ = {};
    SIZE minInfo_ = {};
    SIZE maxInfo_ = {};

    std::vector<FontEntry> fonts_;
    int defaultFont_ = -1;
    base::unique_hfont fallbackDefaultFont_;
    std::map<std::tuple<int, bool, bool, bool>, base::unique_hfont> styledFonts_;
    std::map<std::wstring, bool> installedFaces_;
    std::map<std::wstring, std::wstring> defaultAttributes_;
    ImageCache images_;

    bool needLayout_ = true;
    bool windowInitSent_ = false;
    CControlUI* hot_ = nullptr;
    // The control a press went down on, and the window's hold on the mouse
    // until the button comes up (or the system takes the mouse away).
    CControlUI* captured_ = nullptr;
    base::ScopedMouseCapture capture_;
    bool trackingLeave_ = false;
    std::map<HWND, CRichEditUI*> edits_;
    int nextChildId_ = 1000;
    // Armed while the hot control has a tooltip; made on its first showing.
    base::ScopedWindowTimer toolTipTimer_;
    std::unique_ptr<ToolTipWindow> toolTip_;
    CControlUI* toolTipOwner_ = nullptr;

    MemoryCanvas backBuffer_;
    PaintStats stats_;
    KeyboardFocus focus_{*this};
    AccessibleHost accessible_{*this};

    // Last member: destroyed first, while the manager is still whole.
    std::unique_ptr<CControlUI> root_;
};

}  // namespace uikit
