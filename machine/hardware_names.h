// Pure conversions used by the WMI hardware readers: the name tables of
// processor type, processor architecture and memory type, the digit-by-digit
// reading of WMI's decimal 64-bit texts, and the screen-ratio text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace machine {

// Win32_Processor.ProcessorType: 1 "Other" ... 6 "Video Processor", else "Error".
const char* ProcessorTypeName(long processorType);
// Win32_Processor.Architecture: 0 "x86", 1 "MIPS", 2 "Alpha", 3 "PowerPC",
// 6 "Itanium-based systems", 9 "x64", else "Error".
const char* ProcessorArchitectureName(long architecture);

// Modules whose Win32_PhysicalMemory.MemoryType lies in 2..19 (the older
// technologies: DRAM, SDRAM, RAM, ...) are left out of the memory list.
bool IsMemoryTypeLeftOut(long memoryType);
// The name of a reported module's type: 20 "DDR", 21 "DDR-2", every other "DDR-3".
const char* MemoryTypeName(long memoryType);

// value * 10 + digit for every character from the left, as WMI hands out
// 64-bit counts as decimal text; no check for non-digits or overflow.
std::uint64_t DecimalDigitsValue(std::wstring_view digits);

// The width / height ratio as a single-precision number converted to text by
// the system's variant conversion ("1.777778" for 1920 x 1080); "-1" when
// either value is 0.
std::string WidthHeightText(unsigned width, unsigned height);

}  // namespace machine
