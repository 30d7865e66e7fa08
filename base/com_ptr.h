// Owners for COM: the library's initialisation on a thread, interface pointers,
// BSTRs and VARIANTs. The WMI readers and the desktop shell take many per call,
// and each must be released on every path.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <string>
#include <utility>

namespace base {

// CoInitialize on this thread for the owner's lifetime. Every successful call
// (S_OK, or S_FALSE when COM was already initialised) is balanced by one
// CoUninitialize; a failed one is not.
class ScopedCoInitialize {
public:
    ScopedCoInitialize() : result_(::CoInitialize(nullptr)) {}
    ~ScopedCoInitialize() {
        if (SUCCEEDED(result_)) ::CoUninitialize();
    }
    ScopedCoInitialize(const ScopedCoInitialize&) = delete;
    ScopedCoInitialize& operator=(const ScopedCoInitialize&) = delete;

    bool succeeded() const { return SUCCEEDED(result_); }
    HRESULT result() const { return result_; }  // S_FALSE when the thread was initialised already

private:
    HRESULT result_;
};

template <typename Interface>
class ComPtr {
public:
    ComPtr() = default;
    explicit ComPtr(Interface* adopted) : pointer_(adopted) {}
    ~ComPtr() { reset(); }

    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : pointer_(other.release()) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }

    Interface* get() const { return pointer_; }
    Interface* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }

    void reset(Interface* adopted = nullptr) {
        if (pointer_ != nullptr) pointer_->Release();
        pointer_ = adopted;
    }
    Interface* release() { return std::exchange(pointer_, nullptr); }
    // Out-parameter of a creating call; whatever was held is released first.
    Interface** put() {
        reset();
        return &pointer_;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }

private:
    Interface* pointer_ = nullptr;
};

// A BSTR we free. put() is the out-parameter of a call that returns one
// (get_accName, get_accValue ...); whatever was held is freed first.
class ScopedBstr {
public:
    ScopedBstr() = default;
    explicit ScopedBstr(const wchar_t* text) : value_(::SysAllocString(text)) {}
    ~ScopedBstr() { reset(); }
    ScopedBstr(const ScopedBstr&) = delete;
    ScopedBstr& operator=(const ScopedBstr&) = delete;
    ScopedBstr(ScopedBstr&& other) noexcept : value_(other.release()) {}
    ScopedBstr& operator=(ScopedBstr&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }

    BSTR get() const { return value_; }
    explicit operator bool() const { return value_ != nullptr; }
    // The text, which may hold embedded nulls; empty for no BSTR.
    std::wstring text() const { return std::wstring(value_ != nullptr ? value_ : L"", ::SysStringLen(value_)); }

    void reset(BSTR adopted = nullptr) {
        if (value_ != nullptr) ::SysFreeString(value_);
        value_ = adopted;
    }
    BSTR release() { return std::exchange(value_, nullptr); }
    BSTR* put() {
        reset();
        return &value_;
    }

private:
    BSTR value_ = nullptr;
};

class ScopedVariant {
public:
    ScopedVariant() { ::VariantInit(&value_); }
    ~ScopedVariant() { ::VariantClear(&value_); }
    ScopedVariant(const ScopedVariant&) = delete;
    ScopedVariant& operator=(const ScopedVariant&) = delete;

    VARIANT* get() { return &value_; }
    const VARIANT& operator*() const { return value_; }
    const VARIANT* operator->() const { return &value_; }
    // Clears the held value so the owner can be filled again.
    VARIANT* put() {
        ::VariantClear(&value_);
        return &value_;
    }

private:
    VARIANT value_;
};

}  // namespace base
