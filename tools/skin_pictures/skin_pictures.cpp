// skin_pictures: shows the uninstall wizard's four pages in a kit window and
// saves, for each, a PNG of what the user sees and a JSON list of the
// page's named controls (client rectangles in device pixels and layout
// units, visibility, text).
//
//   skin_pictures.exe [--archive <skin.zip>] <program carrying the skin> <output folder> [dpi]
//
// With a dpi other than the screen's, the window is told that it moved to
// a screen of that scale (WM_DPICHANGED), as a window dragged to another
// monitor is, and the files are named UninstallStep_NN_<percent>.png/.json.
// Page 4 is pictured three times: as after a clean uninstall, with its line
// about files left behind (UninstallStep_04_FilesLeft, three files) and
// with that line naming the program that held them (..._HeldBy). The page of
// programs in the way is pictured as the search leaves it (UninstallInTheWay,
// two programs), while they close (..._Closing) and after some did not end
// (..._NotClosed: six programs, four lines with their end buttons).
// The skin (ZIPRES 101) and the font (FONTRES 103) are taken from the given
// program, normally uninst.exe; with --archive the skin is that zip archive
// instead (a publisher's skin, built from its folder). Game links without an
// address are hidden, as the wizard hides them.
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "uikit/container.h"
#include "uikit/control_report.h"
#include "uikit/dpi_scale.h"
#include "uikit/layout_window.h"
#include "uikit/module_resources.h"
#include "base/file_io.h"
#include "uikit/resources.h"
#include "tools/skin_pictures/window_capture.h"
#include "wizard/programs_page.h"
#include "wizard/wizard_pages.h"

namespace {

void PumpPendingMessages() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring archivePath;
    if (argc >= 3 && std::wstring(argv[1]) == L"--archive") {
        archivePath = argv[2];
        argv += 2;
        argc -= 2;
    }
    if (argc != 3 && argc != 4) {
        std::fwprintf(stderr,
                      L"usage: skin_pictures [--archive <skin.zip>] <program carrying the skin> <output folder> [dpi]\n");
        return 2;
    }
    const int dpi = argc == 4 ? _wtoi(argv[3]) : 0;
    if (argc == 4 && (dpi < 48 || dpi > 480)) {
        std::fwprintf(stderr, L"dpi %ls is not one of 48 to 480\n", argv[3]);
        return 2;
    }
    const std::wstring outputFolder = std::wstring(argv[2]) + L"\\";
    // The kit reads the skin where it lies: the program stays loaded, the
    // archive file's bytes stay for the life of the tool.
    HMODULE skinModule = ::LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    static std::string archive;
    if (!archivePath.empty()) {
        if (!base::ReadWholeFile(archivePath, archive) || archive.empty()) {
            std::fwprintf(stderr, L"cannot read the skin archive %ls\n", archivePath.c_str());
            return 1;
        }
        uikit::SetResourceArchive(archive.data(), archive.size());
    } else if (skinModule == nullptr || !uikit::UseResourceArchive(skinModule, L"ZIPRES", 101)) {
        std::fwprintf(stderr, L"no skin archive in %ls\n", argv[1]);
        return 1;
    }
    base::unique_hfont_resource font = uikit::RegisterFallbackFont(skinModule, L"FONTRES", 103);
    uikit::PrepareFontsInBackground();
    ::CreateDirectoryW(argv[2], nullptr);

    uikit::SetInstance(::GetModuleHandleW(nullptr));
    uikit::CLayoutWindow window(L"UninstallFrame.xml");
    if (window.Create(nullptr, L"skin pictures", WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 0, 800, 495) ==
        nullptr) {
        std::fwprintf(stderr, L"cannot create the window\n");
        return 1;
    }
    uikit::CPaintManagerUI& manager = window.PaintManager();
    if (manager.GetRoot() == nullptr) {
        std::fwprintf(stderr, L"layout not built: %ls\n", window.BuildError().c_str());
        return 1;
    }
    wizard::HideEmptyGameLinks(manager);
    std::wstring suffix;
    if (dpi != 0) {
        const SIZE size = uikit::DpiScale(dpi).Scale(SIZE{800, 495});
        RECT suggested = {0, 0, size.cx, size.cy};
        ::SendMessageW(window.GetHWND(), 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(dpi, dpi),
                       reinterpret_cast<LPARAM>(&suggested));
        suffix = L"_" + std::to_wstring(dpi * 100 / uikit::kLayoutDpi);
    }
    window.ShowWindow(SW_SHOWNORMAL);

    int failures = 0;
    const std::vector<std::wstring> twoPrograms = {L"Quorvane Test Launcher", L"视频播放器"};
    const std::vector<std::wstring> sixPrograms = {L"Quorvane Test Launcher", L"视频播放器",
                                                   L"A program with a rather long file description, cut to fit",
                                                   L"聊天程序", L"编辑器", L"截图工具"};
    auto programsPage = [&](const std::vector<std::wstring>& programs, wizard::EndButtons endButtons,
                            const std::wstring& status, wizard::ProgramsChoices choices) {
        return [&manager, programs, endButtons, status, choices] {
            wizard::ShowPrograms(manager, programs, endButtons);
            wizard::ShowProgramsStatus(manager, status);
            wizard::SetProgramsChoices(manager, choices);
        };
    };
    struct Picture {
        int page;
        int filesLeft;
        const wchar_t* name;
        std::function<void()> prepare;
    };
    const std::vector<std::wstring> holder = {L"Quorvane Test Launcher"};
    const Picture pictures[] = {
        {1, 0, L"UninstallStep_01", nullptr},
        {2, 0, L"UninstallStep_02", nullptr},
        {3, 0, L"UninstallStep_03", nullptr},
        {4, 0, L"UninstallStep_04", nullptr},
        {4, 3, L"UninstallStep_04_FilesLeft", nullptr},
        {4, 3, L"UninstallStep_04_FilesLeft_HeldBy", [&] { wizard::ShowFilesLeft(manager, 3, holder); }},
        {wizard::kProgramsPageNumber, 0, L"UninstallInTheWay",
         programsPage(twoPrograms, wizard::EndButtons::Hidden, L"", wizard::ProgramsChoices::Enabled)},
        {wizard::kProgramsPageNumber, 0, L"UninstallInTheWay_Closing",
         programsPage(twoPrograms, wizard::EndButtons::Hidden, wizard::ClosingWaitText(2400, 10000),
                      wizard::ProgramsChoices::Disabled)},
        {wizard::kProgramsPageNumber, 0, L"UninstallInTheWay_NotClosed",
         programsPage(sixPrograms, wizard::EndButtons::Shown, wizard::NotClosedText(),
                      wizard::ProgramsChoices::Enabled)}};
    for (const Picture& picture : pictures) {
        wizard::ShowFilesLeft(manager, picture.filesLeft);
        if (picture.prepare) picture.prepare();
        wizard::ShowWizardPage(manager, picture.page);
        manager.UpdateLayout();
        ::RedrawWindow(window.GetHWND(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        PumpPendingMessages();
        const std::wstring png = outputFolder + picture.name + suffix + L".png";
        const std::wstring json = outputFolder + picture.name + suffix + L".json";
        const bool saved = tools::SaveClientAreaPng(window.GetHWND(), png) && uikit::WriteControlReport(manager, json);
        std::fwprintf(saved ? stdout : stderr, L"%ls %ls\n", saved ? L"wrote" : L"failed", png.c_str());
        if (!saved) ++failures;
    }
    window.SetQuitOnDestroy(false);
    ::DestroyWindow(window.GetHWND());
    return failures == 0 ? 0 : 1;
}
