// The one implementation of IDataStatisticsUser: the overloads, each through
// the guarded entry, handing their work to the flows of stats/event_flow.h
// and to the event queue. An object serves one thread at a time; only its
// event queue is shared between threads, and has a lock of its own.
#pragma once

#include <string>

#include "stats/data_statistics.h"
#include "stats/event_flow.h"
#include "stats/event_queue.h"
#include "stats/service_state.h"

class CDataStatisticsImp : public IDataStatisticsUser {
public:
    CDataStatisticsImp();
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

    const std::wstring& ServerListPath() const { return state.serverListPath; }
    const std::string& SessionId() const { return state.sessionId; }

private:
    int Submit(stats::EventSection section, const std::wstring& code, const std::wstring& info,
               const int* hardwareFlags);

    stats::ServiceState state;
    stats::EventQueue queue;
};
