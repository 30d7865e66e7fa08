// Opening web addresses with the user's own rights. The uninstaller runs
// elevated, and a browser it started itself would run elevated too, with its
// downloads and add-ons. The desktop's shell runs with the user's normal
// rights, so the address is handed to it: the shell windows give the
// desktop's folder view, whose shell object (IShellDispatch2) runs
// ShellExecute inside the desktop's process. Where there is no desktop shell
// to ask (another shell, a session without one) the address is opened by this
// process as before.
#pragma once

#include <windows.h>

#include <string>

namespace wizard {

enum class OpenRoute {
    DesktopShell,  // the desktop's shell opened it, with the user's rights
    ThisProcess,   // ShellExecuteW from this process
};

// Asks the desktop's shell to open `address` with the verb "open". False when
// there is no desktop shell to ask or any step of the way fails. The calling
// thread must have initialised COM.
bool OpenThroughDesktopShell(const std::wstring& address);

// The desktop's shell when it can be asked, otherwise ShellExecuteW (owner,
// "open", the address, no parameters, no directory, SW_HIDE). Failures of
// the last resort are ignored; the route tried last is returned.
OpenRoute OpenWebAddressAsUser(HWND owner, const std::wstring& address);

}  // namespace wizard
