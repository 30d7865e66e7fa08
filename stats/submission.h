// The one path of every submission to the statistics servers: read the
// submission's section of Serverlist.ini, check the caller's input keywords,
// read the machine facts under the hardware turn, build the body (which
// checks the submit keywords) and post it. A single event, the device report
// and the list of queued events differ only in what they put in.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "machine/wmi_connection.h"
#include "stats/hardware_reading.h"
#include "stats/submit_config.h"

namespace stats {

struct Submission {
    const wchar_t* section = L"";  // of Serverlist.ini: its keywords and the servers it posts to
    // Tested against the section's input keywords; none for a list, whose
    // events were tested when they were queued.
    std::optional<std::wstring_view> info;
    int inputMissing = 0;   // the result when an input keyword is missing
    int submitMissing = 0;  // the result when the body is not built
    // Reads the facts on the submission's connection, under its turn, and
    // keeps them for `buildBody`; a result other than kDone ends the
    // submission with that result.
    std::function<int(machine::WmiConnection& connection)> readFacts;
    // The body of the post from the kept facts, or nullopt when a submit
    // keyword is missing.
    std::function<std::optional<std::string>(const SubmitSection& section)> buildBody;
};

// The result of the posts, or the first failure of the steps above. WMI is
// set up by `hardware` before (its owner decides when) and closed after.
int SubmitToServers(const std::wstring& serverListPath, HardwareReading& hardware, const Submission& submission);

}  // namespace stats
