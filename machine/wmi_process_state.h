// For tests only: brings the process back to "WMI never set up, nothing
// cached", so that one test program can show a first and a later set-up; and
// replaces the start of every hardware query, so that a test can have a query
// that never answers (no real WMI class can be made to hang).
#pragma once

#include <windows.h>
#include <wbemidl.h>

namespace machine {

void ResetWmiProcessStateForTesting();

// Called instead of IWbemServices::ExecQuery with the same arguments (no
// context); nullptr gives the real call back.
using WmiQueryStarter = HRESULT (*)(IWbemServices* services, BSTR language, BSTR query, long flags,
                                    IEnumWbemClassObject** objects);
void SetWmiQueryStarterForTesting(WmiQueryStarter starter);

}  // namespace machine
