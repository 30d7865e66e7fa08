// The built-in Serverlist.ini of an uninst.exe copy, pointed at a loopback
// statistics server: the program writes that resource into TEMP at every
// start and submits to the addresses it names. Other resources of a copy (its
// skin) are replaced the same way.
#pragma once

#include <windows.h>

#include <string>

namespace wizard_e2e {

// The STATISCNF 105 resource of `program`; empty when it has none.
std::string ReadServerList(const std::wstring& program);

// `serverList` with the scheme, host and port of every SubmitUrl line
// replaced by "http://127.0.0.1:<port>" (the paths stay).
std::string PointServerListAt(const std::string& serverList, unsigned short port);

// Replaces the STATISCNF 105 resource of `program` (a copy, not running).
bool ReplaceServerList(const std::wstring& program, const std::string& serverList);

// Replaces the resource `type` `id` (the program's language) of `program`
// (a copy, not running) with `bytes`.
bool ReplaceProgramResource(const std::wstring& program, const wchar_t* type, WORD id, const std::string& bytes);

}  // namespace wizard_e2e
