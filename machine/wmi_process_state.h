// For tests only: brings the process back to "WMI never set up, nothing
// cached", so that one test program can show a first and a later set-up.
#pragma once

namespace machine {

void ResetWmiProcessStateForTesting();

}  // namespace machine
