// Opening web addresses and folders with the user's own rights. The uninstaller runs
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

// Opens a folder in the desktop's file manager through the desktop's shell,
// with the user's rights. Only a folder is handed on, and only to the
// desktop: a file manager started by this process would run elevated, so
// where there is no desktop shell to ask nothing is opened. (Should the name
// become a file between the check and the shell's "open", the shell would
// start it with the user's own rights, as a double click there would.)
// False when nothing was opened. The calling thread must have initialised COM.
bool OpenFolderAsUser(const std::wstring& folder);

}  // namespace wizard
