// The wizard as a screen reader sees it from another process: the test's
// reader program (accessible_reader.exe) reads the window's accessible tree
// and the test looks at what it read.
#pragma once

#include <windows.h>

#include <json/value.h>

#include <string>

namespace wizard_e2e {

class ScreenReader {
public:
    // The reader's output goes to a file in `scratchDir`.
    explicit ScreenReader(std::wstring scratchDir) : scratchDir_(std::move(scratchDir)) {}

    // The tree as the reader found it now: {"role", "name", "focus",
    // "children": [{"id", "role", "name", "value", "state", "action",
    // "left", "top", "width", "height", "hit", "object"}]}; null when the
    // reader could not read it. With `pressChild`, the reader also does that
    // child's default action.
    Json::Value Read(HWND window, int pressChild = 0) const;

    // The child named `name` in a reading; null when there is none.
    static Json::Value Child(const Json::Value& reading, const std::string& name);
    // The name of the child the reading says has the focus; empty for none.
    static std::string FocusedName(const Json::Value& reading);
    // Reads until `name` is the focused child; false after timeoutMs.
    bool WaitForFocus(HWND window, const std::string& name, DWORD timeoutMs) const;
    // Reads until the child named `name` has a size; the middle of it in
    // the window's client coordinates. False after timeoutMs.
    bool WaitForChildMiddle(HWND window, const std::string& name, POINT& middle, DWORD timeoutMs) const;

private:
    std::wstring scratchDir_;
};

}  // namespace wizard_e2e
