// CUninstallerFrameWnd: the uninstaller's only window and the owner of the
// wizard. Constructing it builds the uninstall context, which reads the
// configuration and prepares the working files.
#pragma once

#include <memory>
#include <string>

#include "uikit/window_wnd.h"
#include "uninstall/uninstall_context.h"

class CUninstallerFrameWnd : public uikit::CWindowWnd {
public:
    explicit CUninstallerFrameWnd(const std::wstring& installDir);

    CUninstallContext& Context() { return *context_; }

protected:
    const wchar_t* GetWindowClassName() const override { return L"UIMainFrame"; }
    UINT GetClassStyle() const override { return CS_DBLCLKS; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    UINT GetSkinResourceId() const override { return 101; }
    int GetSkinResourceKind() const override { return 4; }

private:
    void RegisterPrivateFont();

    std::unique_ptr<CUninstallContext> context_;
    int step_ = 0;
};
