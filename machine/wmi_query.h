// The query steps every hardware reader shares: one WQL query, a walk over
// its objects, and typed reads of their properties. A property that cannot
// be read or is null gives false, and the reader keeps whatever the previous
// instance left under that key.
#pragma once

#include <windows.h>
#include <wbemidl.h>

#include <cstdint>
#include <functional>
#include <string>

#include <json/value.h>

#include "base/com_ptr.h"

namespace machine {

// Runs `query` on `services` (forward-only, return-immediately) and hands
// every object to `visit`. Returns S_OK, the failing result of ExecQuery, or
// WBEM_E_TIMED_OUT when the objects have not all arrived within 5 s (those
// visited by then stay visited).
HRESULT ForEachWmiObject(IWbemServices* services, const wchar_t* query,
                         const std::function<void(IWbemClassObject&)>& visit);

// Fills one entry object for all objects of `query` in turn and appends a
// copy to `entries` after each object for which `fill` returns true. A
// property that cannot be read for an object therefore keeps the value the
// object before left under its key. Returns what ForEachWmiObject returns.
using FillWmiEntry = std::function<bool(IWbemClassObject& object, Json::Value& entry)>;
HRESULT CollectWmiEntries(IWbemServices* services, const wchar_t* query, Json::Value& entries,
                          const FillWmiEntry& fill);

// The property when Get succeeds and the value is not VT_NULL.
bool ReadProperty(IWbemClassObject& object, const wchar_t* name, base::ScopedVariant& value);

// Typed reads. Text is UTF-16 here; numbers accept any integer variant (an
// unsigned 32-bit WMI value arrives as VT_I4) and 64-bit counts their
// decimal text.
bool ReadText(IWbemClassObject& object, const wchar_t* name, std::wstring& text);
bool ReadUInt32(IWbemClassObject& object, const wchar_t* name, std::uint32_t& number);
bool ReadInt32(IWbemClassObject& object, const wchar_t* name, long& number);
bool ReadCount64(IWbemClassObject& object, const wchar_t* name, std::uint64_t& number);

// entry[key] = the text property in GBK (the record is read back as GBK,
// whatever the ANSI code page), when it can be read.
void SetTextMember(Json::Value& entry, const char* key, IWbemClassObject& object, const wchar_t* property);

}  // namespace machine
