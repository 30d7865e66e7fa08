// A list of a window's named controls with their rectangles (client
// coordinates) and whether they are shown: what a skin designer or a test
// needs to find a control on a screenshot.
#pragma once

#include <json/value.h>

#include <string>

namespace uikit {

class CPaintManagerUI;

// [{"name", "class", "left", "top", "right", "bottom", "visible", "text",
//   "device": {...}, "layout": {...}, "dpi"}, ...] in tree order; the flat
// rectangle and "device" are client pixels at the window's dpi, "layout"
// the same place in layout units (pixels at 96 dpi). Laid out as the window
// would paint it now. Controls on a hidden page keep the rectangle of their
// last layout and read "visible": false.
Json::Value DescribeNamedControls(CPaintManagerUI& manager);

// Writes the list as UTF-8 JSON; false when the file cannot be written.
bool WriteControlReport(CPaintManagerUI& manager, const std::wstring& path);

}  // namespace uikit
