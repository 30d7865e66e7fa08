// Where the program keeps its cookies, and the two rules that choose between
// an explicit Cookie header and that cookie jar for a transfer.
#pragma once

#include <curl/curl.h>

#include <string>

namespace net {

// The current user's cookies folder followed by "\VazeClientCookie.txt"; just
// the file name with its backslash when the folder is unknown. Computed on
// first use and kept for the life of the process. The folder comes from the
// wide shell call, so a profile whose name the ANSI code page cannot spell
// still gets its jar.
std::wstring CookieJarWidePath();

// The same path in UTF-8: libcurl is built with Unicode file names and takes
// every file name in that form.
std::string CookieJarPath();

// For requests that may create the jar: a non-empty cookie is sent as the
// Cookie header and the jar is left alone. Otherwise the jar is used (read
// before, rewritten after the transfer) once its folders exist; when they
// cannot be made, no cookie handling at all.
void ApplyCookieRuleCreatingFolders(CURL* handle, const char* cookie);

// The same without the existence test and folder creation.
void ApplyCookieRule(CURL* handle, const char* cookie);

}  // namespace net
