/*
 * Parses XML layouts with tinyxml2 and builds the controls recursively, each finished subtree
 * passed up as a unique_ptr. Both public entry points store the callback and the manager, clear
 * the last error and start at depth 0; a file is read from the resources first, text goes straight
 * to the parser. Fonts and defaults are applied before a file's controls are built, because the
 * controls take their default attributes from the manager. A child layout sends the build back to
 * the file step, one level deeper.
 */
#include "uikit/dialog_builder.h"

#include <tinyxml2.h>

#include <cstring>

#include "base/text.h"
#include "uikit/attribute_values.h"
#include "uikit/button.h"
#include "uikit/container.h"
#include "uikit/label.h"
#include "uikit/paint_manager.h"
#include "uikit/progress.h"
#include "uikit/resources.h"
#include "uikit/rich_edit.h"

namespace uikit {

namespace {

// tinyxml2 gives nullptr for an attribute that is absent; here it becomes an empty string, so
// callers need no check of their own.
std::wstring Wide(const char* utf8) { return utf8 != nullptr ? base::FromUtf8(utf8) : std::wstring(); }

// The match is exact and case-sensitive. These names win over the callback, which is asked only
// when this gives nullptr.
std::unique_ptr<CControlUI> CreateKnownControl(std::string_view name) {
    if (name == "Control") return std::make_unique<CControlUI>();
    if (name == "Container") return std::make_unique<CContainerUI>();
    if (name == "HorizontalLayout") return std::make_unique<CHorizontalLayoutUI>();
    if (name == "VerticalLayout") return std::make_unique<CVerticalLayoutUI>();
    if (name == "ChildLayout") return std::make_unique<CChildLayoutUI>();
    if (name == "Button") return std::make_unique<CButtonUI>();
    if (name == "Option") return std::make_unique<COptionUI>();
    if (name == "Label") return std::make_unique<CLabelUI>();
    if (name == "Text") return std::make_unique<CTextUI>();
    if (name == "RichEdit") return std::make_unique<CRichEditUI>();
    if (name == "Progress") return std::make_unique<CProgressUI>();
    return nullptr;
}

// Children of Window that are not built as controls. Without this test they would be offered to
// the callback as unknown names.
bool IsSettingElement(std::string_view name) { return name == "Font" || name == "Default" || name == "Image"; }

}  // namespace

// The callback and the manager are kept as plain pointers and not owned, so both must outlive the
// build.
std::unique_ptr<CControlUI> CDialogBuilder::Create(std::wstring_view layoutName, IDialogBuilderCallback* callback,
                                                   CPaintManagerUI* manager) {
    callback_ = callback;
    manager_ = manager;
    lastError_.clear();
    return BuildFile(layoutName, 0);
}

std::unique_ptr<CControlUI> CDialogBuilder::CreateFromText(std::string_view xml, IDialogBuilderCallback* callback,
                                                           CPaintManagerUI* manager) {
    callback_ = callback;
    manager_ = manager;
    lastError_.clear();
    // "(text)" stands where error messages would otherwise name the file.
    return BuildText(xml, L"(text)", 0);
}

std::unique_ptr<CControlUI> CDialogBuilder::BuildFile(std::wstring_view layoutName, int depth) {
    // Depth counts files, not elements: with a limit of 8, depths 0 to 8 are loaded and a file at
    // depth 9 is refused.
    if (depth > kMaxNesting) {
        lastError_ = L"layouts nested too deeply at " + std::wstring(layoutName);
        return nullptr;
    }
    std::optional<std::string> xml = ReadResourceFile(layoutName);
    if (!xml) {
        lastError_ = L"layout not found: " + std::wstring(layoutName);
        return nullptr;
    }
    return BuildText(*xml, layoutName, depth);
}

std::unique_ptr<CControlUI> CDialogBuilder::BuildText(std::string_view xml, std::wstring_view origin, int depth) {
    tinyxml2::XMLDocument document;
    // A document of nothing but comments can parse without an error and still have no root
    // element, so both are tested.
    if (document.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS || document.RootElement() == nullptr) {
        lastError_ = L"malformed layout " + std::wstring(origin) + L": " + Wide(document.ErrorStr());
        return nullptr;
    }
    const tinyxml2::XMLElement* root = document.RootElement();
    if (std::strcmp(root->Name(), "Window") != 0) {
        // A file of one bare control element is a layout too.
        auto control = BuildElement(*root, depth);
        if (!control) lastError_ = L"no control in " + std::wstring(origin);
        return control;
    }
    // Only the outermost layout sets the window's own attributes; those of a nested file's Window
    // are ignored, while its fonts and defaults still reach the manager.
    if (depth == 0 && manager_ != nullptr) ApplyWindowElement(*root);
    // A pass of its own for the settings, so a Default written after the control element still
    // applies to it.
    for (const auto* child = root->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
        const std::string_view name = child->Name();
        if (name == "Font") {
            ApplyFont(*child);
        } else if (name == "Default") {
            if (manager_ != nullptr) {
                manager_->SetDefaultAttributeList(Wide(child->Attribute("name")), Wide(child->Attribute("value")));
            }
        }
    }
    // The first element that yields a control becomes the root and ends the search; an element
    // that yields none is passed over.
    for (const auto* child = root->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
        if (IsSettingElement(child->Name())) continue;
        if (auto control = BuildElement(*child, depth)) return control;
    }
    lastError_ = L"no control in " + std::wstring(origin);
    return nullptr;
}

// Uses the manager unchecked: the caller has made sure there is one. Attributes not listed here
// are ignored.
void CDialogBuilder::ApplyWindowElement(const tinyxml2::XMLElement& window) {
    for (const auto* attribute = window.FirstAttribute(); attribute != nullptr; attribute = attribute->Next()) {
        const std::string_view name = attribute->Name();
        const std::wstring value = Wide(attribute->Value());
        if (name == "size") {
            manager_->SetInitSize(ParseSize(value));
        } else if (name == "mininfo") {
            manager_->SetMinInfo(ParseSize(value));
        } else if (name == "maxinfo") {
            manager_->SetMaxInfo(ParseSize(value));
        } else if (name == "caption") {
            manager_->SetCaptionRect(ParseRect(value));
        } else if (name == "roundcorner") {
            manager_->SetRoundCorner(ParseSize(value));
        } else if (name == "focuscolor") {
            manager_->Focus().SetMarkColor(ParseColor(value));
        }
    }
}

void CDialogBuilder::ApplyFont(const tinyxml2::XMLElement& font) {
    // A layout built only to collect its image names has no manager, and so nowhere to keep fonts.
    if (manager_ == nullptr) return;
    auto flag = [&](const char* name) { return ParseBool(Wide(font.Attribute(name))); };
    manager_->AddFont(Wide(font.Attribute("name")), ParseInt(Wide(font.Attribute("size")), 12), flag("bold"),
                      flag("underline"), flag("italic"), flag("default"));
}

// Creates the control, applies the defaults, then its own attributes, then adds the children. A
// null result drops the element together with everything inside it.
std::unique_ptr<CControlUI> CDialogBuilder::BuildElement(const tinyxml2::XMLElement& element, int depth) {
    const std::string_view elementName = element.Name();
    std::unique_ptr<CControlUI> control = CreateKnownControl(elementName);
    if (!control && callback_ != nullptr) control = callback_->CreateControl(Wide(element.Name()));
    if (!control) return nullptr;

    if (manager_ != nullptr) {
        // Looked up by element name, so controls made by the callback get defaults too.
        const std::wstring defaults = manager_->GetDefaultAttributeList(Wide(element.Name()));
        if (!defaults.empty()) control->ApplyAttributeList(defaults);
    }
    // Runs after the defaults, so where both give an attribute the element's own value is applied
    // last.
    for (const auto* attribute = element.FirstAttribute(); attribute != nullptr; attribute = attribute->Next()) {
        control->SetAttribute(Wide(attribute->Name()), Wide(attribute->Value()));
    }

    // Elements inside a control that is no container are not built.
    auto* container = dynamic_cast<CContainerUI*>(control.get());
    if (container == nullptr) return control;
    // The file name comes from an attribute, so this has to follow the attribute loop.
    if (auto* childLayout = dynamic_cast<CChildLayoutUI*>(container)) {
        // A file that cannot be built leaves the child layout empty.
        if (!childLayout->GetChildLayoutFile().empty()) {
            // A failure in here leaves its text in lastError_ even when the outer layout is built,
            // so that text tells the outcome only if the outer result is nullptr.
            container->Add(BuildFile(childLayout->GetChildLayoutFile(), depth + 1));
        }
    }
    for (const auto* child = element.FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
        // Same file, so the depth stays as it is.
        container->Add(BuildElement(*child, depth));
    }
    return control;
}

}  // namespace uikit
