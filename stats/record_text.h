// Text rules of the statistics submissions: how record members are written,
// how bodies are percent-encoded and how a server's acceptance is recognised.
// Pure functions; no Windows calls.
#pragma once

#include <json/value.h>

#include <string>
#include <string_view>

namespace stats {

// Compact JSON of `value`, members of an object in ascending byte order of
// their names; for an object the enclosing braces are left out. Bytes of
// strings other than quote, backslash and control characters are copied
// unchanged (they are GBK, not UTF-8). A line feed follows.
std::string WriteMembers(const Json::Value& value);

// ASCII letters and digits are kept; every other byte becomes "%XX"
// (upper-case hex), the blank included.
std::string UrlEncode(std::string_view bytes);

// A reply accepts a submission when it holds "error":0 (with its quotes,
// without blanks).
bool HasAcceptanceMark(std::string_view reply);

// The text of an event record or of the device report: "{" + members (GBK)
// + the caller's info + "}".
std::wstring EventRecordText(const std::string& membersGbk, std::wstring_view info);

// "code=" + code + "&info=" + the encoded UTF-8 of the record text.
std::string EventBody(std::wstring_view code, std::wstring_view recordText);

// The device report's body: "info=" + the encoded UTF-8 of the report text.
std::string ReportBody(std::wstring_view reportText);

// The event list's body: "data=" + the encoded UTF-8 of the list text, which
// is read as GBK.
std::string ListBody(const std::string& listTextGbk);

}  // namespace stats
