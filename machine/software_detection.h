// Which well-known programs of a software category are installed: the
// category's items in SystemInfoKeys.xml (pt_software) name fragments
// ("Regkey"), and every installed program whose display name contains one
// of them, A to Z compared without letter case, is listed once with its
// version. The file is read anew for every category.
#pragma once

#include <cstddef>
#include <string>

#include <json/value.h>

#include "machine/installed_programs.h"

namespace machine {

// The eleven categories, in the order the device report asks for them.
constexpr std::size_t kSoftwareCategoryCount = 11;
extern const char* const kSoftwareCategories[kSoftwareCategoryCount];

// Empties `workingSet`, fills it from `installedPrograms` with the
// category's matches (display name -> version, ordered by the code units of
// the names, the first version of a name kept) and, for Browser_Software,
// "Internet Explorer" when GetIEVersion gives a non-empty version. Then sets
// `target` to [{"Name","Version"}, ...] in that order (texts in GBK) and
// returns 1. Returns 0 and leaves `target` untouched when the
// file cannot be read or has no such category.
int DetectSoftwareCategory(const CInstalledProgramList& installedPrograms, ProgramVersions& workingSet,
                           const std::wstring& systemInfoKeysPath, const char* category, Json::Value& target);

}  // namespace machine
