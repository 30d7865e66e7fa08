// The check of the jar's place: path texts compared part by part, and real
// folders, links (Unix symbolic links, as Wine shows them) and hard links in
// a scratch folder.
#include "net/jar_folder_check.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "base/text.h"
#include "tests/support/test_files.h"
#include "tests/support/unix_command.h"

namespace {

using testing_support::ScratchDir;

TEST(JarFolderCheck, FinalPathsLoseTheirLongPathPrefix) {
    struct Case {
        const wchar_t* finalPath;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"\\\\?\\C:\\users\\a\\Cookies", L"C:\\users\\a\\Cookies"},
        {L"\\\\?\\UNC\\server\\share\\Cookies", L"\\\\server\\share\\Cookies"},
        {L"C:\\plain", L"C:\\plain"},
        {L"", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, net::WithoutLongPathPrefix(c.finalPath)) << c.finalPath;
}

TEST(JarFolderCheck, PathsAreTheSameWhenEveryPartIs) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        bool same;
    };
    const Case cases[] = {
        {L"C:\\users\\a\\Cookies", L"C:\\users\\a\\Cookies", true},
        {L"C:\\users\\a\\Cookies", L"c:\\USERS\\A\\cookies", true},
        {L"C:\\users\\a\\Cookies\\", L"C:\\users\\a\\Cookies", true},
        {L"C:\\", L"C:", true},
        {L"C:\\users\\\u66f2\u5947", L"C:\\USERS\\\u66f2\u5947", true},
        {L"C:\\users\\a\\Cookies", L"C:\\users\\b\\Cookies", false},
        {L"C:\\users\\a\\Cookies", L"C:\\users\\a\\Cookies\\x", false},
        {L"C:\\users\\a", L"C:\\users\\a\\Cookies", false},
        {L"C:\\users\\ab", L"C:\\users\\a\\b", false},
        {L"C:\\users\\a\\\\Cookies", L"C:\\users\\a\\Cookies", false},
        {L"D:\\users\\a\\Cookies", L"C:\\users\\a\\Cookies", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.same, net::SamePathParts(c.a, c.b)) << c.a << " / " << c.b;
}

// ln runs inside inFolder, so the name is relative to it. The target is stored as text and
// resolved from the link's own folder, and it need not exist. Quoting keeps the shell from
// splitting names that hold spaces.
bool MakeUnixLink(const std::string& target, const std::wstring& name, const std::wstring& inFolder) {
    return testing_support::RunUnixScript("ln -s " + testing_support::ShellQuoted(target) + " " +
                                              testing_support::ShellQuoted(base::ToUtf8(name)),
                                          inFolder) == 0;
}

// On success the length excludes the closing null. When the buffer is too small, the function
// returns the size it needs, so a result of MAX_PATH or more means that the buffer holds no usable
// path. Both failures give an empty string.
std::wstring ShortForm(const std::wstring& path) {
    wchar_t buffer[MAX_PATH] = {};
    const DWORD length = ::GetShortPathNameW(path.c_str(), buffer, MAX_PATH);
    return length == 0 || length >= MAX_PATH ? std::wstring() : std::wstring(buffer, length);
}

// A scratch tree: real\曲奇 Cookies (a real folder with a Chinese name),
// other\ (someone else's folder), a file, and the links to them.
class JarPlaces : public ::testing::Test {
protected:
    // googletest builds a new fixture for each test, so each one starts with its own tree and no
    // links or jars from another.
    void SetUp() override {
        ASSERT_TRUE(testing_support::MakeDirectories(Real()));
        ASSERT_TRUE(testing_support::MakeDirectories(root / L"other\\inner"));
        ASSERT_TRUE(testing_support::WriteBytes(root / L"other\\file.txt", "others"));
        // Tries a script that does nothing but succeed. Where that fails, links cannot be made,
        // and the tests skip their link parts.
        unixSide = testing_support::RunUnixScript("true", root.Path()) == 0;
    }
    std::wstring Real() const { return root / L"real\\\u66f2\u5947 Cookies"; }

    ScratchDir root{L"jar-places"};
    bool unixSide = false;
};

TEST_F(JarPlaces, RealFoldersPass) {
    EXPECT_TRUE(net::OpenUnredirectedFolder(Real()));
    EXPECT_TRUE(net::IsUnredirectedFolder(Real()));
    EXPECT_TRUE(net::IsUnredirectedFolder(Real() + L"\\"));
    EXPECT_TRUE(net::IsUnredirectedFolder(root.Path()));
    const std::wstring shortForm = ShortForm(root.Path());
    // A volume may have no short names, and then there is no second spelling to test. Where one
    // exists, it names the same folder without a link, so it has to pass.
    if (!shortForm.empty() && shortForm != root.Path()) {
        EXPECT_TRUE(net::IsUnredirectedFolder(shortForm)) << shortForm;
    }
}

TEST_F(JarPlaces, MissingFoldersFilesAndLinksFail) {
    EXPECT_FALSE(net::OpenUnredirectedFolder(root / L"missing"));
    EXPECT_FALSE(net::OpenUnredirectedFolder(root / L"other\\file.txt"));
    EXPECT_FALSE(net::OpenUnredirectedFolder(L""));
    // Skipping leaves the test at once, so the checks that need no link stand above this line and
    // run everywhere.
    if (!unixSide) GTEST_SKIP() << "links cannot be made here";
    ASSERT_TRUE(MakeUnixLink("other", L"linked", root.Path()));
    EXPECT_FALSE(net::OpenUnredirectedFolder(root / L"linked")) << "the folder is a link";
    EXPECT_FALSE(net::IsUnredirectedFolder(root / L"linked"));
    // The last part, inner, is a real folder. Looking at that part alone would miss the link above
    // it.
    EXPECT_FALSE(net::OpenUnredirectedFolder(root / L"linked\\inner")) << "a folder above it is a link";
    EXPECT_FALSE(net::IsUnredirectedFolder(root / L"linked\\inner"));
    EXPECT_TRUE(net::IsUnredirectedFolder(root / L"other\\inner")) << "the folder the link leads to is fine itself";
    // Removes the link and not the folder it leads to, while the fixture's root still exists.
    testing_support::RunUnixScript("rm -f linked", root.Path());
}

TEST_F(JarPlaces, FoldersAreMadeOnlyBelowAnUnredirectedFolder) {
    // Neither a nor b exists, so the answer depends on Real(), the nearest folder that does.
    EXPECT_TRUE(net::NearestFolderIsUnredirected(Real() + L"\\a\\b"));
    EXPECT_TRUE(net::NearestFolderIsUnredirected(Real()));
    if (!unixSide) GTEST_SKIP() << "links cannot be made here";
    ASSERT_TRUE(MakeUnixLink("other", L"linked", root.Path()));
    // Here the nearest existing folder is the link itself. In the next check it is inner, a real
    // folder that is reached through the link; both have to fail.
    EXPECT_FALSE(net::NearestFolderIsUnredirected(root / L"linked\\new\\newer"));
    EXPECT_FALSE(net::NearestFolderIsUnredirected(root / L"linked\\inner\\new"));
    testing_support::RunUnixScript("rm -f linked", root.Path());
}

TEST_F(JarPlaces, AJarMayBeMissingOrAPlainFileOfItsOwn) {
    const base::unique_hfile folder = net::OpenUnredirectedFolder(Real());
    ASSERT_TRUE(folder);
    // A missing file passes, so a caller may go on to create the jar.
    EXPECT_TRUE(net::IsPlainJarFile(folder.get(), Real(), L"jar.txt")) << "no jar yet";
    ASSERT_TRUE(testing_support::WriteBytes(Real() + L"\\jar.txt", "# cookies\n"));
    EXPECT_TRUE(net::IsPlainJarFile(folder.get(), Real(), L"jar.txt"));
    ASSERT_TRUE(testing_support::MakeDirectories(Real() + L"\\jar folder"));
    // The name is taken, but by a folder, which can be no jar.
    EXPECT_FALSE(net::IsPlainJarFile(folder.get(), Real(), L"jar folder"));
}

TEST_F(JarPlaces, AJarThatIsALinkOrAHardLinkFails) {
    const base::unique_hfile folder = net::OpenUnredirectedFolder(Real());
    ASSERT_TRUE(folder);
    const std::wstring others = root / L"other\\file.txt";
    // Both names now belong to one file, and writing to either changes it. There is no link to
    // follow and the path looks ordinary, so comparing paths cannot detect this. It needs no Unix
    // script and so comes before the skip.
    ASSERT_TRUE(::CreateHardLinkW((Real() + L"\\hard.txt").c_str(), others.c_str(), nullptr));
    EXPECT_FALSE(net::IsPlainJarFile(folder.get(), Real(), L"hard.txt")) << "a second name of others' file";
    if (!unixSide) GTEST_SKIP() << "links cannot be made here";
    ASSERT_TRUE(MakeUnixLink("../../other/file.txt", L"link.txt", Real()));
    EXPECT_FALSE(net::IsPlainJarFile(folder.get(), Real(), L"link.txt")) << "a link to others' file";
    // Following this link finds nothing, which could be mistaken for "no jar yet". A write could
    // then create the file in the other folder, so the link itself has to be noticed.
    ASSERT_TRUE(MakeUnixLink("../../other/missing.txt", L"dangling.txt", Real()));
    EXPECT_FALSE(net::IsPlainJarFile(folder.get(), Real(), L"dangling.txt")) << "a link whose target is missing";
    testing_support::RunUnixScript("rm -f link.txt dangling.txt", Real());
    std::string bytes;
    // Shows that the checks neither emptied nor changed the file behind the links.
    ASSERT_TRUE(testing_support::ReadBytes(others, bytes));
    EXPECT_EQ("others", bytes);
}

}  // namespace
