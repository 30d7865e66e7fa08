/*
 * Turns a window's control tree into a JSON array and, on request, into a file on disk. One walk
 * over the tree builds the list after any pending layout has been carried out; the file writer
 * serialises that same list and adds a final line break. Controls without a name are left out.
 */
#include "uikit/control_report.h"

#include <json/writer.h>

#include "base/text.h"
#include "base/unique_handle.h"
#include "uikit/paint_manager.h"

namespace uikit {

namespace {

Json::Value RectValue(const RECT& rect) {
    Json::Value value(Json::objectValue);
    value["left"] = static_cast<int>(rect.left);
    value["top"] = static_cast<int>(rect.top);
    value["right"] = static_cast<int>(rect.right);
    value["bottom"] = static_cast<int>(rect.bottom);
    return value;
}

}  // namespace

Json::Value DescribeNamedControls(CPaintManagerUI& manager) {
    Json::Value list(Json::arrayValue);
    // Must come before positions are read, or a pending layout would leave outdated rectangles in
    // the list.
    manager.UpdateLayout();
    if (manager.GetRoot() == nullptr) return list;
    manager.GetRoot()->ForEachControl([&](CControlUI& control) {
        // Leaves the lambda only; the walk goes on with the next control.
        if (control.GetName().empty()) return;
        const RECT& pos = control.GetPos();
        Json::Value entry(Json::objectValue);
        entry["name"] = base::ToUtf8(control.GetName());
        entry["class"] = base::ToUtf8(control.GetClass());
        entry["left"] = static_cast<int>(pos.left);
        entry["top"] = static_cast<int>(pos.top);
        entry["right"] = static_cast<int>(pos.right);
        entry["bottom"] = static_cast<int>(pos.bottom);
        entry["device"] = RectValue(pos);
        entry["layout"] = RectValue(control.GetLayoutPos());
        entry["dpi"] = manager.GetDpi();
        entry["visible"] = control.IsShown();
        entry["text"] = base::ToUtf8(control.GetText());
        list.append(entry);
    });
    return list;
}

bool WriteControlReport(CPaintManagerUI& manager, const std::wstring& path) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    builder["emitUTF8"] = true;
    const std::string text = Json::writeString(builder, DescribeNamedControls(manager)) + "\n";
    // CREATE_ALWAYS empties an existing file, so a write that fails afterwards does not leave the
    // earlier report in place.
    base::unique_hfile file(
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    // The byte count is compared as well, so a short write counts as a failure.
    return ::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
}

}  // namespace uikit
