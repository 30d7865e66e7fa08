// CWindowWnd: the base of every top-level window of the kit. A derived window
// names its class and handles messages; the base registers the class, routes
// the window procedure to the object and runs the message loop.
//
// The window procedure attaches the object to the window its own Create
// makes, and to no other: it never takes an object from a message's
// parameters. What reaches HandleMessage has passed message_origin.h's
// rules: the window's creation once, while Create runs; its destruction and
// a new scale only from its own thread.
#pragma once

#include <windows.h>

namespace uikit {

class CWindowWnd {
public:
    CWindowWnd() = default;
    virtual ~CWindowWnd() = default;
    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;

    HWND GetHWND() const { return hwnd_; }
    operator HWND() const { return hwnd_; }

    // Registers the class (or super-classes GetSuperClassName) on first use and
    // creates the window; nullptr on failure.
    HWND Create(HWND parent, const wchar_t* title, DWORD style, DWORD exStyle, int x, int y, int width,
                int height, HMENU menu = nullptr);
    // Centres the window in the work area of its owner's monitor (or its own).
    void CenterWindow();
    void ShowWindow(int command);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Pumps messages of this thread until WM_QUIT arrives.
    static void MessageLoop();

protected:
    virtual const wchar_t* GetWindowClassName() const = 0;
    virtual const wchar_t* GetSuperClassName() const { return nullptr; }
    virtual UINT GetClassStyle() const { return 0; }
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Called after WM_NCDESTROY, when the handle is gone.
    virtual void OnFinalMessage(HWND hwnd) {}
    virtual UINT GetSkinResourceId() const { return 0; }
    virtual int GetSkinResourceKind() const { return 0; }

    // The handling the window had before this object: the default window
    // procedure, or the super-classed control's procedure.
    LRESULT DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam);

private:
    bool RegisterWindowClass();
    bool RegisterSuperClass();
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    // A message the window does not take from where it came: nothing is done.
    static LRESULT Refused(UINT message);

    HWND hwnd_ = nullptr;
    WNDPROC previousProc_ = ::DefWindowProcW;
    bool creating_ = false;  // Create is running CreateWindowExW for this object
};

}  // namespace uikit
