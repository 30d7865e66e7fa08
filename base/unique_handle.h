// One move-only owner for every kind of Windows handle, with an alias per kind.
// Taking the address of an owner (put()) releases what it held first, so a
// handle returned through an out-parameter can never leak.
#pragma once

#include <windows.h>

#include <utility>

namespace base {

template <typename T, typename Traits>
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(T value) : value_(value) {}
    ~UniqueHandle() { reset(); }

    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : value_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }

    T get() const { return value_; }
    explicit operator bool() const { return value_ != Traits::invalid(); }

    void reset(T value = Traits::invalid()) {
        if (value_ != Traits::invalid()) Traits::close(value_);
        value_ = value;
    }
    T release() { return std::exchange(value_, Traits::invalid()); }
    T* put() {
        reset();
        return &value_;
    }

private:
    T value_ = Traits::invalid();
};

struct KernelHandleTraits {  // CreateThread, OpenProcess, CreateEvent ...
    static HANDLE invalid() { return nullptr; }
    static void close(HANDLE h) { ::CloseHandle(h); }
};
struct FileHandleTraits {  // CreateFileW reports failure as INVALID_HANDLE_VALUE
    static HANDLE invalid() { return INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) { ::CloseHandle(h); }
};
struct FindHandleTraits {
    static HANDLE invalid() { return INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) { ::FindClose(h); }
};
struct RegKeyTraits {
    static HKEY invalid() { return nullptr; }
    static void close(HKEY k) { ::RegCloseKey(k); }
};
struct ModuleTraits {
    static HMODULE invalid() { return nullptr; }
    static void close(HMODULE m) { ::FreeLibrary(m); }
};
struct GdiObjectTraits {
    static HGDIOBJ invalid() { return nullptr; }
    static void close(HGDIOBJ o) { ::DeleteObject(o); }
};
struct MemoryDcTraits {
    static HDC invalid() { return nullptr; }
    static void close(HDC dc) { ::DeleteDC(dc); }
};
struct LocalMemoryTraits {  // buffers the system allocates for us (FormatMessageW)
    static HLOCAL invalid() { return nullptr; }
    static void close(HLOCAL m) { ::LocalFree(m); }
};
struct FontResourceTraits {  // AddFontMemResourceEx
    static HANDLE invalid() { return nullptr; }
    static void close(HANDLE h) { ::RemoveFontMemResourceEx(h); }
};

using unique_handle = UniqueHandle<HANDLE, KernelHandleTraits>;
using unique_hfile = UniqueHandle<HANDLE, FileHandleTraits>;
using unique_hfind = UniqueHandle<HANDLE, FindHandleTraits>;
using unique_hkey = UniqueHandle<HKEY, RegKeyTraits>;
using unique_hmodule = UniqueHandle<HMODULE, ModuleTraits>;
using unique_hgdiobj = UniqueHandle<HGDIOBJ, GdiObjectTraits>;
using unique_hdc = UniqueHandle<HDC, MemoryDcTraits>;
using unique_hfont_resource = UniqueHandle<HANDLE, FontResourceTraits>;
using unique_hlocal = UniqueHandle<HLOCAL, LocalMemoryTraits>;

// Typed GDI owners: the object is deleted as an HGDIOBJ but handed out typed.
template <typename T>
class UniqueGdi {
public:
    UniqueGdi() = default;
    explicit UniqueGdi(T value) : owner_(value) {}
    T get() const { return static_cast<T>(owner_.get()); }
    explicit operator bool() const { return static_cast<bool>(owner_); }
    void reset(T value = nullptr) { owner_.reset(value); }
    T release() { return static_cast<T>(owner_.release()); }

private:
    unique_hgdiobj owner_;
};
using unique_hbitmap = UniqueGdi<HBITMAP>;
using unique_hfont = UniqueGdi<HFONT>;
using unique_hbrush = UniqueGdi<HBRUSH>;
using unique_hpen = UniqueGdi<HPEN>;
using unique_hrgn = UniqueGdi<HRGN>;

// Restores the previously selected object of a DC when it goes out of scope.
class ScopedSelectObject {
public:
    ScopedSelectObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(::SelectObject(dc, object)) {}
    ~ScopedSelectObject() {
        if (previous_ != nullptr && previous_ != HGDI_ERROR) ::SelectObject(dc_, previous_);
    }
    ScopedSelectObject(const ScopedSelectObject&) = delete;
    ScopedSelectObject& operator=(const ScopedSelectObject&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

}  // namespace base
