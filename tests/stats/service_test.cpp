/*
 * Checks the statistics service from its callers' side: creating and releasing it, its session id
 * and server list path, the machine id text, and what happens when work throws. Tests that need
 * the interface go through Create and the owning Service wrapper; those that read back stored
 * values use CDataStatisticsImp directly, since they need its getters. The throwing tests share
 * one process-wide hook, which their fixture sets and clears. The last test pins the order of the
 * virtual functions and is built only with GCC-style compilers.
 */
#include "stats/data_statistics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <regex>
#include <stdexcept>

#include "base/text.h"
#include "stats/data_statistics_imp.h"
#include "stats/entry_guard.h"
#include "stats/machine_id_text.h"
#include "stats/result_codes.h"

namespace {

// Owns one service object for the length of a test. put() hands out the address that the factory
// fills, and the bool conversion tells whether it filled it.
class Service {
public:
    IDataStatisticsUser* operator->() const { return owner_.get(); }
    explicit operator bool() const { return static_cast<bool>(owner_); }
    IDataStatisticsUser** put() { return owner_.put(); }

private:
    stats::unique_data_statistics owner_;
};

Service Create(const wchar_t* id = kDataStatisticsInterfaceId) {
    Service service;
    // The factory also returns 0 for an identifier it does not know, so this check alone does not
    // prove that an object was made.
    EXPECT_EQ(CreateDataStatistics(id, service.put()), 0);
    return service;
}

bool IsMachIdForm(const std::string& text) {
    // regex_match must cover the whole text, so extra characters before or after the two groups
    // fail, as do lower-case digits.
    return std::regex_match(text, std::regex("0x[0-9A-F]{8}, 0x[0-9A-F]{8}"));
}

TEST(CreateDataStatisticsTest, TheIdentifierIgnoresLetterCase) {
    EXPECT_TRUE(Create(L"{91095a15-3c46-43b5-ba5f-462064037e59}"));
    EXPECT_TRUE(Create(L"{91095A15-3C46-43B5-BA5F-462064037E59}"));
}

TEST(CreateDataStatisticsTest, AnyOtherIdentifierLeavesTheOutPointerAsItWas) {
    // In turn: the last digit changed from 9 to A, an empty text, and the right digits without
    // their braces.
    for (const wchar_t* id : {L"{91095A15-3C46-43b5-BA5F-462064037E5A}", L"", L"91095A15-3C46-43b5-BA5F-462064037E59"}) {
        // A made-up address that is only compared, never followed. It shows that the pointer is
        // left alone, where a null start could not tell that from being set to null.
        IDataStatisticsUser* sentinel = reinterpret_cast<IDataStatisticsUser*>(0x1234);
        IDataStatisticsUser* object = sentinel;
        EXPECT_EQ(CreateDataStatistics(id, &object), 0);
        EXPECT_EQ(object, sentinel);
    }
    IDataStatisticsUser* object = nullptr;
    EXPECT_EQ(CreateDataStatistics(nullptr, &object), 0);
    EXPECT_EQ(object, nullptr);
}

TEST(ReleaseDataStatisticsTest, NothingToReleaseGivesOne) {
    // Both a null address and the address of a null pointer count as nothing to release.
    EXPECT_EQ(ReleaseDataStatistics(nullptr), 1);
    IDataStatisticsUser* object = nullptr;
    EXPECT_EQ(ReleaseDataStatistics(&object), 1);
}

TEST(ReleaseDataStatisticsTest, ALiveObjectIsDestroyedAndThePointerNulled) {
    IDataStatisticsUser* object = nullptr;
    CreateDataStatistics(kDataStatisticsInterfaceId, &object);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(ReleaseDataStatistics(&object), 0);
    EXPECT_EQ(object, nullptr);
}

// Exactly eight characters, so a "0x" prefix or a dropped leading zero fails, as do lower-case
// digits.
bool IsEightUpperHexDigits(const std::string& text) {
    if (text.size() != 8) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

TEST(SessionIdTest, EachObjectHasItsOwnEightDigitUpperHexId) {
    CDataStatisticsImp first;
    CDataStatisticsImp second;
    EXPECT_TRUE(IsEightUpperHexDigits(first.SessionId())) << first.SessionId();
    EXPECT_TRUE(IsEightUpperHexDigits(second.SessionId())) << second.SessionId();
    EXPECT_NE(first.SessionId(), second.SessionId());
}

TEST(SessionIdTest, SetSessionIdStoresTheNarrowTextUnchangedAndTheWideOneAsGbk) {
    CDataStatisticsImp service;
    // D6 D0 is one GBK character; the narrow setter must keep these bytes without converting them.
    service.SetSessionId("s\xD6\xD0-1");
    EXPECT_EQ(service.SessionId(), "s\xD6\xD0-1");
    service.SetSessionId(L"wide-2");
    EXPECT_EQ(service.SessionId(), "wide-2");
    // The cast picks the wide overload, since a bare nullptr would fit both. A null text empties
    // the id set before it.
    service.SetSessionId(static_cast<const wchar_t*>(nullptr));
    EXPECT_EQ(service.SessionId(), "");
}

TEST(ServerListPathTest, SetServerListPathStoresBothForms) {
    CDataStatisticsImp service;
    EXPECT_EQ(service.ServerListPath(), L"");
    service.SetServerListPath(L"C:\\x\\Serverlist.ini");
    EXPECT_EQ(service.ServerListPath(), L"C:\\x\\Serverlist.ini");
    // The narrow path is read as GBK: the bytes D6 D0 come back as the single wide character
    // U+4E2D.
    service.SetServerListPath("C:\\\xD6\xD0\\S.ini");
    EXPECT_EQ(service.ServerListPath(), L"C:\\\u4e2d\\S.ini");
}

TEST(GetMachIdTest, ASmallBufferGetsBufferTooSmallAndIsLeftUntouched) {
    Service service = Create();
    char narrow[10];
    // The fill makes any write visible, even a lone terminator.
    std::memset(narrow, 'z', sizeof narrow);
    int capacity = 10;
    EXPECT_EQ(service->GetMachId(narrow, &capacity), stats::kBufferTooSmall);
    EXPECT_EQ(std::string(narrow, 10), std::string(10, 'z'));

    // The text is 10 + 2 + 10 = 22 characters, so 23 is the smallest capacity that works.
    capacity = 22;  // the terminator does not fit
    char exact[22];
    EXPECT_EQ(service->GetMachId(exact, &capacity), stats::kBufferTooSmall);

    wchar_t wide[10] = {};
    capacity = 10;
    EXPECT_EQ(service->GetMachId(wide, &capacity), stats::kBufferTooSmall);
    EXPECT_EQ(wide[0], L'\0');
}

struct MachIdCase {
    const char* name;
    std::string machId;
    std::string text;
};

// GoogleTest finds this by the type of its argument and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const MachIdCase& c, std::ostream* out) { *out << c.name; }

class MachIdTextTest : public ::testing::TestWithParam<MachIdCase> {};

TEST_P(MachIdTextTest, TwoGroupsOfEightDigitsOrNothing) {
    EXPECT_EQ(stats::MachIdText(GetParam().machId), GetParam().text);
}

// The first sixteen digits are split eight and eight and anything after them is dropped; fifteen
// give an empty text, not a padded one.
INSTANTIATE_TEST_SUITE_P(
    Ids, MachIdTextTest,
    ::testing::Values(MachIdCase{"SixteenDigits", "0123456789ABCDEF", "0x01234567, 0x89ABCDEF"},
                      MachIdCase{"AllZeros", "0000000000000000", "0x00000000, 0x00000000"},
                      MachIdCase{"LongerIdsKeepTheirFirstSixteen", "0123456789ABCDEF01", "0x01234567, 0x89ABCDEF"},
                      MachIdCase{"FifteenAreTooFew", "0123456789ABCDE", ""}, MachIdCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GetMachIdTest, ALargeBufferGetsTheTwoGroupText) {
    Service service = Create();
    char narrow[2600];
    int capacity = 2600;
    EXPECT_EQ(service->GetMachId(narrow, &capacity), stats::kDone);
    EXPECT_EQ(std::strlen(narrow), 22u);
    EXPECT_TRUE(IsMachIdForm(narrow)) << narrow;

    // An exact fit: 22 characters and the terminator.
    wchar_t wide[23];
    capacity = 23;
    EXPECT_EQ(service->GetMachId(wide, &capacity), stats::kDone);
    EXPECT_EQ(std::wstring(wide), base::FromGbk(narrow));
}

TEST(GetMachIdTextTest, UsesTheProcessWideObject) {
    char text[2600];
    EXPECT_EQ(GetMachIdText(text, sizeof text), stats::kDone);
    EXPECT_TRUE(IsMachIdForm(text)) << text;
    char fromAnObject[2600];
    int capacity = 2600;
    ASSERT_EQ(Create()->GetMachId(fromAnObject, &capacity), stats::kDone);
    // A separate object gives the same text, so the id does not depend on which object is asked.
    EXPECT_STREQ(text, fromAnObject);
    // The four letters and their terminator fill the buffer, so the comparison below covers every
    // byte of it.
    char small[5] = "keep";
    EXPECT_EQ(GetMachIdText(small, 5), stats::kBufferTooSmall);
    EXPECT_STREQ(small, "keep");
}

class ThrowingWorkTest : public ::testing::Test {
protected:
    void SetUp() override {
        stats::testing::beforeWorkHook = [] { throw std::runtime_error("thrown by the test"); };
    }
    // The hook outlives the fixture; left set, it would make later tests in this process throw as
    // well.
    void TearDown() override { stats::testing::beforeWorkHook = nullptr; }
};

// The object is created with the hook already set, so creation has to work in spite of it. Each
// overload is called, because each one must turn the exception into a result code by itself.
TEST_F(ThrowingWorkTest, EverySubmittingOperationGivesException) {
    Service service = Create();
    int flags = 7;
    EXPECT_EQ(service->SubmitEventInst("12040000", ",\"a\":\"b\"", &flags), stats::kException);
    EXPECT_EQ(service->SubmitEventInst(L"12040000", L",\"a\":\"b\"", &flags), stats::kException);
    EXPECT_EQ(service->SubmitEventUpdt("1", "", &flags), stats::kException);
    EXPECT_EQ(service->SubmitEventUpdt(L"1", L"", &flags), stats::kException);
    EXPECT_EQ(service->SubmitEventDownload(L"1", L"", &flags), stats::kException);
    EXPECT_EQ(service->SubmitEventDownload("1", "", &flags), stats::kException);
    EXPECT_EQ(service->AddEventDownloadSeveral(L"1", L"", &flags), stats::kException);
    EXPECT_EQ(service->AddEventDownloadSeveral("1", "", &flags), stats::kException);
    EXPECT_EQ(service->SubmitEventDownloadSeveral(), stats::kException);
}

// The setters return nothing, so a failure shows only in the old values staying in place.
// GetMachId still gives kDone, which shows that it does not run the hook.
TEST_F(ThrowingWorkTest, SettersReturnSilentlyAndTheMachineIdIsNotGuarded) {
    CDataStatisticsImp service;
    const std::string before = service.SessionId();
    service.SetSessionId("new");
    service.SetServerListPath(L"x");
    EXPECT_EQ(service.SessionId(), before);
    EXPECT_EQ(service.ServerListPath(), L"");
    char text[32];
    int capacity = 32;
    EXPECT_EQ(service.GetMachId(text, &capacity), stats::kDone);
}

TEST(EntryGuardTest, InstallsTheCrashDumpFilterOnEveryCall) {
    // SetUnhandledExceptionFilter returns the filter it replaces. This call clears the filter and
    // remembers the old one; the call at the end reads what the service installed and puts the old
    // one back.
    auto previous = ::SetUnhandledExceptionFilter(nullptr);
    Service service = Create();
    service->SetSessionId("x");
    EXPECT_EQ(::SetUnhandledExceptionFilter(previous), &crash::WriteCrashDump);
}

#if defined(__GNUC__) && !defined(_MSC_VER)
// With the Itanium C++ ABI a pointer to a virtual member function holds one
// plus the byte offset of its slot in the vtable.
template <typename Method>
int SlotOf(Method method) {
    // Mirrors the two words of a member pointer; the static_assert stops the build where the sizes
    // differ.
    struct Raw {
        std::ptrdiff_t pointer;
        std::ptrdiff_t adjustment;
    };
    static_assert(sizeof(Method) == sizeof(Raw), "Itanium member pointer layout");
    Raw raw;
    std::memcpy(&raw, &method, sizeof raw);
    // With 8-byte pointers a stored 17 means offset 16, which is slot 2; with 4-byte pointers slot
    // 2 is stored as 9.
    return static_cast<int>((raw.pointer - 1) / static_cast<std::ptrdiff_t>(sizeof(void*)));
}

// A caller compiled against the interface calls by slot number, so moving or inserting a virtual
// function would make it call the wrong one. The casts choose between overloads.
TEST(InterfaceLayoutTest, TheOperationsOccupyTheirSlotsInOrder) {
    using I = IDataStatisticsUser;
    using NarrowSubmit = int (I::*)(const char*, const char*, int*);
    using WideSubmit = int (I::*)(const wchar_t*, const wchar_t*, int*);
    EXPECT_EQ(SlotOf(static_cast<NarrowSubmit>(&I::SubmitEventInst)), 0);
    EXPECT_EQ(SlotOf(static_cast<WideSubmit>(&I::SubmitEventInst)), 1);
    EXPECT_EQ(SlotOf(static_cast<NarrowSubmit>(&I::SubmitEventUpdt)), 2);
    EXPECT_EQ(SlotOf(static_cast<WideSubmit>(&I::SubmitEventUpdt)), 3);
    // From here the wide form comes before the narrow one, the reverse of the first four slots.
    EXPECT_EQ(SlotOf(static_cast<WideSubmit>(&I::SubmitEventDownload)), 4);
    EXPECT_EQ(SlotOf(static_cast<NarrowSubmit>(&I::SubmitEventDownload)), 5);
    EXPECT_EQ(SlotOf(static_cast<void (I::*)(const wchar_t*)>(&I::SetServerListPath)), 6);
    EXPECT_EQ(SlotOf(static_cast<void (I::*)(const char*)>(&I::SetServerListPath)), 7);
    EXPECT_EQ(SlotOf(static_cast<void (I::*)(const wchar_t*)>(&I::SetSessionId)), 8);
    EXPECT_EQ(SlotOf(static_cast<void (I::*)(const char*)>(&I::SetSessionId)), 9);
    EXPECT_EQ(SlotOf(static_cast<WideSubmit>(&I::AddEventDownloadSeveral)), 10);
    EXPECT_EQ(SlotOf(static_cast<NarrowSubmit>(&I::AddEventDownloadSeveral)), 11);
    // Has no overload, so it needs no cast.
    EXPECT_EQ(SlotOf(&I::SubmitEventDownloadSeveral), 12);
    EXPECT_EQ(SlotOf(static_cast<int (I::*)(wchar_t*, int*)>(&I::GetMachId)), 13);
    EXPECT_EQ(SlotOf(static_cast<int (I::*)(char*, int*)>(&I::GetMachId)), 14);
}
#endif

}  // namespace
