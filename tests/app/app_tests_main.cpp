// The app tests start copies of this program in child modes to exercise
// code that acts on the running executable itself.
#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>

#include "app/dll_search.h"
#include "app/self_delete.h"

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && std::wcscmp(argv[1], L"--self-delete-child") == 0) {
        app::LaunchSelfDelete();
        ::Sleep(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));  // a slow end, in ms
        return 0;
    }
    if (argc == 4 && std::wcscmp(argv[1], L"--load-library-child") == 0) {
        if (std::wcscmp(argv[3], L"restricted") == 0) app::RestrictDllSearchToSystem32();
        ::LoadLibraryW(argv[2]);
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
