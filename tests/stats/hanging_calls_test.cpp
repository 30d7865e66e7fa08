// Events whose machine facts hang: a NetBIOS query or a WMI query that never
// returns. The event still goes out within its deadline, without the facts
// that did not come. Neither call can be made to hang for real here, so each
// is replaced by one that behaves like a stuck one: the real Netbios that
// blocks on the adapter status, and a real WMI query whose enumerator never
// yields an object (Next waits out its whole time-out, as for a provider that
// never answers). A program of its own: the stuck calls and the WMI state are
// the process's.
#include <gtest/gtest.h>

#include <windows.h>
#include <nb30.h>
#include <wbemidl.h>

#include <atomic>
#include <cwchar>
#include <thread>

#include <json/value.h>

#include "base/unique_handle.h"
#include "machine/machine_id.h"
#include "machine/netbios_testing.h"
#include "machine/system_library.h"
#include "machine/wmi_process_state.h"
#include "stats/data_statistics_imp.h"
#include "stats/result_codes.h"
#include "tests/stats/posted_form.h"
#include "tests/stats/server_list_file.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_files.h"
#include "tests/support/test_json.h"

namespace {

using testing_support::HttpReply;

// Opened once the test is over, so that the stuck calls return at last.
class Gate {
public:
    Gate() : event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    void Open() { ::SetEvent(event_.get()); }
    void Close() { ::ResetEvent(event_.get()); }
    bool WaitOpen(DWORD timeoutMs) const { return ::WaitForSingleObject(event_.get(), timeoutMs) == WAIT_OBJECT_0; }

private:
    base::unique_handle event_;
};

// A gate per test; never destroyed, as stuck threads may outlive their test.
std::atomic<Gate*> stuckCallsRelease{new Gate};
Gate& StuckCallsRelease() { return *stuckCallsRelease.load(); }

// Opened when a WMI query got stuck.
Gate& WmiQueryStuck() {
    static Gate& gate = *new Gate;
    return gate;
}

std::atomic<int> statusQueriesStarted{0};

// The system's Netbios, except that the adapter-status command blocks.
UCHAR APIENTRY NetbiosStuckOnStatus(PNCB block) {
    static machine::SystemLibrary& netapi = *new machine::SystemLibrary(L"netapi32.dll");
    const auto real = netapi.Find<machine::NetbiosFunction>("Netbios");
    if (block->ncb_command == NCBASTAT) {
        ++statusQueriesStarted;
        StuckCallsRelease().WaitOpen(INFINITE);
    }
    return real != nullptr ? real(block) : NRC_SYSTEM;
}

// The enumerator of a query whose provider never answers: no object arrives
// within any time-out; once the gate opens the enumeration is over.
class NeverAnsweringEnumerator final : public IEnumWbemClassObject {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (id == IID_IUnknown || id == IID_IEnumWbemClassObject) {
            *object = static_cast<IEnumWbemClassObject*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;  // COM objects own themselves
        return left;
    }
    HRESULT STDMETHODCALLTYPE Reset() override { return WBEM_S_NO_ERROR; }
    HRESULT STDMETHODCALLTYPE Next(long timeout, ULONG, IWbemClassObject** objects, ULONG* returned) override {
        *returned = 0;
        if (objects != nullptr) *objects = nullptr;
        ++nextCalls;
        WmiQueryStuck().Open();
        const bool over = StuckCallsRelease().WaitOpen(WaitTime(timeout));
        return over ? WBEM_S_FALSE : WBEM_S_TIMEDOUT;
    }
    HRESULT STDMETHODCALLTYPE NextAsync(ULONG, IWbemObjectSink*) override { return WBEM_E_NOT_SUPPORTED; }
    HRESULT STDMETHODCALLTYPE Clone(IEnumWbemClassObject**) override { return WBEM_E_NOT_SUPPORTED; }
    HRESULT STDMETHODCALLTYPE Skip(long timeout, ULONG) override {
        return StuckCallsRelease().WaitOpen(WaitTime(timeout)) ? WBEM_S_FALSE : WBEM_S_TIMEDOUT;
    }

    static std::atomic<int> nextCalls;

private:
    static DWORD WaitTime(long timeout) {
        return timeout == static_cast<long>(WBEM_INFINITE) ? INFINITE : static_cast<DWORD>(timeout);
    }

    std::atomic<ULONG> references_{1};
};
std::atomic<int> NeverAnsweringEnumerator::nextCalls{0};

// The real query, except that the video controllers never answer.
HRESULT StartQueryWithStuckVideoControllers(IWbemServices* services, BSTR language, BSTR query, long flags,
                                            IEnumWbemClassObject** objects) {
    if (std::wcsstr(query, L"Win32_VideoController") != nullptr) {
        *objects = new NeverAnsweringEnumerator;
        return WBEM_S_NO_ERROR;
    }
    return services->ExecQuery(language, query, flags, nullptr, objects);
}

struct SentEvent {
    int result = -1;
    double seconds = 0;
};

class HangingCallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.SetReply(HttpReply::Answer(200, "{\"error\":0}"));
        ASSERT_TRUE(stats_test::WriteServerList(iniPath, stats_test::EventSections({server.Url("/e")})));
        stuckCallsRelease = new Gate;
        WmiQueryStuck().Close();
        machine::ResetWmiProcessStateForTesting();
    }
    void TearDown() override {
        StuckCallsRelease().Open();
        machine::SetNetbiosForTesting(nullptr);
        machine::SetWmiQueryStarterForTesting(nullptr);
    }

    // One event on a thread of its own, as the uninstaller sends it.
    SentEvent Send(const char* code, int flags) {
        SentEvent sent;
        std::thread([&] {
            CDataStatisticsImp service;
            service.SetServerListPath(iniPath.c_str());
            const DWORD start = ::GetTickCount();
            sent.result = service.SubmitEventInst(code, stats_test::kCallerInfo, &flags);
            sent.seconds = (::GetTickCount() - start) / 1000.0;
        }).join();
        return sent;
    }

    Json::Value Record(size_t request) {
        Json::Value record;
        const auto requests = server.Requests();
        if (request >= requests.size()) return record;
        EXPECT_TRUE(testing_support::ParseJson(stats_test::DecodedInfo(requests[request].body), record));
        return record;
    }

    testing_support::HttpTestServer server;
    testing_support::ScratchDir dir{L"hang"};
    std::wstring iniPath = dir / L"Serverlist.ini";
};

TEST_F(HangingCallsTest, AStuckNetBiosQueryCostsTheMachineIdItsAddressAndNoMoreThanItsDeadline) {
    std::string before;
    machine::ComputeMachId(before);
    machine::SetNetbiosForTesting(&NetbiosStuckOnStatus);
    DWORD serial = 0;
    ::GetVolumeInformationA("c:\\", nullptr, 0, &serial, nullptr, nullptr, nullptr, 0);

    const DWORD start = ::GetTickCount();
    std::string stuck;
    machine::ComputeMachId(stuck);
    const DWORD first = ::GetTickCount() - start;
    std::string again;
    machine::ComputeMachId(again);
    const DWORD both = ::GetTickCount() - start;

    EXPECT_EQ(statusQueriesStarted.load(), 1) << "the address status was not asked for";
    EXPECT_EQ(stuck, machine::FormatMachId(machine::AdapterAddress{}, serial));
    EXPECT_EQ(again, stuck);
    EXPECT_LT(first, 10000u);  // the deadline is 3 s
    EXPECT_LT(both - first, 1000u) << "a caller after the deadline waited for the stuck query again";

    StuckCallsRelease().Open();  // the stuck query ends; the next one answers again
    machine::SetNetbiosForTesting(nullptr);
    std::string after;
    const DWORD released = ::GetTickCount();
    while (after != before && ::GetTickCount() - released < 30000) machine::ComputeMachId(after);
    EXPECT_EQ(after, before);
}

TEST_F(HangingCallsTest, AnEventWhoseNetBiosQueryIsStuckGoesOutWithinItsDeadline) {
    Send("12040000", 7);  // the hardware facts are cached from here on
    server.ClearRequests();
    machine::SetNetbiosForTesting(&NetbiosStuckOnStatus);
    const SentEvent sent = Send("12990201", 0);
    EXPECT_EQ(sent.result, stats::kDone);
    EXPECT_LT(sent.seconds, 15.0);  // 3 s for the machine id, then the post
    ASSERT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(Record(0)["MachId"].asString().size(), 16u);
}

TEST_F(HangingCallsTest, AnEventWhoseWmiQueryIsStuckGoesOutWithinItsDeadlineWithoutThoseFacts) {
    machine::SetWmiQueryStarterForTesting(&StartQueryWithStuckVideoControllers);
    const SentEvent sent = Send("12040000", 7);
    EXPECT_EQ(sent.result, stats::kDone);
    EXPECT_GT(NeverAnsweringEnumerator::nextCalls.load(), 0) << "the stuck query was never walked";
    EXPECT_LT(sent.seconds, 20.0);  // the query is given up after 5 s
    ASSERT_EQ(server.RequestCount(), 1u);
    const Json::Value record = Record(0);
    EXPECT_TRUE(record.isMember("CPU"));
    EXPECT_TRUE(record.isMember("Memory"));
    EXPECT_FALSE(record.isMember("Video_Card"));

    // The facts that did not come are read by the next event that asks.
    machine::SetWmiQueryStarterForTesting(nullptr);
    EXPECT_EQ(Send("12060000", 7).result, stats::kDone);
    ASSERT_EQ(server.RequestCount(), 2u);
    EXPECT_TRUE(Record(1).isMember("Video_Card"));
}

TEST_F(HangingCallsTest, AnEventWaitingForItsTurnBehindAStuckQueryStillGoesOut) {
    machine::SetWmiQueryStarterForTesting(&StartQueryWithStuckVideoControllers);
    SentEvent first;
    std::thread holder([&] { first = Send("12040000", 7); });
    // The second asks while the first holds the turn, stuck in its query.
    EXPECT_TRUE(WmiQueryStuck().WaitOpen(60000));
    const SentEvent second = Send("12060000", 7);
    holder.join();
    EXPECT_EQ(first.result, stats::kDone);
    EXPECT_EQ(second.result, stats::kDone);
    EXPECT_LT(second.seconds, 30.0);  // at most 10 s for the turn, 5 s for its own query
    EXPECT_EQ(server.RequestCount(), 2u);
}

}  // namespace
