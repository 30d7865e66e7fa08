#include "machine/wmi_query.h"

#include <atomic>

#include "base/text.h"
#include "machine/hardware_names.h"
#include "machine/wmi_process_state.h"

namespace machine {

namespace {

// A query whose objects have not all arrived by then is given up: a provider
// that hangs must not hold the event, nor the flows waiting for their turn.
constexpr DWORD kQueryTimeLimitMs = 5000;

std::atomic<WmiQueryStarter> queryStarterForTesting{nullptr};

HRESULT StartQuery(IWbemServices* services, BSTR language, BSTR query, IEnumWbemClassObject** objects) {
    const long flags = WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY;
    if (const WmiQueryStarter starter = queryStarterForTesting.load()) {
        return starter(services, language, query, flags, objects);
    }
    return services->ExecQuery(language, query, flags, nullptr, objects);
}

// Integer variants as a 64-bit signed value; false for every other type.
bool IntegerOf(const VARIANT& value, std::int64_t& number) {
    switch (value.vt) {
        case VT_I1: number = value.cVal; return true;
        case VT_UI1: number = value.bVal; return true;
        case VT_I2: number = value.iVal; return true;
        case VT_UI2: number = value.uiVal; return true;
        case VT_I4: number = value.lVal; return true;
        case VT_UI4: number = value.ulVal; return true;
        case VT_INT: number = value.intVal; return true;
        case VT_UINT: number = value.uintVal; return true;
        case VT_I8: number = value.llVal; return true;
        case VT_UI8: number = static_cast<std::int64_t>(value.ullVal); return true;
        case VT_BOOL: number = value.boolVal ? 1 : 0; return true;
        default: return false;
    }
}

}  // namespace

HRESULT ForEachWmiObject(IWbemServices* services, const wchar_t* query,
                         const std::function<void(IWbemClassObject&)>& visit) {
    base::ScopedBstr language(L"WQL");
    base::ScopedBstr text(query);
    base::ComPtr<IEnumWbemClassObject> objects;
    const HRESULT result = StartQuery(services, language.get(), text.get(), objects.put());
    if (FAILED(result)) return result;
    if (!objects) return S_OK;
    const DWORD start = ::GetTickCount();
    for (;;) {
        const DWORD elapsed = ::GetTickCount() - start;
        if (elapsed >= kQueryTimeLimitMs) return WBEM_E_TIMED_OUT;
        base::ComPtr<IWbemClassObject> object;
        ULONG returned = 0;
        const HRESULT next =
            objects->Next(static_cast<long>(kQueryTimeLimitMs - elapsed), 1, object.put(), &returned);
        if (next == WBEM_S_TIMEDOUT) return WBEM_E_TIMED_OUT;
        if (next != WBEM_S_NO_ERROR || returned == 0 || !object) break;
        visit(*object.get());
    }
    return S_OK;
}

void SetWmiQueryStarterForTesting(WmiQueryStarter starter) { queryStarterForTesting = starter; }

HRESULT CollectWmiEntries(IWbemServices* services, const wchar_t* query, Json::Value& entries,
                          const FillWmiEntry& fill) {
    Json::Value entry(Json::objectValue);
    return ForEachWmiObject(services, query, [&](IWbemClassObject& object) {
        if (fill(object, entry)) entries.append(entry);
    });
}

bool ReadProperty(IWbemClassObject& object, const wchar_t* name, base::ScopedVariant& value) {
    if (object.Get(name, 0, value.put(), nullptr, nullptr) != WBEM_S_NO_ERROR) return false;
    return value->vt != VT_NULL;
}

bool ReadText(IWbemClassObject& object, const wchar_t* name, std::wstring& text) {
    base::ScopedVariant value;
    if (!ReadProperty(object, name, value)) return false;
    if (value->vt != VT_BSTR && FAILED(::VariantChangeType(value.get(), value.get(), 0, VT_BSTR))) return false;
    const BSTR bstr = value->bstrVal;
    text.assign(bstr != nullptr ? bstr : L"", bstr != nullptr ? ::SysStringLen(bstr) : 0);
    return true;
}

bool ReadUInt32(IWbemClassObject& object, const wchar_t* name, std::uint32_t& number) {
    base::ScopedVariant value;
    std::int64_t integer = 0;
    if (!ReadProperty(object, name, value) || !IntegerOf(*value, integer)) return false;
    number = static_cast<std::uint32_t>(integer);
    return true;
}

bool ReadInt32(IWbemClassObject& object, const wchar_t* name, long& number) {
    base::ScopedVariant value;
    std::int64_t integer = 0;
    if (!ReadProperty(object, name, value) || !IntegerOf(*value, integer)) return false;
    number = static_cast<long>(integer);
    return true;
}

bool ReadCount64(IWbemClassObject& object, const wchar_t* name, std::uint64_t& number) {
    base::ScopedVariant value;
    if (!ReadProperty(object, name, value)) return false;
    if (value->vt == VT_BSTR) {
        const BSTR bstr = value->bstrVal;
        number = DecimalDigitsValue(std::wstring_view(bstr != nullptr ? bstr : L"",
                                                      bstr != nullptr ? ::SysStringLen(bstr) : 0));
        return true;
    }
    std::int64_t integer = 0;
    if (!IntegerOf(*value, integer)) return false;
    number = static_cast<std::uint64_t>(integer);
    return true;
}

void SetTextMember(Json::Value& entry, const char* key, IWbemClassObject& object, const wchar_t* property) {
    std::wstring text;
    if (ReadText(object, property, text)) entry[key] = base::ToGbk(text);
}

}  // namespace machine
