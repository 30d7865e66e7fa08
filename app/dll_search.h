// The program runs elevated, and its relaunch copy lies in a folder the user
// can write to, so no DLL may ever be taken from the program's own folder.
#pragma once

namespace app {

// Restricts every later LoadLibrary (including delay-loaded imports) to the
// System32 folder, and takes the current directory out of the search. Call
// first thing at entry.
void RestrictDllSearchToSystem32();

}  // namespace app
