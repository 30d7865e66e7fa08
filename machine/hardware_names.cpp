#include "machine/hardware_names.h"

#include <windows.h>
#include <oleauto.h>

#include "base/com_ptr.h"
#include "base/text.h"

namespace machine {

const char* ProcessorTypeName(long processorType) {
    switch (processorType) {
        case 1: return "Other";
        case 2: return "Unknown";
        case 3: return "Central Processor";
        case 4: return "Math Processor";
        case 5: return "DSP Processor";
        case 6: return "Video Processor";
        default: return "Error";
    }
}

const char* ProcessorArchitectureName(long architecture) {
    switch (architecture) {
        case 0: return "x86";
        case 1: return "MIPS";
        case 2: return "Alpha";
        case 3: return "PowerPC";
        case 6: return "Itanium-based systems";
        case 9: return "x64";
        default: return "Error";
    }
}

bool IsMemoryTypeLeftOut(long memoryType) { return memoryType >= 2 && memoryType <= 19; }

const char* MemoryTypeName(long memoryType) {
    switch (memoryType) {
        case 20: return "DDR";
        case 21: return "DDR-2";
        default: return "DDR-3";
    }
}

std::uint64_t DecimalDigitsValue(std::wstring_view digits) {
    std::uint64_t value = 0;
    for (wchar_t c : digits) value = value * 10 + static_cast<std::uint64_t>(c - L'0');
    return value;
}

std::string WidthHeightText(unsigned width, unsigned height) {
    base::ScopedVariant ratio;
    ratio.get()->vt = VT_R4;
    ratio.get()->fltVal = width != 0 && height != 0 ? static_cast<float>(width) / static_cast<float>(height) : -1.0f;
    if (FAILED(::VariantChangeType(ratio.get(), ratio.get(), 0, VT_BSTR))) return {};
    const BSTR text = ratio->bstrVal;
    return base::ToAnsi(std::wstring_view(text, ::SysStringLen(text)));
}

}  // namespace machine
