// The one implementation of IDataStatisticsUser. An object serves one thread
// at a time; only the event queue is shared between threads and has a lock.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

#include "machine/installed_programs.h"
#include "machine/software_detection.h"
#include "machine/wmi_connection.h"
#include "stats/data_statistics.h"

class CDataStatisticsImp : public IDataStatisticsUser {
public:
    CDataStatisticsImp();
    ~CDataStatisticsImp() override;
    CDataStatisticsImp(const CDataStatisticsImp&) = delete;
    CDataStatisticsImp& operator=(const CDataStatisticsImp&) = delete;

    int SubmitEventInst(const char* code, const char* info, int* hardwareFlags) override;
    int SubmitEventInst(const wchar_t* code, const wchar_t* info, int* hardwareFlags) override;
    int SubmitEventUpdt(const char* code, const char* info, int* hardwareFlags) override;
    int SubmitEventUpdt(const wchar_t* code, const wchar_t* info, int* hardwareFlags) override;
    int SubmitEventDownload(const wchar_t* code, const wchar_t* info, int* hardwareFlags) override;
    int SubmitEventDownload(const char* code, const char* info, int* hardwareFlags) override;
    void SetServerListPath(const wchar_t* path) override;
    void SetServerListPath(const char* path) override;
    void SetSessionId(const wchar_t* sessionId) override;
    void SetSessionId(const char* sessionId) override;
    int AddEventDownloadSeveral(const wchar_t* code, const wchar_t* info,
                                int* hardwareFlags) override;
    int AddEventDownloadSeveral(const char* code, const char* info, int* hardwareFlags) override;
    int SubmitEventDownloadSeveral() override;
    int GetMachId(wchar_t* buffer, int* capacity) override;
    int GetMachId(char* buffer, int* capacity) override;

    const std::wstring& ServerListPath() const { return serverListPath; }
    const std::string& SessionId() const { return sessionId; }

private:
    enum class EventSection { Inst, Updt, Download };

    // A hardware reader of the device report, filling hardwareModule.
    using HardwareReader = int (*)(machine::WmiConnection& connection, Json::Value& target);

    void NewSessionId();
    int SubmitEvent(EventSection section, const wchar_t* code, const wchar_t* info,
                    int* hardwareFlags);
    // The record text of an event: the library's members (hardware by the
    // flags, MachId, Mac, OS, Sessionid and, for list elements, Sequence)
    // followed by the caller's info.
    std::wstring BuildRecordText(const std::wstring& info, int hardwareFlags,
                                 std::optional<std::uint64_t> sequence);
    // The record's body, or nullopt when a submit keyword is missing from it.
    std::optional<std::string> BuildEventRecord(const std::wstring& code,
                                                const std::wstring& info, int hardwareFlags);
    int PostToServers(const std::string& body);
    void CollectAdapterLists();

    // The device report (code "0").
    int SubmitDeviceReport(const std::wstring& info);
    // kDone with `body` set, kNoProgramDirectory or kDeviceSubmitMissing.
    int BuildDeviceReport(const std::wstring& info, std::string& body);
    // Runs `reader` when the category's element in SystemInfoKeys.xml has
    // SubmitType "Yes"; the file is parsed anew for every category.
    bool ReadHardwareCategory(const char* element, HardwareReader reader);

    // The queue of events sent as one list. Both hold queueLock throughout.
    int QueueEvent(const wchar_t* code, const wchar_t* info, const int* hardwareFlags);
    int SubmitQueuedEvents();
    // kDone to go on, kQueueNoServerList or kEventInputMissing.
    int CheckListEvent(const std::wstring& info);
    // kDone with `body` set; kQueueInconsistent when the queue lists differ
    // in length; kEventSubmitMissing when no element passed its keyword test.
    int BuildEventList(std::string& body);
    // {"code","info"} of one queued event, or nullopt when a submit keyword
    // is missing from its record.
    std::optional<Json::Value> BuildListElement(const std::wstring& code, const std::wstring& info,
                                                int hardwareFlags);

    machine::WmiConnection wmiConnection;
    machine::CInstalledProgramList installedPrograms;
    std::vector<std::wstring> queuedCodes;
    std::vector<std::wstring> queuedInfos;
    std::vector<int> queuedFlags;
    CRITICAL_SECTION queueLock;  // guards the three queue lists and the pending-event count
    std::uint64_t sequenceCounter = 0;
    std::string sessionId;
    std::wstring systemInfoKeysPath;
    std::wstring serverListPath;
    Json::Value hardwareModule;
    std::string macList;
    std::string ipList;
    std::array<machine::ProgramVersions, machine::kSoftwareCategoryCount> softwareSets;  // detection scratch
    std::string osText;
    std::vector<std::string> submitUrls;
    std::vector<std::string> inputKeywords;
    std::vector<std::string> submitKeywords;
};
