// The four pages of the wizard's frame layout ("Uninstall_Step_01" to
// "Uninstall_Step_04") and its game links, as the window, the picture tool
// and the kit's tests show them. Needs nothing but the UI kit.
#pragma once

#include "uikit/paint_manager.h"

namespace wizard {

constexpr int kPageCount = 4;

// Shows page `page` (1..4) and hides the other three, in page order; the
// keyboard's focus goes to the page (FocusWizardPage).
void ShowWizardPage(uikit::CPaintManagerUI& manager, int page);
// The focus goes to the page's default control (its "defaultfocus"), else
// to its first in the focus order, else to no control.
void FocusWizardPage(uikit::CPaintManagerUI& manager, int page);
// Hides every game link "Game01".."Game04" without an address (its user
// data) together with its spacer "Game<nn>Control".
void HideEmptyGameLinks(uikit::CPaintManagerUI& manager);

}  // namespace wizard
