/*
 * Builds the server list a test service reads and decodes what that service posts. A test takes
 * the sections from EventSections, changes them if needed, and writes them with WriteServerList
 * before it hands the path to a service. The warm-up event follows that same path against a local
 * server.
 */
#include "tests/stats/server_list_file.h"

#include "base/text.h"
#include "stats/data_statistics_imp.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_files.h"

namespace stats_test {

std::vector<Section> EventSections(const std::vector<std::string>& urls) {
    std::vector<Section> sections;
    for (const wchar_t* name : {L"SubmitEventInst", L"SubmitEventUpdt", L"SubmitEventDownload"}) {
        Section section;
        section.name = name;
        section.urls = urls;
        sections.push_back(section);
    }
    // Index 1 is SubmitEventUpdt by the order of the loop above; it alone goes without GVersion.
    sections[1].inputKeywords = L"DVersion;GameID;AppVersion";
    return sections;
}

bool WriteServerList(const std::wstring& path, const std::vector<Section>& sections) {
    std::wstring text;
    for (const Section& section : sections) {
        text += L"[" + section.name + L"]\r\n";
        for (size_t i = 0; i < section.urls.size(); ++i) {
            // The first URL has no number: three URLs give SubmitUrl, SubmitUrl1 and SubmitUrl2.
            text += L"SubmitUrl" + (i == 0 ? std::wstring() : std::to_wstring(i)) + L"=" +
                    base::FromUtf8(section.urls[i]) + L"\r\n";
        }
        text += L"InputDataKeyWord=" + section.inputKeywords + L"\r\n";
        text += L"SubmitDataKeyWord=" + section.submitKeywords + L"\r\n\r\n";
    }
    return testing_support::WriteUtf16File(path, text);
}

void FillHardwareCachesWithAFirstEvent() {
    testing_support::HttpTestServer server;
    server.SetReply(testing_support::HttpReply::Answer(200, "{\"error\":0}"));
    testing_support::ScratchDir dir(L"warm");
    WriteServerList(dir / L"Serverlist.ini", EventSections({server.Url("/launchersubmit/eventInfoSubmit")}));
    CDataStatisticsImp service;
    service.SetServerListPath((dir / L"Serverlist.ini").c_str());
    int flags = 7;
    // The result is not looked at.
    service.SubmitEventInst(L"12040000", base::FromUtf8(kCallerInfo).c_str(), &flags);
}

std::string UrlDecode(const std::string& text) {
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i) {
        // An escape needs two characters after the percent sign: "%41" gives "A", while a cut-off
        // "%4" is copied as it stands. Two characters that do not start a hex number make
        // std::stoi throw.
        if (text[i] == '%' && i + 2 < text.size()) {
            decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

std::string DecodedInfo(const std::string& body) {
    const size_t start = body.find("&info=");
    if (start == std::string::npos) return {};
    // Skips the six characters of "&info=" and takes everything up to the end of the body.
    return UrlDecode(body.substr(start + 6));
}

}  // namespace stats_test
