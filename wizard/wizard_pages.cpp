/*
 * Finds the layout's controls by name and sets their visibility, text and focus to match the
 * wizard's current page. A control that the layout lacks is skipped without an error. No state is
 * kept here: what is shown follows from the arguments and the manager's controls.
 */
#include "wizard/wizard_pages.h"

#include <cwchar>

#include "wizard/programs_page.h"

namespace wizard {

namespace {

uikit::CControlUI* FindNumbered(uikit::CPaintManagerUI& manager, const wchar_t* format, int number) {
    wchar_t name[32];
    // The number is padded to two digits, so page 2 gives "Uninstall_Step_02"; the 32 includes the
    // terminator.
    std::swprintf(name, 32, format, number);
    return manager.FindControl(name);
}

uikit::CControlUI* FindPage(uikit::CPaintManagerUI& manager, int page) {
    if (page == kProgramsPageNumber) return manager.FindControl(kProgramsPageName);
    return FindNumbered(manager, L"Uninstall_Step_%02d", page);
}

}  // namespace

void ShowWizardPage(uikit::CPaintManagerUI& manager, int page) {
    for (int k : {1, 2, 3, 4, kProgramsPageNumber}) {
        if (uikit::CControlUI* container = FindPage(manager, k)) container->SetVisible(k == page);
    }
    // Comes after the loop, so the page is already visible when focus enters it.
    FocusWizardPage(manager, page);
}

void FocusWizardPage(uikit::CPaintManagerUI& manager, int page) {
    if (uikit::CControlUI* container = FindPage(manager, page)) manager.Focus().EnterPage(*container);
}

void HideEmptyGameLinks(uikit::CPaintManagerUI& manager) {
    for (int k = 1; k <= 4; ++k) {
        uikit::CControlUI* game = FindNumbered(manager, L"Game%02d", k);
        // A game with an address keeps its spacer too.
        if (game == nullptr || !game->GetUserData().empty()) continue;
        game->SetVisible(false);
        if (uikit::CControlUI* spacer = FindNumbered(manager, L"Game%02dControl", k)) spacer->SetVisible(false);
    }
}

std::wstring FilesLeftText(int count, const std::vector<std::wstring>& heldBy) {
    const std::wstring files = L"有 " + std::to_wstring(count) + L" 个文件";
    if (heldBy.empty()) return files + L"未能删除，可以手动删除。";
    std::wstring holders = L"“" + heldBy.front() + L"”";
    // The total includes the program already named: three holders give the first name, then "等 3
    // 个程序".
    if (heldBy.size() > 1) holders += L"等 " + std::to_wstring(heldBy.size()) + L" 个程序";
    return files + L"被" + holders + L"占用，未能删除，可以手动删除。";
}

void ShowFilesLeft(uikit::CPaintManagerUI& manager, int count, const std::vector<std::wstring>& heldBy) {
    uikit::CControlUI* line = manager.FindControl(kFilesLeftLine);
    if (line == nullptr) return;
    if (count > 0) {
        if (uikit::CControlUI* text = manager.FindControl(kFilesLeftText)) {
            text->SetText(FilesLeftText(count, heldBy));
        }
    }
    // With a count of zero the old text stays set, but its line is hidden.
    line->SetVisible(count > 0);
}

}  // namespace wizard
