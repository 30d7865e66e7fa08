// The first LAN adapter's address through NetBIOS: enumerate, reset, status.
//
// The reset belongs to the whole process: it cancels the NetBIOS commands
// other threads have outstanding on the adapter, and two queries interleaved
// fail or, under Wine, never return. The statistics threads ask at once, so
// one query runs at a time and callers that ask meanwhile share its answer.
#include <windows.h>
#include <nb30.h>

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "machine/machine_id.h"
#include "machine/system_library.h"

namespace machine {

namespace {

using NetbiosFunction = UCHAR(APIENTRY*)(PNCB);

// The adapter-status record of NCBASTAT: the fixed part of 60 bytes.
constexpr WORD kAdapterStatusSize = 60;
static_assert(sizeof(ADAPTER_STATUS) == kAdapterStatusSize, "NCBASTAT answers a 60-byte record");

bool QueryNetBiosAdapterAddress(AdapterAddress& address) {
    SystemLibrary netapi(L"netapi32.dll");
    const auto netbios = netapi.Find<NetbiosFunction>("Netbios");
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

// One query at a time; a caller that comes while one runs waits for it and
// takes its answer, so callers on many threads cost one query, not one each.
// `running`, `generation` (counts finished queries) and the last answer are
// guarded by `lock`.
class SharedNetBiosQuery {
public:
    bool Ask(AdapterAddress& answer) {
        std::unique_lock<std::mutex> guard(lock_);
        if (running_) {
            const std::uint64_t current = generation_;
            ended_.wait(guard, [&] { return generation_ != current; });
        } else {
            running_ = true;
            guard.unlock();
            AdapterAddress address = {};
            const bool found = QueryNetBiosAdapterAddress(address);
            guard.lock();
            running_ = false;
            ++generation_;
            found_ = found;
            address_ = address;
            ended_.notify_all();
        }
        if (found_) answer = address_;
        return found_;
    }

private:
    std::mutex lock_;
    std::condition_variable ended_;
    bool running_ = false;
    std::uint64_t generation_ = 0;
    bool found_ = false;
    AdapterAddress address_ = {};
};

SharedNetBiosQuery& ProcessNetBiosQuery() {
    static SharedNetBiosQuery query;
    return query;
}

}  // namespace

bool GetNetBiosAdapterAddress(unsigned char address[6]) {
    AdapterAddress answer = {};
    if (!ProcessNetBiosQuery().Ask(answer)) return false;
    std::memcpy(address, answer.data(), answer.size());
    return true;
}

}  // namespace machine
