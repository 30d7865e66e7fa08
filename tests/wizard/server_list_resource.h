// The built-in Serverlist.ini of an uninst.exe copy, pointed at a loopback
// statistics server: the program writes that resource into TEMP at every
// start and submits to the addresses it names.
#pragma once

#include <string>

namespace wizard_e2e {

// The STATISCNF 105 resource of `program`; empty when it has none.
std::string ReadServerList(const std::wstring& program);

// `serverList` with the scheme, host and port of every SubmitUrl line
// replaced by "http://127.0.0.1:<port>" (the paths stay).
std::string PointServerListAt(const std::string& serverList, unsigned short port);

// Replaces the STATISCNF 105 resource of `program` (a copy, not running).
bool ReplaceServerList(const std::wstring& program, const std::string& serverList);

}  // namespace wizard_e2e
