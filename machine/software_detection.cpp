/*
 * Lists the installed programs of one category as a JSON array of names and versions. The
 * category's elements in the key file supply name fragments, matches for each gather in the
 * caller's `workingSet`, and the finished set is converted in one go.
 */
#include "machine/software_detection.h"

#include <cstring>

#include "base/text.h"
#include "machine/system_info_keys.h"

namespace machine {

const char* const kSoftwareCategories[kSoftwareCategoryCount] = {
    "Security_Software", "Browser_Software", "Input_Method",      "Media_Player",
    "Music_Tools",       "Download_Software", "Chat_Tools",       "Assisted_Tools",
    "Compression_Tools", "Office_Software",   "Other_Software",
};

namespace {

constexpr char kBrowserCategory[] = "Browser_Software";
constexpr wchar_t kInternetExplorerName[] = L"Internet Explorer";

Json::Value ProgramArray(const ProgramVersions& programs) {
    Json::Value array(Json::arrayValue);
    for (const auto& [name, version] : programs) {
        // GBK, the code page the report's text is read back in, so that
        // names keep their Chinese letters whatever the ANSI code page is.
        Json::Value entry(Json::objectValue);
        entry["Name"] = base::ToGbk(name);
        entry["Version"] = base::ToGbk(version);
        array.append(entry);
    }
    return array;
}

}  // namespace

int DetectSoftwareCategory(const CInstalledProgramList& installedPrograms, ProgramVersions& workingSet,
                           const std::wstring& systemInfoKeysPath, const char* category, Json::Value& target) {
    // Cleared before anything can fail, so a return of 0 leaves the set empty and `target` as it
    // was.
    workingSet.clear();
    tinyxml2::XMLDocument document;
    if (!LoadSystemInfoKeys(systemInfoKeysPath, document)) return 0;
    const tinyxml2::XMLElement* categoryElement = FindCategoryElement(document, "pt_software", category);
    if (categoryElement == nullptr) return 0;

    for (const tinyxml2::XMLElement* item = categoryElement->FirstChildElement(); item != nullptr;
         item = item->NextSiblingElement()) {
        // An empty fragment matches nothing.
        installedPrograms.FindByName(workingSet, base::LowerAsciiLetters(AttributeText(*item, "Regkey")));
    }
    // Internet Explorer's version comes from GetIEVersion, not from the key file's fragments, and
    // an empty version adds no entry.
    if (std::strcmp(category, kBrowserCategory) == 0) {
        std::wstring ieVersion;
        GetIEVersion(ieVersion);
        if (!ieVersion.empty()) workingSet.emplace(kInternetExplorerName, ieVersion);
    }
    // A known category without matches still succeeds, with an empty array; 0 is returned only
    // when the key file or the category is not found.
    target = ProgramArray(workingSet);
    return 1;
}

}  // namespace machine
