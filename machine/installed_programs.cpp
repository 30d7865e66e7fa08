#include "machine/installed_programs.h"

#include <utility>

#include "base/text.h"
#include "machine/registry_key.h"

namespace machine {

bool IsSkippedProgramKeyName(std::wstring_view keyName) {
    if (keyName.empty()) return false;
    if (keyName[0] == L'_') return true;
    if (keyName.size() >= 3 && keyName[0] == L'K' && keyName[1] == L'B' && keyName[2] >= L'0' && keyName[2] <= L'9') {
        return true;
    }
    // Only a brace pair within the first two characters counts, so product
    // codes ("{GUID}") stay in the list.
    return keyName.size() >= 2 && keyName[0] == L'{' && keyName[1] == L'}';
}

CInstalledProgramList::CInstalledProgramList()
    : CInstalledProgramList({
          L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
          L"HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
          L"HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
          L"HKEY_CURRENT_USER\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
      }) {}

CInstalledProgramList::CInstalledProgramList(std::vector<std::wstring> roots) : roots(std::move(roots)) {}

void CInstalledProgramList::Scan() {
    programs.clear();
    for (const std::wstring& root : roots) ScanRoot(root);
}

void CInstalledProgramList::ScanRoot(const std::wstring& root) {
    const size_t separator = root.find(L'\\');
    if (separator == std::wstring::npos) return;
    const std::wstring hiveName = root.substr(0, separator);
    const Win32Reg::RegistryKey* hive = nullptr;
    if (hiveName == L"HKEY_LOCAL_MACHINE") {
        hive = &Win32Reg::LocalMachine();
    } else if (hiveName == L"HKEY_CURRENT_USER") {
        hive = &Win32Reg::CurrentUser();
    } else {
        return;
    }
    const Win32Reg::RegistryKey uninstall = hive->OpenSubKey(root.substr(separator + 1));
    if (!uninstall.IsOpen()) return;
    for (std::wstring& name : uninstall.EnumSubKeys()) {
        if (IsSkippedProgramKeyName(name)) continue;
        const Win32Reg::RegistryKey entry = uninstall.OpenSubKey(name);
        // An entry that cannot be opened reads as empty and is dropped below.
        std::wstring displayName = entry.ReadString(L"DisplayName");
        if (displayName.empty()) continue;
        programs.push_back({std::move(name), std::move(displayName), entry.ReadString(L"DisplayVersion")});
    }
}

bool CInstalledProgramList::FindByName(ProgramVersions& found, const std::wstring& fragment) const {
    if (fragment.empty()) return false;
    for (const InstalledProgram& program : programs) {
        if (base::LowerAsciiLetters(program.displayName).find(fragment) != std::wstring::npos) {
            found.emplace(program.displayName, program.displayVersion);
        }
    }
    return true;
}

bool GetIEVersion(std::wstring& version) {
    const Win32Reg::RegistryKey key = Win32Reg::LocalMachine().OpenSubKey(L"SOFTWARE\\Microsoft\\Internet Explorer");
    if (!key.IsOpen()) return false;
    version = key.ReadString(L"Version");
    return true;
}

}  // namespace machine
