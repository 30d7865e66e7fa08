// One move-only owner for every kind of Windows handle, with an alias per kind.
// Taking the address of an owner (put()) releases what it held first, so a
// handle returned through an out-parameter can never leak.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <cstdio>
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
struct WindowTraits {  // windows we create and destroy ourselves
    static HWND invalid() { return nullptr; }
    static void close(HWND window) { ::DestroyWindow(window); }
};
struct StdioFileTraits {  // _wfopen, std::fopen
    static std::FILE* invalid() { return nullptr; }
    static void close(std::FILE* file) { std::fclose(file); }
};
struct CoTaskMemoryTraits {  // texts the system allocates for us (SHGetKnownFolderPath)
    static wchar_t* invalid() { return nullptr; }
    static void close(wchar_t* text) { ::CoTaskMemFree(text); }
};
struct MappedViewTraits {  // MapViewOfFile
    static void* invalid() { return nullptr; }
    static void close(void* view) { ::UnmapViewOfFile(view); }
};
struct WindowsHookTraits {  // SetWindowsHookExW
    static HHOOK invalid() { return nullptr; }
    static void close(HHOOK hook) { ::UnhookWindowsHookEx(hook); }
};
struct ResourceUpdateTraits {  // BeginUpdateResourceW; dropping the owner discards the changes
    static HANDLE invalid() { return nullptr; }
    static void close(HANDLE h) { ::EndUpdateResourceW(h, TRUE); }
};
struct FontResourceTraits {  // AddFontMemResourceEx
    static HANDLE invalid() { return nullptr; }
    static void close(HANDLE h) { ::RemoveFontMemResourceEx(h); }
};
struct ServiceHandleTraits {  // OpenSCManagerW, CreateServiceW, OpenServiceW
    static SC_HANDLE invalid() { return nullptr; }
    static void close(SC_HANDLE h) { ::CloseServiceHandle(h); }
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
using unique_hwnd = UniqueHandle<HWND, WindowTraits>;
using unique_file = UniqueHandle<std::FILE*, StdioFileTraits>;
using unique_hservice = UniqueHandle<SC_HANDLE, ServiceHandleTraits>;
using unique_cotaskmem_string = UniqueHandle<wchar_t*, CoTaskMemoryTraits>;
using unique_mapped_view = UniqueHandle<void*, MappedViewTraits>;
using unique_hhook = UniqueHandle<HHOOK, WindowsHookTraits>;
// Written into the file only by EndUpdateResourceW(owner.release(), FALSE).
using unique_resource_update = UniqueHandle<HANDLE, ResourceUpdateTraits>;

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

// A window's (or, for nullptr, the screen's) common DC, released to the same window.
class ScopedGetDC {
public:
    explicit ScopedGetDC(HWND window) : window_(window), dc_(::GetDC(window)) {}
    ~ScopedGetDC() {
        if (dc_ != nullptr) ::ReleaseDC(window_, dc_);
    }
    ScopedGetDC(const ScopedGetDC&) = delete;
    ScopedGetDC& operator=(const ScopedGetDC&) = delete;

    HDC get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// BeginPaint/EndPaint of one WM_PAINT.
class ScopedPaint {
public:
    explicit ScopedPaint(HWND window) : window_(window), dc_(::BeginPaint(window, &paint_)) {}
    ~ScopedPaint() { ::EndPaint(window_, &paint_); }
    ScopedPaint(const ScopedPaint&) = delete;
    ScopedPaint& operator=(const ScopedPaint&) = delete;

    HDC dc() const { return dc_; }
    const RECT& area() const { return paint_.rcPaint; }

private:
    HWND window_;
    PAINTSTRUCT paint_ = {};
    HDC dc_;
};

// Restores a DC's clipping, selections and modes to what they were when the owner was made.
class ScopedSaveDC {
public:
    explicit ScopedSaveDC(HDC dc) : dc_(dc), saved_(::SaveDC(dc)) {}
    ~ScopedSaveDC() {
        if (saved_ != 0) ::RestoreDC(dc_, saved_);
    }
    ScopedSaveDC(const ScopedSaveDC&) = delete;
    ScopedSaveDC& operator=(const ScopedSaveDC&) = delete;

private:
    HDC dc_;
    int saved_;
};

}  // namespace base
