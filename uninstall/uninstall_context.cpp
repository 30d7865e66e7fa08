#include "uninstall/uninstall_context.h"

#include <atomic>

#include "uninstall/config_reader.h"
#include "uninstall/install_folder.h"
#include "uninstall/protected_folders.h"
#include "uninstall/startup_data.h"

namespace {
// Written by the constructor and destructor (the window's thread), read by
// the survey reply callback on the data-send client's dispatcher thread.
std::atomic<CUninstallContext*> gContext{nullptr};
}  // namespace

CUninstallContext* UninstallContextInstance() { return gContext.load(); }

CUninstallContext::CUninstallContext(const std::wstring& installDir) {
    gContext.store(this);
    config_ = std::make_unique<UninstallConfig>();
    installDir_ = installDir;
    {
        // Held only while it is judged: an open handle would keep the folder's
        // name alive after the walk removed it. The check judges this very
        // handle, before anything is read or written; a refused folder keeps
        // no identity, so no walk can match it, no statistics file is written,
        // and the entry point explains and the program ends.
        const base::unique_hfile folder = uninstall::OpenFolderNoFollow(installDir_);
        folderVerdict_ = uninstall::CheckInstallFolder(installDir_, folder.get());
        uninstall::FolderIdentity identity;
        if (folderVerdict_ == uninstall::InstallFolderVerdict::Allowed && folder &&
            uninstall::ReadFolderIdentity(folder.get(), identity)) {
            installFolderIdentity_ = identity;
        }
    }
    configPath_ = installDir_ + L"\\installedFileList.txt";
    if (folderVerdict_ != uninstall::InstallFolderVerdict::Allowed) return;
    configRead_ = ReadConfig();
    if (!configRead_) return;
    PrepareStartupData();
}

// A survey reply that arrives later must find no context rather than a
// destroyed one.
CUninstallContext::~CUninstallContext() {
    CUninstallContext* self = this;
    gContext.compare_exchange_strong(self, nullptr);
}

bool CUninstallContext::ReadConfig() { return uninstall::ReadUninstallConfig(configPath_, installDir_, *config_); }

bool CUninstallContext::ExtractResource(UINT resourceId, const wchar_t* resourceType, const std::wstring& path) {
    return uninstall::ExtractResourceToFile(::GetModuleHandleW(nullptr), resourceId, resourceType, path);
}

void CUninstallContext::PrepareStartupData() {
    const std::wstring temp = uninstall::TempDirectory();
    if (temp.empty()) return;  // no temporary folder at all: the statistics find no configuration
    serverListPath_ = temp + L"\\Serverlist.ini";
    ExtractResource(uninstall::kServerListResourceId, uninstall::kStatisticsResourceType, serverListPath_);
    ExtractResource(uninstall::kSystemInfoKeysResourceId, uninstall::kStatisticsResourceType,
                    temp + L"\\SystemInfoKeys.xml");
}
