// Read-only access to a zip archive held in memory (stored or deflated
// entries, no encryption). Entry names are matched with "\" and "/" as the
// same separator and ASCII letters in either case.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/unique_handle.h"

namespace uikit {

class ZipArchive {
public:
    ZipArchive();
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Opens the block (not copied; it must outlive the archive). False when it
    // is no readable zip archive; the archive is then empty.
    bool Open(const void* data, size_t size);
    bool IsOpen() const { return static_cast<bool>(zip_); }

    // The whole uncompressed entry, or nothing when the entry is missing or
    // cannot be inflated (a damaged entry never yields partial bytes).
    std::optional<std::string> Read(std::wstring_view name) const;
    bool Contains(std::wstring_view name) const;

    // "image\A.png" and "./image/a.png" both become "image/a.png".
    static std::string NormalizeName(std::wstring_view name);

    struct MemoryStream;

private:
    // unzOpen2's archive (an unzFile), closed with unzClose.
    struct ZipFileTraits {
        static void* invalid() { return nullptr; }
        static void close(void* zip);
    };
    void Close();

    struct EntryPosition {
        unsigned long directoryOffset = 0;
        unsigned long fileNumber = 0;
    };
    std::unique_ptr<MemoryStream> stream_;
    base::UniqueHandle<void*, ZipFileTraits> zip_;
    std::map<std::string, EntryPosition> entries_;
};

}  // namespace uikit
