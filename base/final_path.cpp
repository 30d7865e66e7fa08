#include "base/final_path.h"

#include <vector>

namespace base {

std::wstring FinalPathOf(HANDLE handle) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) return {};
        if (length < buffer.size()) return std::wstring(buffer.data(), length);
        buffer.resize(length + 1);  // too small: the length asked for includes the terminator
    }
}

bool IsFinalPath(HANDLE handle, const std::wstring& path) {
    const std::wstring actual = FinalPathOf(handle);
    const bool share = path.size() > 2 && path[0] == L'\\' && path[1] == L'\\';
    const std::wstring expected = share ? L"\\\\?\\UNC\\" + path.substr(2) : L"\\\\?\\" + path;
    return !actual.empty() && ::CompareStringOrdinal(actual.c_str(), static_cast<int>(actual.size()), expected.c_str(),
                                                     static_cast<int>(expected.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace base
