// The four pages of the wizard's frame layout ("Uninstall_Step_01" to
// "Uninstall_Step_04") and its game links, as the window, the picture tool
// and the kit's tests show them. Needs nothing but the UI kit.
#pragma once

#include <string>
#include <vector>

#include "uikit/paint_manager.h"

namespace wizard {

constexpr int kPageCount = 4;

// Page 4's line about what the uninstall could not remove: the layout's
// "FilesLeft" row, with its text "FilesLeftText" and its link
// "OpenInstallFolder" to the installation folder.
inline constexpr wchar_t kFilesLeftLine[] = L"FilesLeft";
inline constexpr wchar_t kFilesLeftText[] = L"FilesLeftText";
inline constexpr wchar_t kOpenInstallFolder[] = L"OpenInstallFolder";

// Shows page `page` (1..4, or the page of programs in the way,
// kProgramsPageNumber of programs_page.h) and hides the others, in page
// order; the keyboard's focus goes to the page (FocusWizardPage).
void ShowWizardPage(uikit::CPaintManagerUI& manager, int page);
// The focus goes to the page's default control (its "defaultfocus"), else
// to its first in the focus order, else to no control.
void FocusWizardPage(uikit::CPaintManagerUI& manager, int page);
// Hides every game link "Game01".."Game04" without an address (its user
// data) together with its spacer "Game<nn>Control".
void HideEmptyGameLinks(uikit::CPaintManagerUI& manager);

// "有 3 个文件未能删除，可以手动删除。" for 3 files left; with the programs
// known to have held them (they were in the way when the uninstall began),
// the first one is named: "有 3 个文件被“编辑器”占用，未能删除，可以手动删除。"
std::wstring FilesLeftText(int count, const std::vector<std::wstring>& heldBy = {});
// Shows page 4's line with the text for `count` files left; hides it for none.
void ShowFilesLeft(uikit::CPaintManagerUI& manager, int count, const std::vector<std::wstring>& heldBy = {});

}  // namespace wizard
