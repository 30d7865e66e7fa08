// The values of installedFileList.txt, the INI file the installer leaves in
// the installation directory.
#pragma once

#include <string>
#include <vector>

struct UninstallConfig {
    std::string gameId;       // UTF-8
    std::string gameVersion;  // UTF-8
    std::wstring chsName;
    std::wstring enName;
    std::wstring website;
    std::string surveyUrl;    // UTF-8
    std::string surveyToken;  // UTF-8
    std::vector<std::wstring> skipDirs;   // full paths, A-Z lower-cased
    std::vector<std::wstring> skipFiles;  // full paths, A-Z lower-cased
    std::vector<std::wstring> shortcuts;  // file names as written
};
