// CDialogBuilder: turns an XML layout into a control tree.
//
// A layout's root element is Window; its Font and Default children (and its
// own attributes: size, mininfo, maxinfo, caption, roundcorner) configure
// the paint manager, and its first control element is the tree's root.
// Elements the kit knows become controls (Container, HorizontalLayout,
// VerticalLayout, ChildLayout, Button, Option, Label, Text, RichEdit,
// Progress, Control); any other name is offered to the builder callback,
// and when nobody makes a control of it the element and everything inside
// it are left out. A ChildLayout's "xmlfile" is built as its only child.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "uikit/control.h"

namespace tinyxml2 {
class XMLElement;
}

namespace uikit {

class CPaintManagerUI;

class IDialogBuilderCallback {
public:
    // A control for an element name the kit does not know, or nullptr.
    virtual std::unique_ptr<CControlUI> CreateControl(std::wstring_view className) = 0;

protected:
    ~IDialogBuilderCallback() = default;
};

class CDialogBuilder {
public:
    // Builds a layout file of the skin (see resources.h). nullptr when the
    // file is missing, is no well-formed XML or holds no control; then
    // GetLastError says which.
    std::unique_ptr<CControlUI> Create(std::wstring_view layoutName, IDialogBuilderCallback* callback = nullptr,
                                       CPaintManagerUI* manager = nullptr);
    // The same from layout text in memory (UTF-8).
    std::unique_ptr<CControlUI> CreateFromText(std::string_view xml, IDialogBuilderCallback* callback = nullptr,
                                               CPaintManagerUI* manager = nullptr);

    const std::wstring& GetLastError() const { return lastError_; }

    // Files nested through ChildLayout deeper than this are not loaded (a
    // layout that includes itself would never end).
    static constexpr int kMaxNesting = 8;

private:
    std::unique_ptr<CControlUI> BuildFile(std::wstring_view layoutName, int depth);
    std::unique_ptr<CControlUI> BuildText(std::string_view xml, std::wstring_view origin, int depth);
    void ApplyWindowElement(const tinyxml2::XMLElement& window);
    void ApplyFont(const tinyxml2::XMLElement& font);
    std::unique_ptr<CControlUI> BuildElement(const tinyxml2::XMLElement& element, int depth);

    IDialogBuilderCallback* callback_ = nullptr;
    CPaintManagerUI* manager_ = nullptr;
    std::wstring lastError_;
};

}  // namespace uikit
