// set_server_list: points the built-in Serverlist.ini of an uninst.exe copy
// at a statistics server on this machine's loopback address.
//
//   set_server_list.exe <uninst.exe copy> <port>
#include <cstdio>
#include <cwchar>
#include <string>

#include "tests/wizard/server_list_resource.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fwprintf(stderr, L"usage: set_server_list <uninst.exe copy> <port>\n");
        return 2;
    }
    const long port = std::wcstol(argv[2], nullptr, 10);
    if (port <= 0 || port > 65535) {
        std::fwprintf(stderr, L"bad port %ls\n", argv[2]);
        return 2;
    }
    const std::string builtIn = wizard_e2e::ReadServerList(argv[1]);
    if (builtIn.empty()) {
        std::fwprintf(stderr, L"no Serverlist.ini resource in %ls\n", argv[1]);
        return 1;
    }
    const std::string pointed = wizard_e2e::PointServerListAt(builtIn, static_cast<unsigned short>(port));
    if (!wizard_e2e::ReplaceServerList(argv[1], pointed)) {
        std::fwprintf(stderr, L"cannot replace the resource of %ls\n", argv[1]);
        return 1;
    }
    return 0;
}
