// Construction, the setters, the machine id and the narrow overloads, which
// convert their GBK texts and then do the wide overload's work.
#include "stats/data_statistics_imp.h"

#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cwchar>

#include "base/text.h"
#include "machine/machine_id.h"
#include "stats/entry_guard.h"
#include "stats/machine_id_text.h"

namespace {

std::wstring WideText(const wchar_t* text) { return text != nullptr ? text : L""; }
std::wstring FromGbkText(const char* text) {
    return text != nullptr ? base::FromGbk(text) : std::wstring();
}

// The session id of a new object: the first field of a fresh GUID as eight
// upper-case hex digits; empty when no GUID can be made.
std::string NewSessionId() {
    GUID guid;
    if (FAILED(::CoCreateGuid(&guid))) return {};
    char text[9];
    std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(guid.Data1));
    return text;
}

// The machine-id text, computed afresh; empty when the id is too short.
std::string CurrentMachIdText() {
    std::string machId;
    machine::ComputeMachId(machId);
    return stats::MachIdText(machId);
}

// The service object behind GetMachIdText: made at static initialisation,
// gone at process exit; only read (GetMachId keeps no state of its own).
CDataStatisticsImp processWideStatistics;

}  // namespace

namespace stats::testing {
void (*beforeWorkHook)() = nullptr;
}  // namespace stats::testing

CDataStatisticsImp::CDataStatisticsImp() { state.sessionId = NewSessionId(); }

int CDataStatisticsImp::Submit(stats::EventSection section, const std::wstring& code, const std::wstring& info,
                               const int* hardwareFlags) {
    return stats::SubmitEvent(section, code, info, hardwareFlags != nullptr ? *hardwareFlags : 0, state);
}

int CDataStatisticsImp::SubmitEventInst(const char* code, const char* info, int* hardwareFlags) {
    return stats::RunGuarded(
        [&] { return Submit(stats::EventSection::Inst, FromGbkText(code), FromGbkText(info), hardwareFlags); });
}

int CDataStatisticsImp::SubmitEventInst(const wchar_t* code, const wchar_t* info, int* hardwareFlags) {
    return stats::RunGuarded(
        [&] { return Submit(stats::EventSection::Inst, WideText(code), WideText(info), hardwareFlags); });
}

int CDataStatisticsImp::SubmitEventUpdt(const char* code, const char* info, int* hardwareFlags) {
    return stats::RunGuarded(
        [&] { return Submit(stats::EventSection::Updt, FromGbkText(code), FromGbkText(info), hardwareFlags); });
}

int CDataStatisticsImp::SubmitEventUpdt(const wchar_t* code, const wchar_t* info, int* hardwareFlags) {
    return stats::RunGuarded(
        [&] { return Submit(stats::EventSection::Updt, WideText(code), WideText(info), hardwareFlags); });
}

int CDataStatisticsImp::SubmitEventDownload(const wchar_t* code, const wchar_t* info, int* hardwareFlags) {
    return stats::RunGuarded(
        [&] { return Submit(stats::EventSection::Download, WideText(code), WideText(info), hardwareFlags); });
}

int CDataStatisticsImp::SubmitEventDownload(const char* code, const char* info, int* hardwareFlags) {
    return stats::RunGuarded([&] {
        return Submit(stats::EventSection::Download, FromGbkText(code), FromGbkText(info), hardwareFlags);
    });
}

void CDataStatisticsImp::SetServerListPath(const wchar_t* path) {
    stats::RunGuardedVoid([&] { state.serverListPath = WideText(path); });
}

void CDataStatisticsImp::SetServerListPath(const char* path) {
    stats::RunGuardedVoid([&] { state.serverListPath = FromGbkText(path); });
}

void CDataStatisticsImp::SetSessionId(const wchar_t* id) {
    stats::RunGuardedVoid([&] { state.sessionId = base::ToGbk(WideText(id)); });
}

void CDataStatisticsImp::SetSessionId(const char* id) {
    stats::RunGuardedVoid([&] { state.sessionId = id != nullptr ? id : ""; });
}

int CDataStatisticsImp::AddEventDownloadSeveral(const wchar_t* code, const wchar_t* info, int* hardwareFlags) {
    return stats::RunGuarded([&] { return queue.Add(code, info, hardwareFlags, state.serverListPath); });
}

int CDataStatisticsImp::AddEventDownloadSeveral(const char* code, const char* info, int* hardwareFlags) {
    return stats::RunGuarded([&] {
        // A null text stays null: it is refused, not queued as an empty one.
        const std::wstring wideCode = FromGbkText(code);
        const std::wstring wideInfo = FromGbkText(info);
        return queue.Add(code != nullptr ? wideCode.c_str() : nullptr, info != nullptr ? wideInfo.c_str() : nullptr,
                         hardwareFlags, state.serverListPath);
    });
}

int CDataStatisticsImp::SubmitEventDownloadSeveral() {
    return stats::RunGuarded([&] { return queue.Submit(state.serverListPath, state.sessionId); });
}

int CDataStatisticsImp::GetMachId(char* buffer, int* capacity) {
    const std::string text = CurrentMachIdText();
    if (text.empty()) return stats::kNotDone;
    return stats::CopyMachIdText(text, buffer, capacity != nullptr ? *capacity : 0);
}

int CDataStatisticsImp::GetMachId(wchar_t* buffer, int* capacity) {
    const std::string text = CurrentMachIdText();
    if (text.empty()) return stats::kNotDone;
    return stats::CopyMachIdText(base::FromGbk(text), buffer, capacity != nullptr ? *capacity : 0);
}

int CreateDataStatistics(const wchar_t* interfaceId, IDataStatisticsUser** out) {
    if (interfaceId == nullptr || out == nullptr) return 0;
    if (::_wcsicmp(interfaceId, kDataStatisticsInterfaceId) != 0) return 0;
    try {
        *out = new CDataStatisticsImp();
    } catch (...) {
        *out = nullptr;  // out of memory
    }
    return 0;
}

int ReleaseDataStatistics(IDataStatisticsUser** object) {
    if (object == nullptr || *object == nullptr) return 1;
    delete *object;
    *object = nullptr;
    return 0;
}

int GetMachIdText(char* buffer, int capacity) {
    return processWideStatistics.GetMachId(buffer, &capacity);
}
