// The first LAN adapter's address through NetBIOS: enumerate, reset, status.
//
// The reset belongs to the whole process: it cancels the NetBIOS commands
// other threads have outstanding on the adapter, and two queries interleaved
// fail or, under Wine, never return. The statistics threads ask at once, so
// one query runs at a time and callers that ask meanwhile share its answer.
// The query runs on a thread of its own, and callers wait for it only until
// its deadline: a NetBIOS call that never returns must not hold every event.
#include <windows.h>
#include <nb30.h>
#include <process.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "base/unique_handle.h"
#include "machine/machine_id.h"
#include "machine/netbios_testing.h"
#include "machine/system_library.h"

namespace machine {

namespace {

// The adapter-status record of NCBASTAT: the fixed part of 60 bytes.
constexpr WORD kAdapterStatusSize = 60;
static_assert(sizeof(ADAPTER_STATUS) == kAdapterStatusSize, "NCBASTAT answers a 60-byte record");

// How long callers wait for a running query, counted from its start.
constexpr auto kQueryDeadline = std::chrono::seconds(3);

std::atomic<NetbiosFunction> netbiosForTesting{nullptr};

bool QueryNetBiosAdapterAddress(AdapterAddress& address) {
    SystemLibrary netapi(L"netapi32.dll");
    NetbiosFunction netbios = netbiosForTesting.load();
    if (netbios == nullptr) netbios = netapi.Find<NetbiosFunction>("Netbios");
    if (netbios == nullptr) return false;

    NCB block;
    LANA_ENUM adapters;
    std::memset(&block, 0, sizeof block);
    block.ncb_command = NCBENUM;  // the first enumeration only primes NetBIOS
    netbios(&block);

    std::memset(&block, 0, sizeof block);
    std::memset(&adapters, 0, sizeof adapters);
    block.ncb_command = NCBENUM;
    block.ncb_buffer = reinterpret_cast<PUCHAR>(&adapters);
    block.ncb_length = sizeof adapters;
    if (netbios(&block) != NRC_GOODRET) return false;

    std::memset(&block, 0, sizeof block);
    block.ncb_command = NCBRESET;
    block.ncb_lana_num = adapters.lana[0];
    if (netbios(&block) != NRC_GOODRET) return false;

    ADAPTER_STATUS status;
    std::memset(&block, 0, sizeof block);
    std::memset(&status, 0, sizeof status);
    block.ncb_command = NCBASTAT;
    block.ncb_lana_num = adapters.lana[0];
    block.ncb_callname[0] = '*';
    block.ncb_buffer = reinterpret_cast<PUCHAR>(&status);
    block.ncb_length = kAdapterStatusSize;
    if (netbios(&block) != NRC_GOODRET) return false;

    std::memcpy(address.data(), status.adapter_address, address.size());
    return true;
}

// One query at a time, on a thread of its own; a caller that comes while one
// runs takes its answer, so callers on many threads cost one query, not one
// each. Every caller waits at most until the running query's deadline; one
// that comes after the deadline of a query still running gets no answer at
// once. `running_`, `started_`, `generation_` (counts finished queries) and
// the last answer are guarded by `lock_`.
class SharedNetBiosQuery {
public:
    bool Ask(AdapterAddress& answer) {
        std::unique_lock<std::mutex> guard(lock_);
        const std::uint64_t current = generation_;
        if (!running_ && !StartQuery(guard)) {
            // No thread for it: query here, without a deadline, rather than never.
            guard.unlock();
            RunQuery();
            guard.lock();
        }
        if (!ended_.wait_until(guard, started_ + kQueryDeadline, [&] { return generation_ != current; })) {
            return false;  // the query is stuck: no address, as when NetBIOS fails
        }
        if (found_) answer = address_;
        return found_;
    }

private:
    bool StartQuery(std::unique_lock<std::mutex>& guard) {
        running_ = true;
        started_ = std::chrono::steady_clock::now();
        guard.unlock();
        // Thread: one NetBIOS query; ends when the query returns.
        const uintptr_t thread = _beginthreadex(nullptr, 0, &SharedNetBiosQuery::QueryThread, this, 0, nullptr);
        guard.lock();
        if (thread == 0) return false;  // still running_: the caller runs it
        base::unique_handle detached(reinterpret_cast<HANDLE>(thread));
        return true;
    }

    static unsigned __stdcall QueryThread(void* self) {
        static_cast<SharedNetBiosQuery*>(self)->RunQuery();
        return 0;
    }

    void RunQuery() {
        AdapterAddress address = {};
        const bool found = QueryNetBiosAdapterAddress(address);
        std::lock_guard<std::mutex> guard(lock_);
        running_ = false;
        ++generation_;
        found_ = found;
        address_ = address;
        ended_.notify_all();
    }

    std::mutex lock_;
    std::condition_variable ended_;
    bool running_ = false;
    std::chrono::steady_clock::time_point started_;
    std::uint64_t generation_ = 0;
    bool found_ = false;
    AdapterAddress address_ = {};
};

SharedNetBiosQuery& ProcessNetBiosQuery() {
    // Never destroyed: a stuck query thread may still use it when the process exits.
    static SharedNetBiosQuery& query = *new SharedNetBiosQuery;
    return query;
}

}  // namespace

bool GetNetBiosAdapterAddress(unsigned char address[6]) {
    AdapterAddress answer = {};
    if (!ProcessNetBiosQuery().Ask(answer)) return false;
    std::memcpy(address, answer.data(), answer.size());
    return true;
}

void SetNetbiosForTesting(NetbiosFunction netbios) { netbiosForTesting = netbios; }

}  // namespace machine
