#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "base/file_io.h"
#include "base/text.h"
#include "base/unique_handle.h"
#include "tests/support/test_files.h"

namespace {

using testing_support::ScratchDir;

TEST(WholeFileTest, WrittenBytesReadBackExactly) {
    ScratchDir dir(L"whole");
    std::string bytes(200000, '\0');  // beyond one read of the loop, with NULs and CR LF kept as they are
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 251);
    bytes += "\r\n\n";
    ASSERT_TRUE(base::WriteWholeFile(dir / L"data.bin", bytes));
    std::string read = "left over";
    ASSERT_TRUE(base::ReadWholeFile(dir / L"data.bin", read));
    EXPECT_TRUE(read == bytes);
}

TEST(WholeFileTest, WritingReplacesALongerContent) {
    ScratchDir dir(L"whole");
    ASSERT_TRUE(base::WriteWholeFile(dir / L"f.txt", "a much longer first content"));
    ASSERT_TRUE(base::WriteWholeFile(dir / L"f.txt", "short"));
    std::string read;
    ASSERT_TRUE(base::ReadWholeFile(dir / L"f.txt", read));
    EXPECT_EQ(read, "short");
}

TEST(WholeFileTest, EmptyFileReadsAsEmpty) {
    ScratchDir dir(L"whole");
    ASSERT_TRUE(base::WriteWholeFile(dir / L"empty", ""));
    std::string read = "left over";
    ASSERT_TRUE(base::ReadWholeFile(dir / L"empty", read));
    EXPECT_EQ(read, "");
}

TEST(WholeFileTest, MissingFileOrFolderFails) {
    ScratchDir dir(L"whole");
    std::string read;
    EXPECT_FALSE(base::ReadWholeFile(dir / L"missing.txt", read));
    EXPECT_FALSE(base::WriteWholeFile(dir / L"no\\such\\folder.txt", "x"));
    EXPECT_FALSE(testing_support::FileExists(dir / L"no"));
}

TEST(WholeFileTest, FileOpenWithoutSharingCannotBeWritten) {
    ScratchDir dir(L"whole");
    ASSERT_TRUE(base::WriteWholeFile(dir / L"held.txt", "kept"));
    const base::unique_hfile held(::CreateFileW((dir / L"held.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                                FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
    EXPECT_FALSE(base::WriteWholeFile(dir / L"held.txt", "replaced"));
    std::string read;
    EXPECT_FALSE(base::ReadWholeFile(dir / L"held.txt", read));
}

TEST(ResourceBytesTest, MissingResourceOrTypeGivesNothing) {
    EXPECT_FALSE(base::ResourceBytes(::GetModuleHandleW(nullptr), L"NOSUCHTYPE", 1));
    const base::unique_hmodule program(::LoadLibraryExW(testing_support::UninstExePath().c_str(), nullptr,
                                                        LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    ASSERT_TRUE(program);
    EXPECT_FALSE(base::ResourceBytes(program.get(), L"STATISCNF", 59999));
}

TEST(ResourceBytesTest, ProgramResourceIsReadWhole) {
    const base::unique_hmodule program(::LoadLibraryExW(testing_support::UninstExePath().c_str(), nullptr,
                                                        LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    ASSERT_TRUE(program);
    // The program's manifest: an XML text the build embeds.
    const auto manifest = base::ResourceBytes(program.get(), MAKEINTRESOURCEW(24), 1);
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->rfind("<?xml", 0), 0u);
    EXPECT_NE(manifest->find("</assembly>"), std::string_view::npos);
}

TEST(SpecialFolderPathTest, NamesTheSystemsFolderOrNothing) {
    wchar_t windows[MAX_PATH] = {};
    ASSERT_GT(::GetWindowsDirectoryW(windows, MAX_PATH), 0u);
    EXPECT_EQ(base::LowerAsciiLetters(base::SpecialFolderPath(CSIDL_WINDOWS, false)),
              base::LowerAsciiLetters(windows));
    EXPECT_EQ(base::SpecialFolderPath(0x7ffe, false), L"");  // no such folder
}

}  // namespace
