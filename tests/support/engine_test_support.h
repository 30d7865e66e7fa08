// Helpers of the uninstall engine tests: recorders for what the engine
// reports, file creation with attributes, and directory links.
#pragma once

#include <windows.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/unique_handle.h"
#include "tests/support/test_registry.h"  // the engine's keys are checked with it
#include "uninstall/engine_interfaces.h"
#include "uninstall/progress_handover.h"

namespace testing_support {

// Records the worker side of the progress, in call order.
class RecordingProgress : public uninstall::IUninstallProgress {
public:
    void OnFileReached(int percent) override { percents.push_back(percent); }
    void OnUninstallDone(uninstall::UninstallOutcome outcome) override {
        ++doneCalls;
        lastOutcome = outcome;
    }
    std::vector<int> percents;
    int doneCalls = 0;
    uninstall::UninstallOutcome lastOutcome = uninstall::UninstallOutcome::Finished;
};

// Records the reports; safe to call from the worker thread.
class RecordingReporter : public uninstall::IUninstallReporter {
public:
    void ReportFileNotDeleted(const std::wstring& errorText) override;
    void ReportUninstallFinished() override;
    std::vector<std::wstring> FileErrors() const;
    int FinishedCalls() const;
    HANDLE FinishedEvent() const { return finished_.get(); }
    RecordingReporter();
    ~RecordingReporter();

private:
    mutable std::mutex lock_;
    std::vector<std::wstring> fileErrors_;
    int finishedCalls_ = 0;
    base::unique_handle finished_;
};

// The progress page as a window would show it: every value applied, in order.
class RecordingPage : public uninstall::IUninstallPage {
public:
    void SetProgress(int percent, const std::wstring& percentText) override;
    void ShowFinishedPage() override { ++finishedCalls; }
    void ShowNothingRemoved() override { ++nothingRemovedCalls; }
    std::vector<int> values;
    std::vector<std::wstring> texts;
    int finishedCalls = 0;
    int nothingRemovedCalls = 0;
    bool valueAfterFinish = false;
};

// A real top-level window (never shown) whose procedure drains a
// ProgressHandover into a RecordingPage, as the wizard's window does.
class HandoverWindow {
public:
    HandoverWindow();
    ~HandoverWindow();
    HandoverWindow(const HandoverWindow&) = delete;
    HandoverWindow& operator=(const HandoverWindow&) = delete;

    uninstall::ProgressHandover& Handover() { return *handover_; }
    bool Made() const { return window_.get() != nullptr; }
    // The system's error when the window could not be made.
    DWORD CreateError() const { return createError_; }
    // Runs this thread's message loop until the page switched to step 4 or
    // was told that nothing was removed (two minutes at most).
    void PumpUntilFinished();

    RecordingPage page;
    int wakeUps = 0;
    int wakeUpsWaitingBehindOne = 0;  // a second wake-up found queued while handling one

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    base::unique_hwnd window_;
    DWORD createError_ = 0;
    std::unique_ptr<uninstall::ProgressHandover> handover_;
};

// Writes a small file and gives it `attributes` (FILE_ATTRIBUTE_NORMAL: none).
bool MakeFile(const std::wstring& path, DWORD attributes = FILE_ATTRIBUTE_NORMAL);

// A link at `linkPath` to the folder `targetName` beside it (a name relative to
// the link's folder, such as "..\\outside"). A symbolic link where the system
// makes one; where it only pretends to (Wine's CreateSymbolicLinkW), a Unix
// symbolic link, which Wine shows as a folder with the reparse-point flag.
// Removed on destruction, leaving the target alone.
class ScopedDirectoryLink {
public:
    ScopedDirectoryLink(const std::wstring& linkPath, const std::wstring& targetName);
    ~ScopedDirectoryLink();
    ScopedDirectoryLink(const ScopedDirectoryLink&) = delete;
    ScopedDirectoryLink& operator=(const ScopedDirectoryLink&) = delete;
    bool IsLink() const;  // the link exists and shows as a reparse point

private:
    std::wstring linkPath_;
    bool unixLink_ = false;
};

// A drive letter of its own for a folder of drive C: ("Q:\" then shows that
// folder as the root of a drive). Under Wine a link in the prefix's
// dosdevices folder, made from the Unix side; removed on destruction.
class ScopedDriveLetter {
public:
    explicit ScopedDriveLetter(const std::wstring& folderOnDriveC);
    ~ScopedDriveLetter();
    ScopedDriveLetter(const ScopedDriveLetter&) = delete;
    ScopedDriveLetter& operator=(const ScopedDriveLetter&) = delete;
    // "Q:\"; empty when no letter could be mapped.
    std::wstring Root() const { return mapped_ ? std::wstring(1, letter_) + L":\\" : std::wstring(); }

private:
    std::string DeviceLink() const;  // shell-quoted Unix path
    std::wstring folder_;
    wchar_t letter_ = 0;
    bool mapped_ = false;
};

// The system's message for `error`, as the engine should quote it.
std::wstring MessageOf(DWORD error);

// An all-users special folder (CSIDL_COMMON_...), created when missing.
std::wstring CommonFolder(int csidl);

// A name no other run uses, for registry keys and shortcut folders.
std::wstring UniqueName(const std::wstring& stem);

}  // namespace testing_support
