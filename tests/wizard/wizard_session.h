// End-to-end runs of the real uninst.exe: a scratch installation written as
// an installer leaves it, a program copy whose statistics servers are a
// loopback server of the test, the wizard's window driven by mouse messages,
// and the events the server received, decoded.
#pragma once

#include <windows.h>

#include <json/value.h>

#include <memory>
#include <string>
#include <vector>

#include "base/unique_handle.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_files.h"
#include "tests/support/test_process.h"
#include "tests/support/test_registry.h"
#include "tests/support/test_wait.h"

namespace wizard_e2e {

// Where the buttons of the shipped layouts sit (client coordinates, the
// middle of each control).
inline constexpr POINT kCloseButton = {742, 47};
inline constexpr POINT kCancelOnPage1 = {180, 260};
inline constexpr POINT kContinue = {335, 260};
inline constexpr POINT kCancelOnPage2 = {565, 445};
inline constexpr POINT kSubmit = {720, 445};
inline constexpr POINT kFinish = {400, 250};
// The page of programs in the way, as the window publishes it ("uninst.page"),
// and its three choices.
inline constexpr int kProgramsPage = 5;
inline constexpr POINT kClosePrograms = {195, 445};
inline constexpr POINT kGoOnWithPrograms = {401, 445};
inline constexpr POINT kBackFromPrograms = {555, 445};
// A choice box of page 2: the visible choices of a row share its width
// (x 145 to 770); rows are 32 pixels high from y 175.
POINT ChoicePoint(int row, int choice, int visibleChoices);

// One event as the statistics server received it.
struct ReceivedEvent {
    std::string code;
    Json::Value info;      // the decoded record; null when it is not JSON
    std::string infoText;  // the decoded record as sent
};

// A statistics server on loopback that accepts every submission, on `port`
// or on a free one when 0.
class StatsServer {
public:
    explicit StatsServer(unsigned short port = 0);
    unsigned short Port() const { return server_.Port(); }
    // Replaces the acceptance every submission gets (a silent server, say).
    void SetReply(const testing_support::HttpReply& reply) { server_.SetReply(reply); }
    std::vector<ReceivedEvent> Events() const;
    std::vector<std::string> Codes() const;  // in arrival order
    size_t RequestCount() const;
    // Waits until `count` events arrived; false after timeoutMs.
    bool WaitForEvents(size_t count, DWORD timeoutMs) const;
    // Waits until an event with `code` arrived; false after timeoutMs.
    bool WaitForCode(const std::string& code, DWORD timeoutMs) const;
    // Waits until every submission made before the call has been read: once
    // a program has ended, Codes() then holds everything it sent. False
    // after timeoutMs.
    bool WaitUntilEarlierSubmissionsAreRead(DWORD timeoutMs) const {
        return server_.WaitUntilEarlierConnectionsAreRead(timeoutMs);
    }
    // From now on file reports ("12990201") are answered only after delayMs.
    void DelayFileReports(unsigned delayMs);

private:
    testing_support::HttpTestServer server_;
};

struct GameConfig {
    std::wstring chsName = L"测试游戏";
    std::wstring enName;  // a unique one is chosen when empty
    std::wstring gameId = L"4711";
    std::wstring gameVersion = L"3.1.4";
    std::wstring surveyUrl = L"http://127.0.0.1:9/survey/";  // nothing listens there
    std::wstring surveyToken = L"tok";
    std::vector<std::wstring> skipDirs;
    std::vector<std::wstring> skipFiles;
    std::vector<std::wstring> shortcuts;
};

// installedFileList.txt as the installer writes it.
std::wstring ConfigText(const GameConfig& config);

// A scratch folder with the program copy (run\uninst.exe), the game's
// folder (game), a folder beside it (outside) and the TEMP folder the
// program is given (temp).
class Workspace {
public:
    // Not Ready() (the reason in Error()) when the copy cannot be prepared.
    explicit Workspace(unsigned short statsPort);
    bool Ready() const { return error_.empty(); }
    const std::wstring& Error() const { return error_; }

    const std::wstring& Program() const { return program_; }
    // The program's folder, also its current directory (where a crash dump
    // would be written).
    std::wstring RunDir() const { return scratch_ / L"run"; }
    std::wstring GameDir() const { return scratch_ / L"game"; }
    std::wstring Game(const std::wstring& relative) const { return GameDir() + L"\\" + relative; }
    std::wstring Outside(const std::wstring& relative) const { return scratch_ / (L"outside\\" + relative); }
    std::wstring TempDir() const { return scratch_ / L"temp"; }
    bool WriteConfig(GameConfig& config) const;  // picks an enName when it has none
    // Crash dumps ("*.dmp") that came into the program's dump folder since the
    // workspace was made, and any in a folder of the workspace or in the
    // test's current directory.
    std::vector<std::wstring> DumpFiles() const;

private:
    testing_support::ScratchDir scratch_;
    std::vector<std::wstring> dumpsBefore_;
    std::wstring program_;
    std::wstring error_;
};

// The running wizard.
class Wizard {
public:
    // Starts the workspace's program on its game folder, with TEMP set to
    // its temp folder, and waits for the window.
    explicit Wizard(const Workspace& workspace);
    // The wizard behind a window of a process the test did not start itself
    // (the copy a relaunch started).
    explicit Wizard(HWND window);
    ~Wizard();  // kills the program if it still runs
    bool HasWindow() const { return window_ != nullptr; }
    HWND Window() const { return window_; }
    DWORD ProcessId() const { return process_.id; }

    // A left click at a client point of the window.
    void Click(POINT point) const;
    // The same click, sent: true once the window has handled it.
    bool ClickAndWait(POINT point) const;
    // Sends a message and waits until the window has handled it; false when
    // it was not handled within timeoutMs (or the window is gone).
    bool SendAndWait(UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs = 30000) const;
    // The page the window says it shows (its property "uninst.page"), 1 to
    // 4, or kProgramsPage; 0 when the window says nothing.
    int Page() const;
    // Waits until the window shows a page other than `page`; that page, or
    // `page` after timeoutMs.
    int WaitForPageAfter(int page, DWORD timeoutMs) const;
    bool WaitForPage(int page, DWORD timeoutMs) const;
    // What the window made of its survey request (its property
    // "uninst.survey"), once it has an outcome.
    enum class SurveyOutcome { kNone = 0, kNoQuestionnaire = 1, kQuestionnaire = 2 };
    SurveyOutcome WaitForSurveyOutcome(DWORD timeoutMs) const;
    // The other-reason edit window of page 2 (a child of the window).
    HWND ReasonEdit() const;
    // Page 2 is showing: its edit window is visible.
    bool OnQuestionnairePage() const;
    void SetReasonText(const std::wstring& text) const;
    // Waits for the page of programs in the way and chooses to go on without
    // closing them (the test itself holds files of the game); false when the
    // page did not come within timeoutMs.
    bool GoOnPastProgramsInTheWay(DWORD timeoutMs) const;
    // A message box of the program with this caption, or nullptr.
    HWND WaitForMessageBox(const std::wstring& caption, DWORD timeoutMs) const;

    // Reserves every free stretch of the program's address space of at
    // least `minimumBytes`, so that nothing of that size (a thread's stack,
    // say) can be reserved there any more; the bytes reserved.
    size_t ReserveFreeAddressSpace(size_t minimumBytes) const;

    // Waits for the program's end; its exit code, or STILL_ACTIVE.
    DWORD WaitForExit(DWORD timeoutMs);

private:
    testing_support::StartedProcess process_;
    HWND window_ = nullptr;
};

// Files opened by the test without any sharing, so the program's deletions
// fail with a sharing violation.
class HeldFiles {
public:
    void Hold(const std::wstring& path);  // creates the file first
    bool AllOpen() const;

private:
    std::vector<base::unique_hfile> handles_;
};

// The tests' program in the way (tests/machine/file_holder.exe, file
// description "Quorvane Test Launcher"): it holds a file open and shows a
// window until it is closed.
std::wstring FileHolderExe();
// Starts `exe` (that program, or a copy of it) holding `file` open, with
// `mode` "polite" or "stubborn" (it ignores WM_CLOSE), then "exclusive" for a
// file nobody may delete meanwhile; waits for its window, shown once the
// file is open. No process when it did not start or show its window.
testing_support::StartedProcess StartFileHolder(const std::wstring& exe, const std::wstring& file,
                                                const std::wstring& mode);

// Text of the message box's message (its static control).
std::wstring MessageBoxText(HWND box);

using testing_support::WaitUntilGone;
// Waits until fewer than `count` files and folders are left below `root`
// (the walk has begun); false after timeoutMs. It lists the folder: call it
// once the wizard has left page 1, or the test is a program in the way.
bool WaitUntilFewerEntries(const std::wstring& root, size_t count, DWORD timeoutMs);

// The game's registry keys live below these keys of HKEY_LOCAL_MACHINE.
inline const std::wstring kUninstallList = L"SoftWare\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
inline const std::wstring kMaker = L"SoftWare\\Quorvane\\";

// A special folder (CSIDL_...), created when missing; empty when unknown.
std::wstring SpecialFolder(int csidl);

// A key below HKEY_LOCAL_MACHINE (the program's view) with `valueCount` text values.
bool CreateKeyWithValues(const std::wstring& path, int valueCount);
using testing_support::DeleteKeyTree;

// Every file and folder below `root`, relative, lower-cased, sorted.
std::vector<std::wstring> TreeEntries(const std::wstring& root);

}  // namespace wizard_e2e
