// The catalogue of installed programs from the system's Uninstall keys
// (display name and version of each entry), and a search of it by a
// lower-case fragment of the display name.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace machine {

struct InstalledProgram {
    std::wstring keyName;
    std::wstring displayName;
    std::wstring displayVersion;
};

// Display name -> display version, ordered by code units of the name.
using ProgramVersions = std::map<std::wstring, std::wstring>;

// True for subkey names that are not programs: a leading "_", "KB" and a
// digit (update entries), or a name beginning with "{}".
bool IsSkippedProgramKeyName(std::wstring_view keyName);

class CInstalledProgramList {
public:
    // The four Uninstall roots, native and WOW6432Node, machine and user.
    CInstalledProgramList();
    // Other roots, each "HKEY_LOCAL_MACHINE\..." or "HKEY_CURRENT_USER\...".
    explicit CInstalledProgramList(std::vector<std::wstring> roots);

    // Rebuilds the list from the roots, in discovery order; the same program
    // under two roots is listed twice.
    void Scan();

    // Adds every program whose display name, with A to Z lower-cased,
    // contains `fragment`: display name -> version, an existing name keeping
    // its version. False only for an empty fragment (the map is untouched).
    bool FindByName(ProgramVersions& found, const std::wstring& fragment) const;

    const std::vector<InstalledProgram>& Programs() const { return programs; }

private:
    void ScanRoot(const std::wstring& root);

    std::vector<std::wstring> roots;
    std::vector<InstalledProgram> programs;
};

// "Version" of HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Internet Explorer. True
// when the key opened (the text may still be empty); false leaves `version`
// unchanged.
bool GetIEVersion(std::wstring& version);

}  // namespace machine
