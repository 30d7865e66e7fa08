// The skin archive taken from a program's resources: read where the loaded
// program holds it, not copied.
#include <gtest/gtest.h>

#include "base/file_io.h"
#include "base/unique_handle.h"
#include "tests/support/test_files.h"
#include "tests/uikit/skin_fixture.h"
#include "uikit/module_resources.h"
#include "uikit/resources.h"

namespace {

class ModuleResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These flags map the file for its resources only; none of its code runs.
        program.reset(::LoadLibraryExW(testing_support::UninstExePath().c_str(), nullptr,
                                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
        ASSERT_TRUE(program) << "uninst.exe not loaded";
    }
    // The other cases read the shipped skin from the test's own copy.
    void TearDown() override { uikit_test::UseShippedSkin(); }

    // Unloaded when the fixture is destroyed, which is after TearDown. That order matters: the
    // archive may still point into this module until TearDown switches back.
    base::unique_hmodule program;
};

TEST_F(ModuleResourcesTest, TheArchiveIsReadWhereTheProgramHoldsIt) {
    const auto resource = base::ResourceBytes(program.get(), L"ZIPRES", 101);
    ASSERT_TRUE(resource.has_value());
    ASSERT_TRUE(uikit::UseResourceArchive(program.get(), L"ZIPRES", 101));
    // Compares addresses, not contents, since a copy would hold the same bytes somewhere else.
    EXPECT_EQ(uikit::ResourceArchiveData(), static_cast<const void*>(resource->data()));
    EXPECT_EQ(uikit::ResourceArchiveSize(), resource->size());
    // Reading a known file shows that the bytes also work as an archive.
    const auto frame = uikit::ReadResourceFile(L"UninstallFrame.xml");
    ASSERT_TRUE(frame.has_value());
    EXPECT_NE(frame->find("Uninstall_Step_01"), std::string::npos);
}

TEST_F(ModuleResourcesTest, AMissingResourceLeavesTheArchiveAsItWas) {
    // Puts a known archive in place first, so that the failed call below has something it could
    // wrongly replace.
    const std::string& shipped = uikit_test::UseShippedSkin();
    EXPECT_FALSE(uikit::UseResourceArchive(program.get(), L"ZIPRES", 4242));
    EXPECT_EQ(uikit::ResourceArchiveData(), static_cast<const void*>(shipped.data()));
    EXPECT_TRUE(uikit::ReadResourceFile(L"UninstallFrame.xml").has_value());
}

}  // namespace
