/*
 * Starts a helper program for each reading, takes its JSON from a file and looks things up in it.
 * Both waits call Read again on every poll and hand the fresh reading to the static lookups. A
 * failed reading is a null value, which the lookups treat as having no children, so a wait just
 * polls again. Readings share one output file per scratch folder and must not overlap.
 */
#include "tests/wizard/screen_reader.h"

#include <oleacc.h>

#include "tests/support/test_files.h"
#include "tests/support/test_json.h"
#include "tests/support/test_process.h"
#include "tests/support/test_wait.h"

namespace wizard_e2e {

Json::Value ScreenReader::Read(HWND window, int pressChild) const {
    const std::wstring self = testing_support::SelfPath();
    const std::wstring reader = self.substr(0, self.rfind(L'\\') + 1) + L"accessible_reader.exe";
    // The last reading is deleted first, so a helper that writes nothing cannot pass off old data
    // as new.
    const std::wstring output = scratchDir_ + L"\\reading.json";
    ::DeleteFileW(output.c_str());
    std::wstring arguments =
        std::to_wstring(reinterpret_cast<INT_PTR>(window)) + L" \"" + output + L"\"";
    if (pressChild > 0) arguments += L" press " + std::to_wstring(pressChild);
    const testing_support::StartedProcess started = testing_support::StartProcess(reader, arguments);
    if (!started.process || testing_support::WaitForExit(started, 60000) != 0) return Json::Value();
    std::string bytes;
    if (!testing_support::ReadBytes(output, bytes)) return Json::Value();
    Json::Value reading;
    if (!testing_support::ParseJson(bytes, reading)) return Json::Value();
    return reading;
}

Json::Value ScreenReader::Child(const Json::Value& reading, const std::string& name) {
    for (const Json::Value& child : reading["children"]) {
        if (child["name"].asString() == name) return child;
    }
    return Json::Value();
}

std::string ScreenReader::FocusedName(const Json::Value& reading) {
    const Json::Value& focus = reading["focus"];
    // An integer focus is matched against child ids; the string "object" means looking for the
    // focused state bit instead.
    for (const Json::Value& child : reading["children"]) {
        // A child with an object of its own (the edit) says itself that it has the focus.
        const bool focused = focus.isInt() ? child["id"] == focus
                                           : focus == "object" && child["object"].asBool() &&
                                                 (child["state"].asInt() & STATE_SYSTEM_FOCUSED) != 0;
        if (focused) return child["name"].asString();
    }
    return {};
}

bool ScreenReader::WaitForFocus(HWND window, const std::string& name, DWORD timeoutMs) const {
    // An empty name would also match a failed reading, since both give an empty string.
    return testing_support::WaitUntil([&] { return FocusedName(Read(window)) == name; }, timeoutMs, 0);
}

bool ScreenReader::WaitForChildMiddle(HWND window, const std::string& name, POINT& middle, DWORD timeoutMs) const {
    Json::Value child;
    const bool found = testing_support::WaitUntil(
        [&] {
            child = Child(Read(window), name);
            return child.isObject() && child["width"].asInt() > 0;
        },
        timeoutMs, 200);
    if (!found) return false;
    // The sums are in screen coordinates until ScreenToClient converts them; left 100 and width 51
    // give x 125.
    middle = {child["left"].asInt() + child["width"].asInt() / 2, child["top"].asInt() + child["height"].asInt() / 2};
    return ::ScreenToClient(window, &middle) != FALSE;
}

}  // namespace wizard_e2e
