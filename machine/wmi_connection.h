// The WMI connection of one statistics submission, and the process-wide
// "WMI set up" flag. ConnectWmi initialises COM on the calling thread and
// connects to root\CIMV2; DisconnectWmi, on the same thread, undoes it.
#pragma once

#include <windows.h>
#include <wbemidl.h>

#include <optional>

#include "base/com_ptr.h"

namespace machine {

struct WmiConnection {
    // The set-up's COM initialisation of the thread; empty until a set-up ran.
    // First, so that the pointers below are released before it is undone.
    std::optional<base::ScopedCoInitialize> com;
    base::ComPtr<IWbemServices> services;  // null when not connected
    base::ComPtr<IWbemLocator> locator;
};

// Results of ConnectWmi.
constexpr int kWmiConnectFailed = 0;
constexpr int kWmiConnected = 1;
constexpr int kWmiAlreadySetUp = 17;

enum class WmiConnectMode { IfNotSetUp, Force };

// 17 when the process already set WMI up and the mode is not Force (nothing
// done); otherwise 1 on success, 0 on failure. A CoInitializeSecurity failure
// other than RPC_E_TOO_LATE marks the process as set up and returns 1 with
// no services. Every call that does not return 17 is to be closed with
// DisconnectWmi on the same thread.
int ConnectWmi(WmiConnection& connection, WmiConnectMode mode);

// Releases the pointers, then undoes this connection's CoInitialize when it
// succeeded (S_OK or S_FALSE: each success is balanced, as everywhere in the
// program). A repeated close does nothing more. The process-wide flag stays.
// Returns 1.
int DisconnectWmi(WmiConnection& connection);

// True once a ConnectWmi of this process succeeded; never cleared.
bool IsWmiReady();

// Process-wide tallies, so that callers can check that every set-up is
// closed: setUps counts ConnectWmi calls that did not return 17, closes
// counts DisconnectWmi calls; coInitializeSucceeded and coUninitializeCalls
// count the CoInitialize calls that succeeded and the CoUninitialize calls
// made here.
struct WmiActivityCounts {
    long setUps = 0;
    long closes = 0;
    long coInitializeSucceeded = 0;
    long coUninitializeCalls = 0;
};
WmiActivityCounts GetWmiActivityCounts();

}  // namespace machine
