#include "crash/dump_folder.h"

#include <windows.h>
#include <shlobj.h>

#include "base/file_io.h"
#include "base/final_path.h"

namespace crash {

std::wstring CrashDumpFolder() {
    const std::wstring local = base::SpecialFolderPath(CSIDL_LOCAL_APPDATA, true);
    return local.empty() ? std::wstring() : local + L"\\uninst-crash-dumps";
}

base::unique_hfile OpenCrashDumpFolder(const std::wstring& path) {
    if (path.empty()) return {};
    // A link planted at the name makes the creation fail; it is then
    // recognised below as what it is.
    ::CreateDirectoryW(path.c_str(), nullptr);
    // Without delete sharing nobody can rename or remove the folder, nor
    // put something else at its name, while this handle is open.
    base::unique_hfile folder(::CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!folder) return {};
    FILE_ATTRIBUTE_TAG_INFO tag = {};
    if (!::GetFileInformationByHandleEx(folder.get(), FileAttributeTagInfo, &tag, sizeof(tag))) return {};
    const bool isFolder = (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const bool isLink = (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (!isFolder || isLink || !base::IsFinalPath(folder.get(), path)) return {};
    return folder;
}

}  // namespace crash
