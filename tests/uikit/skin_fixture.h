// The shipped skin archive and font for the kit's tests, and small helpers
// to look at a built tree. The wizard's pages are shown as the wizard shows
// them (wizard::ShowWizardPage).
#pragma once

#include <windows.h>

#include <string>

#include "uikit/paint_manager.h"
#include "wizard/wizard_pages.h"

namespace uikit_test {

// The archive built from skin/ (the one uninst.exe embeds), read once and
// made the kit's resource archive again on every call.
const std::string& UseShippedSkin();
// Registers the embedded font once and makes it the fallback face.
void RegisterShippedFont();
std::string ReadWholeFile(const std::wstring& path);

// Lays the tree of a manager without a window out in an area.
void LayOut(uikit::CPaintManagerUI& manager, const RECT& area);
// Builds layout text into a manager without a window and lays it out in an
// area; false when the text gave no tree.
bool BuildAndLayOut(uikit::CPaintManagerUI& manager, const char* layoutXml, const RECT& area);

}  // namespace uikit_test

// Lets EXPECT_EQ compare and print rectangles.
bool operator==(const RECT& a, const RECT& b);
std::ostream& operator<<(std::ostream& out, const RECT& r);
