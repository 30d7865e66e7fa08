// For tests only: replaces the Netbios call of the machine-id query, so that
// a test can have one that never returns (the real one cannot be made to hang).
#pragma once

#include <windows.h>
#include <nb30.h>

namespace machine {

using NetbiosFunction = UCHAR(APIENTRY*)(PNCB);

// nullptr gives the system's Netbios back.
void SetNetbiosForTesting(NetbiosFunction netbios);

}  // namespace machine
