// The app tests start copies of this program in child modes to exercise
// code that acts on the running executable itself.
#include <gtest/gtest.h>

#include <cwchar>

#include "app/self_delete.h"

int wmain(int argc, wchar_t** argv) {
    if (argc == 2 && std::wcscmp(argv[1], L"--self-delete-child") == 0) {
        app::LaunchSelfDelete();
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
