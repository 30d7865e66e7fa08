#include "bench/uikit_first_paint/first_paint_signal.h"

#include <cstring>

#include "base/unique_handle.h"

namespace bench {

namespace {

// Steps of this process, on its UI thread only.
StartSteps gSteps = {};

// The first argument: the event's name. Parsed here rather than with
// CommandLineToArgvW, whose shell32 the floor program would otherwise load.
std::wstring EventName() {
    const wchar_t* p = ::GetCommandLineW();
    if (*p == L'"') {
        ++p;
        while (*p != L'\0' && *p != L'"') ++p;
        if (*p == L'"') ++p;
    } else {
        while (*p != L'\0' && *p != L' ' && *p != L'\t') ++p;
    }
    while (*p == L' ' || *p == L'\t') ++p;
    const wchar_t* end = p;
    while (*end != L'\0' && *end != L' ' && *end != L'\t') ++end;
    return std::wstring(p, end);
}

void HandOverSteps(const std::wstring& eventName) {
    const base::unique_handle mapping(::OpenFileMappingW(FILE_MAP_WRITE, FALSE, StartStepsName(eventName).c_str()));
    if (!mapping) return;
    const base::unique_mapped_view view(::MapViewOfFile(mapping.get(), FILE_MAP_WRITE, 0, 0, sizeof(StartSteps)));
    if (view) std::memcpy(view.get(), &gSteps, sizeof(StartSteps));
}

}  // namespace

std::wstring StartStepsName(const std::wstring& eventName) { return eventName + L"-steps"; }

void MarkStep(const char* name) {
    if (gSteps.count >= StartSteps::kMaxSteps) return;
    StartSteps::Step& step = gSteps.steps[gSteps.count++];
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    step.counter = now.QuadPart;
    std::strncpy(step.name, name, sizeof(step.name) - 1);
}

void SignalFirstPaint() {
    const std::wstring eventName = EventName();
    if (eventName.empty()) return;
    HandOverSteps(eventName);
    const base::unique_handle event(::OpenEventW(EVENT_MODIFY_STATE, FALSE, eventName.c_str()));
    if (event) ::SetEvent(event.get());
}

}  // namespace bench
