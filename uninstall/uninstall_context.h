// CUninstallContext: everything one uninstall run needs — where the game is,
// its configuration, the working-file paths and the survey received. Built
// once, before the main window exists, by the window, which keeps it until
// the process ends and hands it to those that need it (the worker, the event
// reporting). Its traffic with the servers lives beside it in the reporting
// library: the events (event_reporting.h) and the survey request
// (survey_request.h).
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "uninstall/install_folder.h"
#include "uninstall/protected_folders.h"
#include "uninstall/survey_handover.h"
#include "uninstall/uninstall_config.h"

class CUninstallContext;

// The one context of the process: the newest one built, none once it is
// destroyed. The only way to the context for code that runs outside any
// object, which is the survey reply callback alone; everything else is
// handed the context by its owner.
CUninstallContext* UninstallContextInstance();

class CUninstallContext {
public:
    explicit CUninstallContext(const std::wstring& installDir);
    ~CUninstallContext();  // the process's instance is gone with it
    CUninstallContext(const CUninstallContext&) = delete;
    CUninstallContext& operator=(const CUninstallContext&) = delete;

    // Reads installedFileList.txt into the configuration; false when it is
    // missing or lacks a required value (the entry point tells the user).
    bool ReadConfig();

    // Writes a resource of this executable byte for byte to `path`, replacing
    // any file there. True only when every byte reached the file.
    bool ExtractResource(UINT resourceId, const wchar_t* resourceType, const std::wstring& path);

    const std::wstring& InstallDir() const { return installDir_; }
    // The identity of the installation directory, read at start-up from the
    // folder itself (never through a link); empty when it could not be
    // opened or was refused. The walk removes a folder only when it still has
    // this identity.
    const std::optional<uninstall::FolderIdentity>& InstallFolderIdentity() const { return installFolderIdentity_; }
    // Whether the installation directory may be uninstalled at all (a drive
    // root, a system or profile folder, or one holding them, may not). Anything
    // but Allowed leaves the configuration unread and no identity kept.
    uninstall::InstallFolderVerdict FolderVerdict() const { return folderVerdict_; }
    const std::wstring& ConfigPath() const { return configPath_; }
    const std::wstring& ServerListPath() const { return serverListPath_; }
    const UninstallConfig& Config() const { return *config_; }
    // Whether the construction read the configuration. A folder that was
    // refused is never read, so this is false for it too.
    bool ConfigRead() const { return configRead_; }

    // The survey of this run, and who owns it when (see SurveyHandover).
    uninstall::SurveyHandover& Survey() { return survey_; }
    const uninstall::SurveyHandover& Survey() const { return survey_; }

private:
    void PrepareStartupData();

    uninstall::SurveyHandover survey_;
    std::wstring installDir_;
    std::optional<uninstall::FolderIdentity> installFolderIdentity_;
    uninstall::InstallFolderVerdict folderVerdict_ = uninstall::InstallFolderVerdict::NotFullyQualified;
    std::wstring configPath_;
    std::wstring serverListPath_;
    std::unique_ptr<UninstallConfig> config_;
    bool configRead_ = false;
};
