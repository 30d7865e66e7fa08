// CUninstallContext: everything one uninstall run needs — where the game is,
// its configuration, the working-file paths, the survey received, and the
// event threads still sending. Built once, before the main window exists, and
// kept until the process ends.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "uninstall/engine_interfaces.h"
#include "uninstall/event_sender.h"
#include "uninstall/install_folder.h"
#include "uninstall/protected_folders.h"
#include "uninstall/survey_info.h"
#include "uninstall/uninstall_config.h"

class CUninstallContext;

// The one context of the process (set at the start of its constructor), for
// code that runs outside any object, such as the survey reply handler.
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

    // Reports an event to the statistics servers on a submission thread and
    // returns at once: the start, cancel and finish each on a thread of their
    // own, file reports in turn on a few shared threads. Never sends on the
    // window's thread. Narrow texts are GBK; any may be nullptr.
    void SendEvent(const char* code, const char* surveyText, int surveyId, const char* errorText);
    // "12060000" with the questionnaire's answer: the selection mask as 20
    // characters and the free-text answer (sent as GBK when not empty).
    void SendFinishEvent(int surveyMask, const std::wstring& otherReason);
    // Waits for the events sent so far, until 10 s after the close began
    // (its GetTickCount); events not started by then are dropped, those still
    // sending are abandoned.
    void WaitEventThreads(DWORD closeStartTick = ::GetTickCount());

    // The thread of the wizard's window, which must stay responsive: no
    // submission ever runs on it. Set once the window exists, before the
    // uninstall starts; 0 until then.
    void SetWindowThread(DWORD threadId) { windowThread_ = threadId; }
    // Who is told when the survey has arrived; set before RequestSurvey and
    // never changed afterwards.
    void SetSurveyListener(uninstall::ISurveyListener* listener) { surveyListener_ = listener; }
    // Asks the survey server for a questionnaire; the reply arrives later on
    // another thread and is handed to the survey listener. Does nothing
    // without a game id or token.
    void RequestSurvey();
    // Reads a survey reply into the context and tells the survey listener.
    void ParseSurvey(const std::string& reply);

    // The survey as received. Written once by the survey reply handler
    // before SurveyArrived turns true; read only after that.
    SurveyInfo& Survey() { return survey_; }
    bool SurveyArrived() const { return surveyArrived_.load(std::memory_order_acquire); }

private:
    void PrepareStartupData();

    SurveyInfo survey_;  // surveyActive, surveyId, surveyQuestions
    std::atomic<bool> surveyArrived_{false};  // set once survey_ is complete; never written after
    uninstall::EventSender events_;  // the event threads; safe to use from any thread
    uninstall::ISurveyListener* surveyListener_ = nullptr;
    DWORD windowThread_ = 0;
    std::wstring installDir_;
    std::optional<uninstall::FolderIdentity> installFolderIdentity_;
    uninstall::InstallFolderVerdict folderVerdict_ = uninstall::InstallFolderVerdict::NotFullyQualified;
    std::wstring configPath_;
    std::wstring serverListPath_;
    std::unique_ptr<UninstallConfig> config_;
    bool configRead_ = false;
};
