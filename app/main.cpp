// Entry point of uninst.exe. Started without arguments it relaunches from a
// private copy; with the installation directory as its command line it runs
// the wizard until the message loop ends.
#include <windows.h>

#include <new>
#include <string>

#include "app/dll_search.h"
#include "app/relaunch.h"
#include "app/self_delete.h"
#include "base/com_ptr.h"
#include "base/module_path.h"
#include "uikit/resources.h"
#include "uninstall/protected_folders.h"
#include "wizard/uninstaller_frame_wnd.h"

namespace {

// The folder the program was started in is usually the game's own (a
// shortcut's working folder), and a folder that a process works in cannot be
// removed: the program works in the system folder, which it never removes.
void LeaveTheStartFolder() {
    const std::wstring system = base::SystemDirectory();
    if (!system.empty()) ::SetCurrentDirectoryW(system.c_str());
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    LeaveTheStartFolder();
    app::RestrictDllSearchToSystem32();
    if (commandLine == nullptr || commandLine[0] == L'\0') app::RelaunchFromCopy();

    uikit::SetInstance(instance);
    uikit::SetResourcePath(uikit::InstancePath());
    {
        const base::ScopedCoInitialize com;
        if (!com.succeeded()) return 0;

        // The window lives until the process ends; it is never destroyed.
        auto* frame = new (std::nothrow) CUninstallerFrameWnd(commandLine);
        if (frame == nullptr) return 0;
        if (frame->StartRefused()) {
            // The folder is not the game's alone; said before any window exists.
            ::MessageBoxW(nullptr, uninstall::ProtectedFolderMessage(commandLine).c_str(), L"Error", MB_OK);
            return 0;
        }
        if (!frame->ConfigRead()) {
            // Nothing is removed: the window is still created, and the loop ends
            // at its first message.
            ::MessageBoxW(nullptr, L"配置文件读取错误", L"Error", MB_OK);
            ::PostMessageW(nullptr, WM_QUIT, 0, 0);
        }
        if (frame->Create(nullptr, L"卸载程序", WS_VISIBLE | WS_OVERLAPPEDWINDOW, 0, 0, 0, 800, 572) == nullptr) {
            CUninstallerFrameWnd::ReportWindowFailure();  // without a window nothing else could end the process
        }
        frame->CenterWindow();
        frame->ShowWindow(SW_SHOW);
        // Started by the relaunch, the window is the one the user is waiting for:
        // it comes up active, in front, taking the first click.
        ::SetForegroundWindow(frame->GetHWND());
        uikit::CWindowWnd::MessageLoop();
        // The close sequence on the finished page has hidden the window and
        // waited for the events; the deletion starts once nothing else will run.
        if (frame->EndsWithSelfDelete()) app::LaunchSelfDelete();
    }  // COM is uninitialised here: ExitProcess below runs no destructors

    // Ends here without the run time's exit: it would destroy static objects
    // (the statistics service's, the hardware caches, the libraries' own)
    // while event threads, the data-send client and an unfinished worker
    // still use them. The system stops those threads first.
    ::ExitProcess(0);
}
