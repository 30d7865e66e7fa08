#include "machine/wmi_connection.h"

#include <atomic>

#include "machine/hardware_cache.h"
#include "machine/wmi_process_state.h"

namespace machine {

namespace {

// Set once and read by every submitting thread without a lock of its own.
std::atomic<bool> wmiReady{false};

std::atomic<long> setUpCount{0};
std::atomic<long> closeCount{0};
std::atomic<long> coInitializeSucceededCount{0};
std::atomic<long> coUninitializeCount{0};

int ConnectToCimv2(WmiConnection& connection) {
    const HRESULT security = ::CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                                    RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
    if (FAILED(security) && security != RPC_E_TOO_LATE) {
        wmiReady = true;  // the readers find no services and fall back to their caches
        return kWmiConnected;
    }
    if (FAILED(::CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                  connection.locator.putVoid()))) {
        return kWmiConnectFailed;
    }
    base::ScopedBstr nameSpace(L"root\\CIMV2");
    const HRESULT connected = connection.locator->ConnectServer(nameSpace.get(), nullptr, nullptr, nullptr, 0,
                                                                nullptr, nullptr, connection.services.put());
    if (FAILED(connected)) return kWmiConnectFailed;
    if (FAILED(::CoSetProxyBlanket(connection.services.get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                                   RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE))) {
        return kWmiConnectFailed;
    }
    wmiReady = true;
    return kWmiConnected;
}

}  // namespace

int ConnectWmi(WmiConnection& connection, WmiConnectMode mode) {
    if (wmiReady && mode != WmiConnectMode::Force) return kWmiAlreadySetUp;
    ++setUpCount;
    connection.com.emplace();
    if (!connection.com->succeeded()) return kWmiConnectFailed;
    ++coInitializeSucceededCount;
    return ConnectToCimv2(connection);
}

int DisconnectWmi(WmiConnection& connection) {
    ++closeCount;
    connection.services.reset();
    connection.locator.reset();
    if (connection.com && connection.com->succeeded()) ++coUninitializeCount;
    connection.com.reset();  // a repeated close finds nothing to undo
    return 1;
}

bool IsWmiReady() { return wmiReady; }

WmiActivityCounts GetWmiActivityCounts() {
    WmiActivityCounts counts;
    counts.setUps = setUpCount;
    counts.closes = closeCount;
    counts.coInitializeSucceeded = coInitializeSucceededCount;
    counts.coUninitializeCalls = coUninitializeCount;
    return counts;
}

void ResetWmiProcessStateForTesting() {
    wmiReady = false;
    ClearHardwareCachesForTesting();
}

}  // namespace machine
