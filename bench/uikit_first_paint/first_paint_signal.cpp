#include "bench/uikit_first_paint/first_paint_signal.h"

#include <windows.h>
#include <shellapi.h>

namespace bench {

void SignalFirstPaint() {
    int count = 0;
    LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (arguments == nullptr) return;
    if (count >= 2) {
        HANDLE event = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, arguments[1]);
        if (event != nullptr) {
            ::SetEvent(event);
            ::CloseHandle(event);
        }
    }
    ::LocalFree(arguments);
}

}  // namespace bench
