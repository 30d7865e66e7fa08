// FileUpload and FileDownload: one transfer each on a detached thread of its own.
#include <thread>
#include <utility>
#include <vector>

#include "net/data_send.h"

namespace {

std::string TextOrEmpty(const char* text) { return text != nullptr ? text : ""; }

struct UploadRecord {
    std::string url;
    std::string filePath;
    std::string cookie;
    std::string query;
    std::string tag;
    // A copy of the caller's table with its terminating null: the caller's
    // array need not outlive the call.
    std::vector<DataSendCallback> callbacks;
    int callbackIndex = 0;
    net::ProgressCallback progress = nullptr;
    void* progressData = nullptr;
};

struct DownloadRecord {
    std::string url;
    std::wstring filePath;
    std::string cookie;
    void* progressData = nullptr;
    net::ProgressCallback progress = nullptr;
};

void Upload(const UploadRecord& record) {
    const std::string address = record.url + "?" + record.query;
    std::string response;
    net::UploadFile(record.progressData, address.c_str(), record.cookie.c_str(), record.filePath.c_str(), response,
                    record.progress);
    IDataSendUser* user = IDataSendUser::GetInstance(record.callbacks.data());
    if (user != nullptr) user->QueueResult(IDataSendUser::Result{std::move(response), record.query, record.tag,
                                                                 record.callbackIndex});
}

}  // namespace

void FileUpload(const char* query, const char* url, const char* filePath, const char* cookie,
                const DataSendCallback* callbacks, int callbackIndex, net::ProgressCallback progress,
                void* progressData, const char* tag) {
    try {
        UploadRecord record;
        record.url = TextOrEmpty(url);
        record.filePath = TextOrEmpty(filePath);
        record.cookie = TextOrEmpty(cookie);
        record.query = TextOrEmpty(query);
        record.tag = TextOrEmpty(tag);
        for (; callbacks != nullptr && *callbacks != nullptr; ++callbacks) record.callbacks.push_back(*callbacks);
        record.callbacks.push_back(nullptr);
        record.callbackIndex = callbackIndex;
        record.progress = progress;
        record.progressData = progressData;
        // Upload thread: one transfer, then its result is queued; ends after that.
        std::thread([record = std::move(record)] {
            try {
                Upload(record);
            } catch (...) {
            }
        }).detach();
    } catch (...) {  // nothing leaves an exported function
    }
}

void FileDownload(const char* url, const wchar_t* filePath, const char* cookie, net::ProgressCallback progress,
                  void* progressData) {
    try {
        DownloadRecord record{TextOrEmpty(url), filePath != nullptr ? filePath : L"", TextOrEmpty(cookie),
                              progressData, progress};
        // Download thread: one transfer into the file; reports nothing.
        std::thread([record = std::move(record)] {
            try {
                net::DownloadToFile(record.url.c_str(), record.filePath.c_str(), record.cookie.c_str(),
                                    record.progress, record.progressData);
            } catch (...) {
            }
        }).detach();
    } catch (...) {
    }
}
