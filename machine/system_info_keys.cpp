#include "machine/system_info_keys.h"

#include <cstdio>

#include "base/text.h"
#include "base/unique_handle.h"

namespace machine {

bool LoadSystemInfoKeys(const std::wstring& path, tinyxml2::XMLDocument& document) {
    // Opened here rather than by the parser, which takes narrow names only.
    const base::unique_file file(::_wfopen(path.c_str(), L"rb"));
    if (!file) return false;
    return document.LoadFile(file.get()) == tinyxml2::XML_SUCCESS;
}

const tinyxml2::XMLElement* FindCategoryElement(const tinyxml2::XMLDocument& document, const char* group,
                                                const char* category) {
    const tinyxml2::XMLElement* root = document.FirstChildElement();
    if (root == nullptr) return nullptr;
    const tinyxml2::XMLElement* groupElement = root->FirstChildElement(group);
    if (groupElement == nullptr) return nullptr;
    return groupElement->FirstChildElement(category);
}

std::wstring AttributeText(const tinyxml2::XMLElement& element, const char* name) {
    const char* value = element.Attribute(name);
    return value != nullptr ? base::FromUtf8(value) : std::wstring();
}

bool IsHardwareCategoryEnabled(const tinyxml2::XMLDocument& document, const char* category) {
    const tinyxml2::XMLElement* element = FindCategoryElement(document, "pt_hardware", category);
    return element != nullptr && AttributeText(*element, "SubmitType") == L"Yes";
}

bool IsHardwareCategoryEnabled(const std::wstring& path, const char* category) {
    tinyxml2::XMLDocument document;
    return LoadSystemInfoKeys(path, document) && IsHardwareCategoryEnabled(document, category);
}

}  // namespace machine
