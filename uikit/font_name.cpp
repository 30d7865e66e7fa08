/*
 * Finds the family name in a font file by going from the table directory to the name table and
 * through its records. Reads pass through a reader that checks bounds and gives 0 outside the
 * data, so damaged offsets do not lead past the end.
 */
#include "uikit/font_name.h"

#include <cstdint>

namespace uikit {

namespace {

class BigEndianReader {
public:
    BigEndianReader(const unsigned char* data, size_t size) : data_(data), size_(size) {}
    // Written as a subtraction because offset + count could wrap around. With size 10, offset 8
    // and count 4, only 2 bytes remain and the answer is false.
    bool Has(size_t offset, size_t count) const { return offset <= size_ && count <= size_ - offset; }
    uint16_t U16(size_t offset) const {
        return Has(offset, 2) ? static_cast<uint16_t>(data_[offset] << 8 | data_[offset + 1]) : 0;
    }
    uint32_t U32(size_t offset) const {
        return Has(offset, 4) ? (uint32_t(U16(offset)) << 16) | U16(offset + 2) : 0;
    }

private:
    const unsigned char* data_;
    size_t size_;
};

// Puts the first letter in the highest byte, as U32 reads it: "name" is 0x6E616D65.
constexpr uint32_t Tag(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 | uint8_t(d);
}

}  // namespace

std::wstring FontFamilyName(const void* data, size_t size) {
    if (data == nullptr) return {};
    const BigEndianReader font(static_cast<const unsigned char*>(data), size);
    size_t offsetTable = 0;
    // A collection keeps the offset of its first font at byte 12. Table offsets count from the
    // start of the file, so offsetTable is not added to them below.
    if (font.U32(0) == Tag('t', 't', 'c', 'f')) offsetTable = font.U32(12);

    const uint16_t tableCount = font.U16(offsetTable + 4);
    size_t nameTable = 0;
    for (uint16_t i = 0; i < tableCount; ++i) {
        const size_t record = offsetTable + 12 + size_t(i) * 16;
        if (!font.Has(record, 16)) return {};
        if (font.U32(record) == Tag('n', 'a', 'm', 'e')) nameTable = font.U32(record + 8);
    }
    // Zero serves as "not found", since the file's own header lies there.
    if (nameTable == 0 || !font.Has(nameTable, 6)) return {};

    const uint16_t count = font.U16(nameTable + 2);
    const size_t strings = nameTable + font.U16(nameTable + 4);
    std::wstring best;
    for (uint16_t i = 0; i < count; ++i) {
        const size_t record = nameTable + 6 + size_t(i) * 12;
        // A cut-off list ends the search but keeps a name already found.
        if (!font.Has(record, 12)) break;
        const uint16_t platform = font.U16(record);
        const uint16_t encoding = font.U16(record + 2);
        const uint16_t language = font.U16(record + 4);
        const uint16_t nameId = font.U16(record + 6);
        const uint16_t length = font.U16(record + 8);
        const size_t offset = strings + font.U16(record + 10);
        // Windows platform, Unicode BMP, the family name.
        if (platform != 3 || encoding != 1 || nameId != 1 || !font.Has(offset, length)) continue;
        std::wstring name;
        // The length is in bytes; an odd last byte is ignored, so 7 bytes give 3 characters.
        for (size_t k = 0; k + 1 < length; k += 2) name += static_cast<wchar_t>(font.U16(offset + k));
        // US English ends the search at once; otherwise the first non-empty name in another
        // language is returned.
        if (language == 0x0409) return name;
        if (best.empty()) best = name;
    }
    return best;
}

}  // namespace uikit
