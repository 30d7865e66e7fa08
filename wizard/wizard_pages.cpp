#include "wizard/wizard_pages.h"

#include <cwchar>

namespace wizard {

namespace {

uikit::CControlUI* FindNumbered(uikit::CPaintManagerUI& manager, const wchar_t* format, int number) {
    wchar_t name[32];
    std::swprintf(name, 32, format, number);
    return manager.FindControl(name);
}

}  // namespace

void ShowWizardPage(uikit::CPaintManagerUI& manager, int page) {
    for (int k = 1; k <= kPageCount; ++k) {
        if (uikit::CControlUI* container = FindNumbered(manager, L"Uninstall_Step_%02d", k)) {
            container->SetVisible(k == page);
        }
    }
    FocusWizardPage(manager, page);
}

void FocusWizardPage(uikit::CPaintManagerUI& manager, int page) {
    if (uikit::CControlUI* container = FindNumbered(manager, L"Uninstall_Step_%02d", page)) {
        manager.Focus().EnterPage(*container);
    }
}

void HideEmptyGameLinks(uikit::CPaintManagerUI& manager) {
    for (int k = 1; k <= 4; ++k) {
        uikit::CControlUI* game = FindNumbered(manager, L"Game%02d", k);
        if (game == nullptr || !game->GetUserData().empty()) continue;
        game->SetVisible(false);
        if (uikit::CControlUI* spacer = FindNumbered(manager, L"Game%02dControl", k)) spacer->SetVisible(false);
    }
}

std::wstring FilesLeftText(int count) {
    return L"有 " + std::to_wstring(count) + L" 个文件未能删除，可以手动删除。";
}

void ShowFilesLeft(uikit::CPaintManagerUI& manager, int count) {
    uikit::CControlUI* line = manager.FindControl(kFilesLeftLine);
    if (line == nullptr) return;
    if (count > 0) {
        if (uikit::CControlUI* text = manager.FindControl(kFilesLeftText)) text->SetText(FilesLeftText(count));
    }
    line->SetVisible(count > 0);
}

}  // namespace wizard
