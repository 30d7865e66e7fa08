#include "wizard/uninstaller_frame_wnd.h"

#include "skin/resource_ids.h"

CUninstallerFrameWnd::CUninstallerFrameWnd(const std::wstring& installDir) {
    context_ = std::make_unique<CUninstallContext>(installDir);
    RegisterPrivateFont();
    step_ = 0;
}

// The font travels inside the executable so that Chinese text renders on
// systems that lack the layouts' face.
void CUninstallerFrameWnd::RegisterPrivateFont() {
    HMODULE module = ::GetModuleHandleW(nullptr);
    HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(skin::kFontResourceId), skin::kFontResourceType);
    if (resource == nullptr) return;
    HGLOBAL loaded = ::LoadResource(module, resource);
    void* bytes = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    if (bytes == nullptr) return;
    DWORD fonts = 0;
    context_->SetFontHandle(::AddFontMemResourceEx(bytes, ::SizeofResource(module, resource), nullptr, &fonts));
}

LRESULT CUninstallerFrameWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        Context().SetMainWindow(GetHWND());
        return 0;
    case WM_DESTROY:
        ::PostQuitMessage(0);
        break;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            ::PostQuitMessage(0);
            return 0;
        }
        break;
    default:
        break;
    }
    return DefaultHandling(message, wParam, lParam);
}
