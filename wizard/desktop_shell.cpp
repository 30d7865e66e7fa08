#include "wizard/desktop_shell.h"

#include <exdisp.h>
#include <shellapi.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>

#include "base/com_ptr.h"

namespace wizard {
namespace {

using base::ComPtr;
using base::ScopedBstr;
using base::ScopedVariant;

// The shell object of the desktop's own folder view, or nothing.
ComPtr<IShellDispatch2> DesktopShellDispatch() {
    ComPtr<IShellWindows> windows;
    // Only the desktop's process serves the shell windows out of process;
    // an object made in this process would know no desktop.
    if (FAILED(::CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows,
                                  windows.putVoid()))) {
        return {};
    }
    ScopedVariant location;
    location.get()->vt = VT_I4;
    location.get()->lVal = CSIDL_DESKTOP;
    ScopedVariant root;
    long desktopWindow = 0;
    ComPtr<IDispatch> desktop;
    // S_FALSE: no desktop window is registered.
    if (windows->FindWindowSW(location.get(), root.get(), SWC_DESKTOP, &desktopWindow, SWFO_NEEDDISPATCH,
                              desktop.put()) != S_OK ||
        !desktop) {
        return {};
    }
    ComPtr<IServiceProvider> services;
    if (FAILED(desktop->QueryInterface(IID_IServiceProvider, services.putVoid()))) return {};
    ComPtr<IShellBrowser> browser;
    if (FAILED(services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.putVoid()))) return {};
    ComPtr<IShellView> view;
    if (FAILED(browser->QueryActiveShellView(view.put())) || !view) return {};
    ComPtr<IDispatch> background;
    if (FAILED(view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.putVoid())) || !background) {
        return {};
    }
    ComPtr<IShellFolderViewDual> folderView;
    if (FAILED(background->QueryInterface(IID_IShellFolderViewDual, folderView.putVoid()))) return {};
    ComPtr<IDispatch> application;
    if (FAILED(folderView->get_Application(application.put())) || !application) return {};
    ComPtr<IShellDispatch2> shell;
    if (FAILED(application->QueryInterface(IID_IShellDispatch2, shell.putVoid()))) return {};
    return shell;
}

// Makes the (empty) variant hold a BSTR copy of `text`; false when the copy
// cannot be made.
bool HoldText(ScopedVariant& variant, const wchar_t* text) {
    variant.get()->bstrVal = ::SysAllocString(text);
    if (variant.get()->bstrVal == nullptr) return false;
    variant.get()->vt = VT_BSTR;
    return true;
}

}  // namespace

bool OpenThroughDesktopShell(const std::wstring& address) {
    ComPtr<IShellDispatch2> shell = DesktopShellDispatch();
    if (!shell) return false;
    ScopedBstr file(address.c_str());
    ScopedVariant parameters;
    ScopedVariant directory;
    ScopedVariant verb;
    if (file.get() == nullptr || !HoldText(parameters, L"") || !HoldText(directory, L"") ||
        !HoldText(verb, L"open")) {
        return false;
    }
    ScopedVariant show;
    show.get()->vt = VT_I4;
    show.get()->lVal = SW_SHOWNORMAL;  // the desktop starts the browser as for a click there
    return SUCCEEDED(shell->ShellExecute(file.get(), *parameters, *directory, *verb, *show));
}

OpenRoute OpenWebAddressAsUser(HWND owner, const std::wstring& address) {
    if (OpenThroughDesktopShell(address)) return OpenRoute::DesktopShell;
    ::ShellExecuteW(owner, L"open", address.c_str(), L"", nullptr, SW_HIDE);
    return OpenRoute::ThisProcess;
}

bool OpenFolderAsUser(const std::wstring& folder) {
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (folder.empty() || attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return false;
    }
    return OpenThroughDesktopShell(folder);
}

}  // namespace wizard
