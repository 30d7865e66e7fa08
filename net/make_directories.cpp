#include "net/make_directories.h"

#include <windows.h>
#include <io.h>

#include <string>

namespace net {
namespace {

bool Exists(const std::string& path) { return ::_access(path.c_str(), 0) == 0; }
bool Exists(const std::wstring& path) { return ::_waccess(path.c_str(), 0) == 0; }
bool CreateFolder(const std::string& path) { return ::CreateDirectoryA(path.c_str(), nullptr) != FALSE; }
bool CreateFolder(const std::wstring& path) { return ::CreateDirectoryW(path.c_str(), nullptr) != FALSE; }

template <typename Char>
int MakeParents(const Char* path) {
    if (path == nullptr) return 0;
    const std::basic_string<Char> whole(path);
    for (std::size_t at = whole.find(Char('\\')); at != std::basic_string<Char>::npos;
         at = whole.find(Char('\\'), at + 1)) {
        const std::basic_string<Char> prefix = whole.substr(0, at);
        if (!Exists(prefix) && !CreateFolder(prefix)) return 0;
    }
    return 1;
}

}  // namespace

int MakeParentDirectories(const char* path) { return MakeParents(path); }
int MakeParentDirectories(const wchar_t* path) { return MakeParents(path); }

}  // namespace net
