// File-system helpers for tests: scratch folders that clean up after
// themselves, and whole-file reads and writes.
#pragma once

#include <string>
#include <vector>

#include "base/file_io.h"

namespace testing_support {

// A fresh folder under TEMP, removed with everything in it on destruction.
class ScratchDir {
public:
    explicit ScratchDir(const std::wstring& hint = L"t");
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::wstring& Path() const { return path_; }
    std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};

// The tests' names for the program's own whole-file reads and writes.
inline bool WriteBytes(const std::wstring& path, const std::string& bytes) { return base::WriteWholeFile(path, bytes); }
inline bool ReadBytes(const std::wstring& path, std::string& bytes) { return base::ReadWholeFile(path, bytes); }
// UTF-16 little-endian with a byte-order mark: the form the profile
// functions read any text from, whatever the ANSI code page.
bool WriteUtf16File(const std::wstring& path, const std::wstring& text);
bool FileExists(const std::wstring& path);
bool MakeDirectories(const std::wstring& path);
// Deletes a folder tree (read-only files included); true when it is gone.
bool RemoveTree(const std::wstring& path);
// The names in `folder` that match `pattern` ("*.dmp"), without "." and "..";
// none when the folder is missing.
std::vector<std::wstring> NamesIn(const std::wstring& folder, const std::wstring& pattern);

// The value of an environment variable, empty when unset.
std::wstring EnvironmentValue(const wchar_t* name);
// Path of the uninst.exe under test (handed over by ctest).
std::wstring UninstExePath();
// A resource of a program loaded as data, read whole; empty when the program or the resource is missing.
std::string ProgramResource(const std::wstring& program, const wchar_t* type, unsigned id);

}  // namespace testing_support

namespace testing_support {

// Sets an environment variable of this process (inherited by the programs it
// starts) and restores the old value on destruction.
class ScopedEnvironment {
public:
    ScopedEnvironment(const wchar_t* name, const std::wstring& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::wstring name_;
    std::wstring old_;
    bool hadValue_;
};

}  // namespace testing_support
