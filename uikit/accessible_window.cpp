/*
 * Implements IAccessible over a live control tree. Most calls first pass their child number to
 * Resolve, which gives the window itself, one control or Invalid, and then ask DescribeAccessible
 * for the answer; methods that hand out a child go through SetChildVariant or NativeChildObject.
 * Disconnect clears host_, after which Resolve gives Invalid, and methods that do not rely on it
 * test host_ themselves. Control pointers are looked up afresh in each call and not kept, since
 * the tree may change between calls.
 */
#include "uikit/accessible_window.h"

#include <new>

#include "uikit/accessible_items.h"
#include "uikit/button.h"
#include "uikit/control_host.h"
#include "uikit/rich_edit.h"

namespace uikit {

namespace {

// A text answer: S_FALSE with no string when there is nothing to say.
HRESULT TextResult(const std::wstring& text, BSTR* out) {
    // The text getters leave their final null check to this function, and test the pointer
    // themselves only to clear it early.
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // An empty std::wstring thus stands for "no answer", which callers use for a missing item or
    // for the window's own value.
    if (text.empty()) return S_FALSE;
    *out = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

void SetI4(VARIANT* variant, LONG value) {
    ::VariantInit(variant);
    variant->vt = VT_I4;
    variant->lVal = value;
}

// Converts both corners in one call with a count of 2, which lets MapWindowPoints treat them as a
// rectangle and keep left and right in order for a mirrored window.
RECT ScreenRect(HWND window, const RECT& client) {
    RECT screen = client;
    ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&screen), 2);
    return screen;
}

}  // namespace

base::ComPtr<AccessibleWindow> AccessibleWindow::Create(ControlHost& host, PressLater pressLater) {
    // COM objects count their own references: the one place for a bare new.
    return base::ComPtr<AccessibleWindow>(new (std::nothrow) AccessibleWindow(host, std::move(pressLater)));
}

HRESULT AccessibleWindow::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    // The three interfaces lie on one inheritance chain, so one pointer serves them all and a
    // query for IUnknown gives the same identity each time.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IAccessible) {
        *object = static_cast<IAccessible*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG AccessibleWindow::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&references_)); }

ULONG AccessibleWindow::Release() {
    // The count is kept in a local because references_ no longer exists once the object has
    // deleted itself.
    const LONG left = ::InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

HRESULT AccessibleWindow::GetTypeInfoCount(UINT* count) {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT AccessibleWindow::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    // Cleared even though the call fails, so that the caller is not left with a stray pointer.
    if (info != nullptr) *info = nullptr;
    return E_NOTIMPL;
}

HRESULT AccessibleWindow::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT AccessibleWindow::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
    return E_NOTIMPL;
}

// With three controls listed, 0 is the window, 3 is the control at index 2, and 4 or -1 is
// Invalid. Any result other than Invalid also proves that host_ is set, which callers rely on
// before they use it.
AccessibleWindow::Resolved AccessibleWindow::Resolve(const VARIANT& child) const {
    if (host_ == nullptr || child.vt != VT_I4) return {};
    if (child.lVal == CHILDID_SELF) return {Target::Self, nullptr};
    if (child.lVal < 0 || host_->GetRoot() == nullptr) return {};
    const std::vector<CControlUI*> controls = AccessibleControls(*host_->GetRoot());
    // The number is at least 1 here, as 0 and negatives have already returned, so the subtraction
    // below cannot wrap.
    if (static_cast<size_t>(child.lVal) > controls.size()) return {};
    return {Target::Control, controls[static_cast<size_t>(child.lVal) - 1]};
}

// Needs a connected host_. GetFocus sees only the calling thread's windows, and IsChild also
// accepts a native window inside this one, such as an edit's.
CControlUI* AccessibleWindow::FocusedForReaders() const {
    HWND window = host_->GetPaintWindow();
    HWND focus = ::GetFocus();
    if (window == nullptr || focus == nullptr || (focus != window && !::IsChild(window, focus))) return nullptr;
    return host_->FocusedControl();
}

// The returned object carries a reference that passes to the caller, who must release it or hand
// it on.
IDispatch* AccessibleWindow::NativeChildObject(CControlUI* control) const {
    auto* edit = dynamic_cast<CRichEditUI*>(control);
    if (edit == nullptr || edit->GetEditWindow() == nullptr) return nullptr;
    IDispatch* object = nullptr;
    if (FAILED(::AccessibleObjectFromWindow(edit->GetEditWindow(), static_cast<DWORD>(OBJID_CLIENT), IID_IDispatch,
                                            reinterpret_cast<void**>(&object)))) {
        return nullptr;
    }
    return object;
}

void AccessibleWindow::SetChildVariant(VARIANT* variant, CControlUI* control) const {
    // The reference moves into the variant, and whoever clears the variant releases it.
    if (IDispatch* object = NativeChildObject(control)) {
        ::VariantInit(variant);
        variant->vt = VT_DISPATCH;
        variant->pdispVal = object;
        return;
    }
    // The root is dereferenced unchecked: callers must have made sure that there is one.
    SetI4(variant, AccessibleChildId(*host_->GetRoot(), control));
}

HRESULT AccessibleWindow::get_accParent(IDispatch** parent) {
    if (parent == nullptr) return E_POINTER;
    *parent = nullptr;
    if (host_ == nullptr) return E_FAIL;
    // The parent of a client-area object is the system's object for the same window, hence
    // OBJID_WINDOW on the paint window and not its parent window.
    return ::CreateStdAccessibleObject(host_->GetPaintWindow(), OBJID_WINDOW, IID_IDispatch,
                                       reinterpret_cast<void**>(parent));
}

HRESULT AccessibleWindow::get_accChildCount(long* count) {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    if (host_ == nullptr) return E_FAIL;
    // Without a root the count stays 0 and the call still succeeds.
    if (host_->GetRoot() != nullptr) *count = static_cast<long>(AccessibleControls(*host_->GetRoot()).size());
    return S_OK;
}

HRESULT AccessibleWindow::get_accChild(VARIANT child, IDispatch** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    const Resolved resolved = Resolve(child);
    if (resolved.target == Target::Invalid) return E_INVALIDARG;
    if (resolved.target == Target::Self) return E_INVALIDARG;
    *object = NativeChildObject(resolved.control);
    return *object != nullptr ? S_OK : S_FALSE;  // S_FALSE: a simple element
}

HRESULT AccessibleWindow::get_accName(VARIANT child, BSTR* name) {
    if (name != nullptr) *name = nullptr;
    const Resolved resolved = Resolve(child);
    if (resolved.target == Target::Invalid) return E_INVALIDARG;
    if (resolved.target == Target::Self) {
        // A title longer than 255 characters is cut to fit, with the last place kept for the
        // terminator.
        wchar_t title[256] = {};
        ::GetWindowTextW(host_->GetPaintWindow(), title, 256);
        return TextResult(title, name);
    }
    // The name does not depend on the focus, so none is looked up; the value and default action
    // getters do the same.
    const std::optional<AccessibleItem> item = DescribeAccessible(*resolved.control, nullptr);
    return TextResult(item ? item->name : std::wstring(), name);
}

HRESULT AccessibleWindow::get_accValue(VARIANT child, BSTR* value) {
    if (value != nullptr) *value = nullptr;
    const Resolved resolved = Resolve(child);
    if (resolved.target == Target::Invalid) return E_INVALIDARG;
    if (resolved.target == Target::Self) return TextResult(std::wstring(), value);
    const std::optional<AccessibleItem> item = DescribeAccessible(*resolved.control, nullptr);
    return TextResult(item ? item->value : std::wstring(), value);
}

HRESULT AccessibleWindow::get_accDescription(VARIANT child, BSTR* description) {
    if (description != nullptr) *description = nullptr;
    // Resolved although there is no description to give, so that a bad child number or a
    // disconnected object is still told apart from "nothing to say".
    return Resolve(child).target == Target::Invalid ? E_INVALIDARG : S_FALSE;
}

HRESULT AccessibleWindow::get_accRole(VARIANT child, VARIANT* role) {
    if (role == nullptr) return E_POINTER;
    ::VariantInit(role);
    const Resolved resolved = Resolve(child);
    if (resolved.target == Target::Invalid) return E_INVALIDARG;
    if (resolved.target == Target::Self) {
        SetI4(role, ROLE_SYSTEM_CLIENT);
        return S_OK;
    }
    const std::optional<AccessibleItem> item = DescribeAccessible(*resolved.control, nullptr);
    SetI4(role, item ? item->role : ROLE_SYSTEM_CLIENT);
    return S_OK;
}

HRESULT AccessibleWindow::get_accState(VARIANT child, VARIANT* state) {
    if (state == nullptr) return E_POINTER;
    ::VariantInit(state);
    const Resolved resolved = Resolve(child);
    if (resolved.target == Target::Invalid) return E_INVALIDARG;
    // Must follow the Invalid test, because FocusedForReaders uses host_ without checking it.
    CControlUI* focused = FocusedForReaders();
    if (resolved.target == Target::Self) {
        HWND window = host_->GetPaintWindow();
        LONG self = STATE_SYSTEM_FOCUSABLE;
        if (!::IsWindowVisible(window)) self |= STATE_SYSTEM_INVISIBLE;
        // The window claims the focus only while no control inside it holds it, so a reader does
        // not see both as focused.
        if (::GetFocus() == window && focused == nullptr) self |= STATE_SYSTEM_FOCUSED;
        SetI4(state, self);
        return S_OK;
    }
    const std::optional<AccessibleItem> item = DescribeAccessible(*resolved.control, focused);
    SetI4(state, item ? item->state : 0);
    return S_OK;
}

HRESULT AccessibleWindow::get_accHelp(VARIANT child, BSTR* help) {
    if (help != nullptr) *help = nullptr;
    return Resolve(child).target == Target::Invalid ? E_INVALIDARG : S_FALSE;
}

HRESULT AccessibleWindow::get_accHelpTopic(BSTR* helpFile, VARIANT, long* topic) {
    if (helpFile != nullptr) *helpFile = nullptr;
    if (topic != nullptr) *topic = 0;
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT AccessibleWindow::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
    if (shortcut != nullptr) *shortcut = nullptr;
    return Resolve(child).target == Target::Invalid ? E_INVALIDARG : S_FALSE;
}

HRESULT AccessibleWindow::get_accFocus(VARIANT* child) {
    if (child == nullptr) return E_POINTER;
    ::VariantInit(child);
    if (host_ == nullptr) return E_FAIL;
    HWND window = host_->GetPaintWindow();
    HWND focus = ::GetFocus();
    if (focus == nullptr || (focus != window && !::IsChild(window, focus))) return S_FALSE;  // VT_EMPTY
    CControlUI* focused = FocusedForReaders();
    // A focused control that readers do not see, for example a hidden one, has no number to give,
    // so the window itself is named instead.
    if (focused == nullptr || host_->GetRoot() == nullptr ||
        AccessibleChildId(*host_->GetRoot(), focused) == 0) {
        SetI4(child, CHILDID_SELF);
        return S_OK;
    }
    SetChildVariant(child, focused);
    return S_OK;
}

HRESULT AccessibleWindow::get_accSelection(VARIANT* children) {
    if (children != nullptr) ::VariantInit(children);
    return host_ == nullptr ? E_FAIL : S_FALSE;
}

HRESULT AccessibleWindow::get_accDefaultAction(VARIANT child, BSTR* action) {
    if (action != nullptr) *action = nullptr;
    const Resolved resolved = Resolve(child);
    if (resolved.target == Target::Invalid) return E_INVALIDARG;
    if (resolved.target == Target::Self) return S_FALSE;
    const std::optional<AccessibleItem> item = DescribeAccessible(*resolved.control, nullptr);
    return TextResult(item ? item->defaultAction : std::wstring(), action);
}

HRESULT AccessibleWindow::accSelect(long flags, VARIANT child) {
    const Resolved resolved = Resolve(child);
    if (resolved.target == Target::Invalid) return E_INVALIDARG;
    // Compared for equality, not as a bit test: a request that combines taking the focus with a
    // selection flag is refused as a whole.
    if (flags != SELFLAG_TAKEFOCUS || resolved.target != Target::Control) return DISP_E_MEMBERNOTFOUND;
    if (!resolved.control->IsTabStop() || !resolved.control->IsEnabled()) return S_FALSE;
    host_->SetFocusedControl(resolved.control);
    return S_OK;
}

HRESULT AccessibleWindow::accLocation(long* left, long* top, long* width, long* height, VARIANT child) {
    if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) return E_POINTER;
    *left = *top = *width = *height = 0;
    const Resolved resolved = Resolve(child);
    if (resolved.target == Target::Invalid) return E_INVALIDARG;
    HWND window = host_->GetPaintWindow();
    RECT client = {};
    if (resolved.target == Target::Self) {
        ::GetClientRect(window, &client);
    } else {
        // Brings the layout up to date first, so that GetPos does not give a position from before
        // a pending change.
        host_->UpdateLayout();
        client = resolved.control->GetPos();
    }
    // The rectangle is converted as edges, while the caller wants sizes: edges 100 and 180 give a
    // left of 100 and a width of 80.
    const RECT screen = ScreenRect(window, client);
    *left = screen.left;
    *top = screen.top;
    *width = screen.right - screen.left;
    *height = screen.bottom - screen.top;
    return S_OK;
}

HRESULT AccessibleWindow::accNavigate(long direction, VARIANT start, VARIANT* end) {
    if (end == nullptr) return E_POINTER;
    ::VariantInit(end);
    const Resolved resolved = Resolve(start);
    // The order of the tests matters: host_ is read only once Resolve has ruled out a disconnected
    // object.
    if (resolved.target == Target::Invalid || host_->GetRoot() == nullptr) return E_INVALIDARG;
    const std::vector<CControlUI*> controls = AccessibleControls(*host_->GetRoot());
    const LONG count = static_cast<LONG>(controls.size());
    LONG target = 0;
    if (resolved.target == Target::Self) {
        // Target 0 means that there is no such child: with three controls the first is 1 and the
        // last 3, and with none both are 0, which ends in S_FALSE below.
        if (direction == NAVDIR_FIRSTCHILD) target = count > 0 ? 1 : 0;
        else if (direction == NAVDIR_LASTCHILD) target = count;
        else return DISP_E_MEMBERNOTFOUND;  // the window's own object knows its siblings
    } else {
        // Reading lVal is valid because Resolve accepts VT_I4 only. With three controls, 2 leads
        // to 3 or 1, while next from 3 and previous from 1 give 0.
        const LONG from = start.lVal;
        if (direction == NAVDIR_NEXT) target = from < count ? from + 1 : 0;
        else if (direction == NAVDIR_PREVIOUS) target = from > 1 ? from - 1 : 0;
        else if (direction == NAVDIR_FIRSTCHILD || direction == NAVDIR_LASTCHILD) return S_FALSE;
        else return DISP_E_MEMBERNOTFOUND;
    }
    if (target == 0) return S_FALSE;
    SetChildVariant(end, controls[static_cast<size_t>(target) - 1]);
    return S_OK;
}

HRESULT AccessibleWindow::accHitTest(long x, long y, VARIANT* child) {
    if (child == nullptr) return E_POINTER;
    ::VariantInit(child);
    if (host_ == nullptr) return E_FAIL;
    HWND window = host_->GetPaintWindow();
    POINT point = {x, y};
    ::ScreenToClient(window, &point);
    RECT client = {};
    ::GetClientRect(window, &client);
    // A point outside the client area leaves the variant VT_EMPTY, which tells the reader that
    // nothing here was hit.
    if (!::PtInRect(&client, point)) return S_FALSE;
    host_->UpdateLayout();
    CControlUI* root = host_->GetRoot();
    CControlUI* hit = root != nullptr ? root->FindControlAt(point) : nullptr;
    // A part of a control (an edit's scroll bar) counts as the control.
    while (hit != nullptr && root != nullptr && AccessibleChildId(*root, hit) == 0) hit = hit->GetParent();
    // Reached when neither the control under the point nor any of its parents is listed, as over
    // an empty container, or when there is no root.
    if (hit == nullptr) {
        SetI4(child, CHILDID_SELF);
        return S_OK;
    }
    SetChildVariant(child, hit);
    return S_OK;
}

HRESULT AccessibleWindow::accDoDefaultAction(VARIANT child) {
    const Resolved resolved = Resolve(child);
    if (resolved.target == Target::Invalid) return E_INVALIDARG;
    // Edits, labels and progress bars stop here: only something that OnMessage could activate as a
    // CButtonUI is worth queuing.
    if (resolved.target != Target::Control || dynamic_cast<CButtonUI*>(resolved.control) == nullptr) {
        return DISP_E_MEMBERNOTFOUND;
    }
    if (!resolved.control->IsEnabled()) return E_FAIL;
    // Pressed once the reader's call has returned, as a click from the
    // window's own message loop: what it starts may show a message box or
    // end the program.
    return pressLater_(resolved.control) ? S_OK : E_FAIL;
}

// Names and values are read-only to readers; both setters refuse without looking at the child or
// the string.
HRESULT AccessibleWindow::put_accName(VARIANT, BSTR) { return DISP_E_MEMBERNOTFOUND; }

HRESULT AccessibleWindow::put_accValue(VARIANT, BSTR) { return DISP_E_MEMBERNOTFOUND; }

}  // namespace uikit
