// Reading the skin archive from memory, and what damaged archives give.
#include <gtest/gtest.h>

#include "tests/uikit/skin_fixture.h"
#include "uikit/zip_archive.h"

namespace {

using uikit::ZipArchive;

// The three spellings differ only in separator or letter case, so Read has to fold both before it
// compares names; equal bytes show that they reach one entry.
TEST(ZipArchive, EitherSeparatorAndCaseFindTheSameEntry) {
    const std::string& skin = uikit_test::UseShippedSkin();
    ZipArchive archive;
    ASSERT_TRUE(archive.Open(skin.data(), skin.size()));
    const auto backslash = archive.Read(L"image\\Checkbox.png");
    const auto slash = archive.Read(L"image/Checkbox.png");
    const auto otherCase = archive.Read(L"IMAGE\\checkbox.PNG");
    ASSERT_TRUE(backslash.has_value());
    ASSERT_TRUE(slash.has_value());
    ASSERT_TRUE(otherCase.has_value());
    EXPECT_EQ(*backslash, *slash);
    EXPECT_EQ(*backslash, *otherCase);
    // The first eight bytes are the PNG signature, which shows that Read gives the image's own
    // bytes from the very start.
    EXPECT_EQ(backslash->substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST(ZipArchive, LayoutsAreReadWhole) {
    const std::string& skin = uikit_test::UseShippedSkin();
    ZipArchive archive;
    ASSERT_TRUE(archive.Open(skin.data(), skin.size()));
    for (const wchar_t* name : {L"UninstallFrame.xml", L"UninstallStep_01.xml", L"UninstallStep_02.xml",
                                L"UninstallStep_03.xml", L"UninstallStep_04.xml"}) {
        const auto xml = archive.Read(name);
        ASSERT_TRUE(xml.has_value()) << name;
        // Trailing blanks and line ends are skipped, so last is the index of the final '>'. The
        // closing tag has 9 characters and starts at last - 8; a text cut off while being read
        // would not end with it.
        const size_t last = xml->find_last_not_of(" \r\n");
        ASSERT_GE(last, 8u);
        EXPECT_EQ(xml->substr(last - 8, 9), "</Window>") << name;
    }
}

TEST(ZipArchive, MissingEntryGivesNothing) {
    const std::string& skin = uikit_test::UseShippedSkin();
    ZipArchive archive;
    ASSERT_TRUE(archive.Open(skin.data(), skin.size()));
    EXPECT_FALSE(archive.Read(L"image\\NoSuchImage.png").has_value());
    EXPECT_FALSE(archive.Read(L"").has_value());
}

struct BrokenArchiveCase {
    const char* name;
    std::string (*make)(const std::string& skin);
};

// A zip's directory stands at its end, so both cuts take away part of what Open needs, although
// entry data in front of it is still there.
const BrokenArchiveCase kBrokenArchives[] = {
    {"empty", [](const std::string&) { return std::string(); }},
    {"not a zip", [](const std::string&) { return std::string(4096, 'x'); }},
    {"first half only", [](const std::string& skin) { return skin.substr(0, skin.size() / 2); }},
    {"directory cut short", [](const std::string& skin) { return skin.substr(0, skin.size() - 30); }},
};

TEST(ZipArchive, BrokenArchivesOpenAsEmpty) {
    const std::string& skin = uikit_test::UseShippedSkin();
    for (const auto& c : kBrokenArchives) {
        const std::string bytes = c.make(skin);
        ZipArchive archive;
        EXPECT_FALSE(archive.Open(bytes.data(), bytes.size())) << c.name;
        EXPECT_FALSE(archive.Read(L"UninstallFrame.xml").has_value()) << c.name;
    }
}

TEST(ZipArchive, DamagedEntryDataGivesNothingNotGarbage) {
    std::string skin = uikit_test::UseShippedSkin();
    ZipArchive intact;
    ASSERT_TRUE(intact.Open(skin.data(), skin.size()));
    // Read before the bytes are overwritten, because intact was opened on this same buffer. It
    // proves that the entry was readable to begin with.
    const auto original = intact.Read(L"image/UninstallBK.png");
    ASSERT_TRUE(original.has_value());
    // Scribble over the middle of the archive, where the big images' data lies.
    const size_t middle = skin.find("image/UninstallBK.png");
    ASSERT_NE(middle, std::string::npos);
    // The first match of the name is in the entry's local header, ahead of its data. Starting 200
    // bytes later leaves the header and the 21-character name whole. The directory at the end has
    // to stay whole as well, or Open would fail instead of Read.
    for (size_t i = middle + 200; i < middle + 2200 && i < skin.size(); ++i) skin[i] = static_cast<char>(i * 7);
    ZipArchive damaged;
    ASSERT_TRUE(damaged.Open(skin.data(), skin.size()));
    const auto read = damaged.Read(L"image/UninstallBK.png");
    EXPECT_FALSE(read.has_value());
    // The failed entry was closed: the archive reads on, and the damage again gives nothing.
    const auto layout = damaged.Read(L"UninstallFrame.xml");
    ASSERT_TRUE(layout.has_value());
    EXPECT_EQ(layout, intact.Read(L"UninstallFrame.xml"));
    EXPECT_FALSE(damaged.Read(L"image/UninstallBK.png").has_value());
}

}  // namespace
