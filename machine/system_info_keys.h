// SystemInfoKeys.xml, the file that says which hardware categories the
// device report carries and which programs it looks for: the document is
// read whole from a UTF-16 path, and a category element is found below the
// root (whatever the root's name) and one of its groups ("pt_hardware",
// "pt_software"). Texts come out as UTF-16.
#pragma once

#include <string>

#include <tinyxml2.h>

namespace machine {

// Loads and parses the file; false when it cannot be opened or is not
// well-formed XML.
bool LoadSystemInfoKeys(const std::wstring& path, tinyxml2::XMLDocument& document);

// The first element `category` of the first element `group` of the
// document's first element; null when any of them is missing.
const tinyxml2::XMLElement* FindCategoryElement(const tinyxml2::XMLDocument& document, const char* group,
                                                const char* category);

// The attribute's UTF-8 value as UTF-16; empty when the attribute is missing.
std::wstring AttributeText(const tinyxml2::XMLElement& element, const char* name);

// Whether the device report carries a hardware category: its element below
// "pt_hardware" has "SubmitType" exactly "Yes" (letter case included). False
// when the file cannot be read or parsed or the element is missing. The path
// form reads the file anew on every call; a caller asking about several
// categories loads the file once and asks the document.
bool IsHardwareCategoryEnabled(const tinyxml2::XMLDocument& document, const char* category);
bool IsHardwareCategoryEnabled(const std::wstring& path, const char* category);

}  // namespace machine
