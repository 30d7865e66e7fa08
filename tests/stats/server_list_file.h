// Serverlist.ini files written by the tests, and the decoding of the bodies
// the statistics service posts.
#pragma once

#include <string>
#include <vector>

namespace stats_test {

struct Section {
    std::wstring name;
    std::vector<std::string> urls;  // SubmitUrl, SubmitUrl1, ...
    std::wstring inputKeywords = L"DVersion;GameID;GVersion;AppVersion";
    std::wstring submitKeywords = L"MachId;Mac;OS";
};

// The three event sections, each with the given URLs.
std::vector<Section> EventSections(const std::vector<std::string>& urls);

// Writes the sections as a UTF-16 INI file; false when it cannot be written.
bool WriteServerList(const std::wstring& path, const std::vector<Section>& sections);

// The inverse of the service's percent-encoding.
std::string UrlDecode(const std::string& text);

// The decoded "info" field of a body "code=...&info=..."; empty without one.
std::string DecodedInfo(const std::string& body);

// Only the first WMI set-up of a process connects, and the hardware readers
// answer later flows from the caches it filled: a program whose events ask
// for hardware facts makes this single event, which asks for every hardware
// block, its first flow.
void FillHardwareCachesWithAFirstEvent();

// The caller's info text the uninstaller sends with its events.
constexpr char kCallerInfo[] =
    ",\"DVersion\":\"1.8\",\"Machid\":\"0x01234567, 0x89ABCDEF\",\"AppVersion\":\"1.0.0.0\","
    "\"GameID\":\"123\",\"GVersion\":\"2.0\"";

}  // namespace stats_test
