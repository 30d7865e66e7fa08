// AccessibleWindow: the IAccessible object a skinned window gives screen
// readers for its client area (WM_GETOBJECT, OBJID_CLIENT). Its children
// are the controls of accessible_items.h as simple elements, numbered 1..n
// in layout order at the moment of each call; an edit control is the edit
// window's own object. Calls arrive on the window's thread (the object lives
// in its apartment, also when a reader in another process calls it).
//
// The object is reference counted, as COM requires, and may outlive the
// window in a reader's hands: once disconnected it answers every call with
// a failure.
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <functional>
#include <utility>

#include "base/com_ptr.h"

namespace uikit {

class CControlUI;
class ControlHost;

class AccessibleWindow final : public IAccessible {
public:
    // Queues a press of a button, carried out later from the window's own
    // message loop; false when it cannot be queued.
    using PressLater = std::function<bool(CControlUI*)>;

    // A new object with one reference, held by the result; empty when out of memory.
    static base::ComPtr<AccessibleWindow> Create(ControlHost& host, PressLater pressLater);
    // The window is going: no call reaches the host any more.
    void Disconnect() {
        host_ = nullptr;
        pressLater_ = nullptr;
    }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // IDispatch: no type information; readers call the IAccessible methods.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;
    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* helpFile, VARIANT child, long* topic) override;
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override;
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

private:
    AccessibleWindow(ControlHost& host, PressLater pressLater) : host_(&host), pressLater_(std::move(pressLater)) {}
    ~AccessibleWindow() = default;

    // What a child number stands for at this moment.
    enum class Target { Invalid, Self, Control };
    struct Resolved {
        Target target = Target::Invalid;
        CControlUI* control = nullptr;
    };
    Resolved Resolve(const VARIANT& child) const;
    // The control that has the keyboard, when the window has it at all.
    CControlUI* FocusedForReaders() const;
    // An edit control's window object, as a child; nullptr for any other control.
    IDispatch* NativeChildObject(CControlUI* control) const;
    // The variant a reader is handed for a control: its number or, for an
    // edit, its window's object.
    void SetChildVariant(VARIANT* variant, CControlUI* control) const;

    LONG references_ = 1;
    ControlHost* host_;
    PressLater pressLater_;
};

}  // namespace uikit
