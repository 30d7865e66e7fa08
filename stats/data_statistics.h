// The statistics service: one object per submission thread, reached through
// CreateDataStatistics and destroyed with ReleaseDataStatistics. Narrow texts
// are GBK (code page 936), wide texts UTF-16. The int operations return the
// result codes of stats/result_codes.h; none of them throws.
#pragma once

#include "base/unique_handle.h"
#include "machine/hardware_flags.h"

namespace stats {

// hardwareFlags: which hardware facts an event record carries.
using machine::HardwareFlag;
using machine::kHardwareMemory;
using machine::kHardwareProcessors;
using machine::kHardwareVideoCards;

}  // namespace stats

// The identifier CreateDataStatistics answers to (letter case is ignored).
constexpr wchar_t kDataStatisticsInterfaceId[] = L"{91095A15-3C46-43b5-BA5F-462064037E59}";

// The virtual functions are declared in the order of the interface's slots;
// keep that order.
class IDataStatisticsUser {
public:
    // code "0" sends the device report instead of an event.
    virtual int SubmitEventInst(const char* code, const char* info, int* hardwareFlags) = 0;
    virtual int SubmitEventInst(const wchar_t* code, const wchar_t* info, int* hardwareFlags) = 0;
    virtual int SubmitEventUpdt(const char* code, const char* info, int* hardwareFlags) = 0;
    virtual int SubmitEventUpdt(const wchar_t* code, const wchar_t* info, int* hardwareFlags) = 0;
    virtual int SubmitEventDownload(const wchar_t* code, const wchar_t* info,
                                    int* hardwareFlags) = 0;
    virtual int SubmitEventDownload(const char* code, const char* info, int* hardwareFlags) = 0;
    virtual void SetServerListPath(const wchar_t* path) = 0;
    virtual void SetServerListPath(const char* path) = 0;
    virtual void SetSessionId(const wchar_t* sessionId) = 0;
    virtual void SetSessionId(const char* sessionId) = 0;
    virtual int AddEventDownloadSeveral(const wchar_t* code, const wchar_t* info,
                                        int* hardwareFlags) = 0;
    virtual int AddEventDownloadSeveral(const char* code, const char* info,
                                        int* hardwareFlags) = 0;
    virtual int SubmitEventDownloadSeveral() = 0;
    // "0x" + 8 hex digits + ", 0x" + 8 hex digits; *capacity in characters.
    virtual int GetMachId(wchar_t* buffer, int* capacity) = 0;
    virtual int GetMachId(char* buffer, int* capacity) = 0;
    virtual ~IDataStatisticsUser() = default;
};

// Always 0. Stores a new service object in *out when interfaceId names this
// interface; otherwise *out is left as it was.
int CreateDataStatistics(const wchar_t* interfaceId, IDataStatisticsUser** out);
// 1 when there is nothing to release; otherwise destroys *object, nulls it, 0.
int ReleaseDataStatistics(IDataStatisticsUser** object);
// The narrow GetMachId of the process-wide service object.
int GetMachIdText(char* buffer, int capacity);

namespace stats {

// Owns an object made by CreateDataStatistics and releases it with
// ReleaseDataStatistics.
struct DataStatisticsTraits {
    static IDataStatisticsUser* invalid() { return nullptr; }
    static void close(IDataStatisticsUser* object) { ReleaseDataStatistics(&object); }
};
using unique_data_statistics = base::UniqueHandle<IDataStatisticsUser*, DataStatisticsTraits>;

}  // namespace stats
