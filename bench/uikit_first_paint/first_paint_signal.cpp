#include "bench/uikit_first_paint/first_paint_signal.h"

#include <windows.h>
#include <shellapi.h>

#include "base/unique_handle.h"

namespace bench {

void SignalFirstPaint() {
    int count = 0;
    const base::unique_hlocal arguments(::CommandLineToArgvW(::GetCommandLineW(), &count));
    if (!arguments || count < 2) return;
    const wchar_t* eventName = static_cast<LPWSTR*>(arguments.get())[1];
    const base::unique_handle event(::OpenEventW(EVENT_MODIFY_STATE, FALSE, eventName));
    if (event) ::SetEvent(event.get());
}

}  // namespace bench
