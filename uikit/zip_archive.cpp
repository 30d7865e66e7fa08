/*
 * Serves a zip archive from a caller's memory block by giving minizip a set of I/O callbacks in
 * place of real file access. Open points the shared stream at the block, opens the archive through
 * the callbacks and indexes the central directory by normalised name. Read looks a name up in that
 * index, jumps to the stored position and inflates the entry in full. Read is const yet moves the
 * one minizip handle and stream, so calls on the same archive must not overlap.
 */
#include "uikit/zip_archive.h"

#include <unzip.h>

#include <cstring>

#include "base/text.h"

namespace uikit {

// minizip reads through these callbacks; the "file" is the memory block.
struct ZipArchive::MemoryStream {
    const unsigned char* data = nullptr;
    unsigned long size = 0;
    unsigned long position = 0;
    // Set by a short read and kept until OpenMemory runs again.
    bool failed = false;
};

namespace {

using MemoryStream = ZipArchive::MemoryStream;

voidpf ZCALLBACK OpenMemory(voidpf opaque, const char*, int mode) {
    // Only reading is supported; a null result makes the open fail.
    if ((mode & ZLIB_FILEFUNC_MODE_WRITE) != 0) return nullptr;
    auto* stream = static_cast<MemoryStream*>(opaque);
    stream->position = 0;
    stream->failed = false;
    return stream;
}

uLong ZCALLBACK ReadMemory(voidpf, voidpf file, void* buffer, uLong size) {
    auto* stream = static_cast<MemoryStream*>(file);
    // Cannot wrap: reads and seeks both keep position at or below size. With size 100 and position
    // 90, a request for 20 copies 10, sets failed and leaves position at 100.
    const uLong available = stream->size - stream->position;
    const uLong count = size < available ? size : available;
    if (count < size) stream->failed = true;
    std::memcpy(buffer, stream->data + stream->position, count);
    stream->position += count;
    return count;
}

uLong ZCALLBACK WriteMemory(voidpf, voidpf, const void*, uLong) { return 0; }

long ZCALLBACK TellMemory(voidpf, voidpf file) { return static_cast<long>(static_cast<MemoryStream*>(file)->position); }

long ZCALLBACK SeekMemory(voidpf, voidpf file, uLong offset, int origin) {
    auto* stream = static_cast<MemoryStream*>(file);
    unsigned long long base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = stream->position; break;
    case ZLIB_FILEFUNC_SEEK_END: base = stream->size; break;
    default: return -1;
    }
    // The sum is 64 bits wide because unsigned long has 32 on Windows: base 100 plus offset
    // 0xFFFFFFFF would wrap to 99 and pass the check. A target equal to size is accepted, as
    // seeking to the end needs it.
    const unsigned long long target = base + offset;
    if (target > stream->size) return -1;
    stream->position = static_cast<unsigned long>(target);
    return 0;
}

int ZCALLBACK CloseMemory(voidpf, voidpf) { return 0; }

int ZCALLBACK ErrorMemory(voidpf, voidpf file) { return static_cast<MemoryStream*>(file)->failed ? 1 : 0; }

// The archive's current entry, opened by unzOpenCurrentFile. Dropping the owner
// closes it; unzCloseCurrentFile(owner.release()) closes it and reports the CRC
// check, which means something only once the whole entry has been read.
struct CurrentEntryTraits {
    static unzFile invalid() { return nullptr; }
    static void close(unzFile zip) { unzCloseCurrentFile(zip); }
};
using unique_current_entry = base::UniqueHandle<unzFile, CurrentEntryTraits>;

// Entries larger than this are treated as damaged: no skin image comes near it,
// and a forged size must not make us allocate gigabytes.
constexpr unsigned long kMaxEntrySize = 64ul * 1024 * 1024;

}  // namespace

void ZipArchive::ZipFileTraits::close(void* zip) { unzClose(static_cast<unzFile>(zip)); }

ZipArchive::ZipArchive() : stream_(std::make_unique<MemoryStream>()) {}

// Defined here, where MemoryStream is complete, as the unique_ptr needs for its deletion.
ZipArchive::~ZipArchive() { Close(); }

void ZipArchive::Close() {
    // The stream object itself stays allocated, so a later Open can fill it again.
    zip_.reset();
    entries_.clear();
}

std::string ZipArchive::NormalizeName(std::wstring_view name) {
    std::string text = base::LowerAsciiLetters(base::ToUtf8(name));
    for (char& c : text) {
        // Must come before the prefix is stripped, so that ".\" is recognised too: ".\Image\A.PNG"
        // turns into "./image/a.png", then "image/a.png".
        if (c == '\\') c = '/';
    }
    while (text.compare(0, 2, "./") == 0) text.erase(0, 2);
    while (!text.empty() && text.front() == '/') text.erase(0, 1);
    return text;
}

bool ZipArchive::Open(const void* data, size_t size) {
    Close();
    // Positions must fit the long that TellMemory returns, 32 bits on Windows. The check follows
    // Close, so a refused block also leaves the archive empty.
    if (data == nullptr || size == 0 || size > 0x7FFFFFFFu) return false;
    stream_->data = static_cast<const unsigned char*>(data);
    stream_->size = static_cast<unsigned long>(size);
    stream_->position = 0;

    zlib_filefunc_def functions = {};
    functions.zopen_file = &OpenMemory;
    functions.zread_file = &ReadMemory;
    functions.zwrite_file = &WriteMemory;
    functions.ztell_file = &TellMemory;
    functions.zseek_file = &SeekMemory;
    functions.zclose_file = &CloseMemory;
    functions.zerror_file = &ErrorMemory;
    functions.opaque = stream_.get();
    zip_.reset(unzOpen2("memory", &functions));
    if (!zip_) return false;
    unzFile zip = static_cast<unzFile>(zip_.get());

    // One pass over the central directory: later look-ups go straight to the entry.
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        // Zero-filled and passed as one character shorter, so even a name that fills it stays
        // terminated. Of entries whose names normalise alike, the last one replaces the others in
        // the index.
        char rawName[512] = {};
        unz_file_info info = {};
        if (unzGetCurrentFileInfo(zip, &info, rawName, sizeof(rawName) - 1, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        unz_file_pos position = {};
        if (unzGetFilePos(zip, &position) != UNZ_OK) break;
        // Names are UTF-8 when the entry says so (bit 11), else the archiver's
        // code page; the skin uses ASCII names, for which both agree.
        entries_[NormalizeName(base::FromUtf8(rawName))] = {position.pos_in_zip_directory, position.num_of_file};
    }
    return true;
}

bool ZipArchive::Contains(std::wstring_view name) const { return entries_.count(NormalizeName(name)) != 0; }

std::optional<std::string> ZipArchive::Read(std::wstring_view name) const {
    if (!zip_) return std::nullopt;
    auto found = entries_.find(NormalizeName(name));
    if (found == entries_.end()) return std::nullopt;
    unzFile zip = static_cast<unzFile>(zip_.get());
    unz_file_pos position = {found->second.directoryOffset, found->second.fileNumber};
    if (unzGoToFilePos(zip, &position) != UNZ_OK) return std::nullopt;
    unz_file_info info = {};
    if (unzGetCurrentFileInfo(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return std::nullopt;
    if (info.uncompressed_size > kMaxEntrySize) return std::nullopt;
    if (unzOpenCurrentFile(zip) != UNZ_OK) return std::nullopt;
    // From here on, each early return closes the entry through this owner.
    unique_current_entry entry(zip);

    std::string bytes(info.uncompressed_size, '\0');
    unsigned long total = 0;
    while (total < info.uncompressed_size) {
        // A call may deliver less than asked, so the next one continues at total. Zero before the
        // declared size is reached means the data ended early, and counts as failure like a
        // negative code.
        const int count = unzReadCurrentFile(zip, &bytes[total], static_cast<unsigned>(info.uncompressed_size - total));
        if (count <= 0) return std::nullopt;
        total += static_cast<unsigned long>(count);
    }
    // Released first so the entry is closed once, with its result checked. An entry of size zero
    // skips the loop and yields an empty string, not nullopt.
    if (unzCloseCurrentFile(entry.release()) != UNZ_OK) return std::nullopt;
    return bytes;
}

}  // namespace uikit
