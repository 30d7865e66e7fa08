/*
 * Runs a real program in a separate process and watches it from outside, through window messages
 * and properties, its process handle, the files around it and the requests a loopback server
 * recorded. A test gives a StatsServer's port to a Workspace, which writes that port into its own
 * copy of the program. A Wizard then starts that copy on the game folder, so the config has to be
 * written and Ready() checked first. Waits poll up to a timeout and report the result in their
 * return value.
 */
#include "tests/wizard/wizard_session.h"

#include <shlobj.h>

#include <algorithm>

#include "base/file_io.h"
#include "base/text.h"
#include "base/unique_handle.h"
#include "crash/dump_folder.h"
#include "tests/stats/server_list_file.h"
#include "tests/support/engine_test_support.h"
#include "tests/support/test_json.h"
#include "tests/wizard/server_list_resource.h"

namespace wizard_e2e {

namespace {
// Requests to other paths are left out of Events() and Codes(), but RequestCount() does not filter
// by path.
constexpr char kEventPath[] = "/launchersubmit/eventInfoSubmit";
constexpr int kRowTop = 175;
constexpr int kRowHeight = 32;
constexpr int kRowLeft = 145;
constexpr int kRowRight = 770;
}  // namespace

// Rows and choices count from 1, and visibleChoices must not be 0. Row 2, choice 3 of 4: width is
// 625 / 4 = 156, so x = 145 + 312 + 78 = 535 and y = 175 + 32 + 16 = 223.
POINT ChoicePoint(int row, int choice, int visibleChoices) {
    const int width = (kRowRight - kRowLeft) / visibleChoices;
    return POINT{kRowLeft + width * (choice - 1) + width / 2, kRowTop + kRowHeight * (row - 1) + kRowHeight / 2};
}

StatsServer::StatsServer(unsigned short port) : server_(port) { server_.SetReply(testing_support::HttpReply::Answer(200, "{\"error\":0}")); }

std::vector<ReceivedEvent> StatsServer::Events() const {
    std::vector<ReceivedEvent> events;
    for (const testing_support::RecordedRequest& request : server_.Requests()) {
        if (request.path != kEventPath) continue;
        ReceivedEvent event;
        const std::string& body = request.body;
        // rfind at position 0 tests for a prefix. In "code=12990201&..." the '&' is at 13, so 13 -
        // 5 = 8 characters are taken; without an '&' the length is huge and substr takes the rest.
        if (body.rfind("code=", 0) == 0) event.code = body.substr(5, body.find('&') - 5);
        event.infoText = stats_test::DecodedInfo(body);
        // Whatever a failed parse left behind is replaced by a null value, so a test can tell a
        // record that is not JSON.
        if (!testing_support::ParseJson(event.infoText, event.info)) event.info = Json::Value();
        events.push_back(std::move(event));
    }
    return events;
}

// Decodes no records, which keeps polling cheap. A body without the "code=" prefix is skipped
// here, while Events() keeps it with an empty code, so positions in the two lists can differ.
std::vector<std::string> StatsServer::Codes() const {
    std::vector<std::string> codes;
    for (const testing_support::RecordedRequest& request : server_.Requests()) {
        const std::string& body = request.body;
        if (request.path == kEventPath && body.rfind("code=", 0) == 0) codes.push_back(body.substr(5, body.find('&') - 5));
    }
    return codes;
}

size_t StatsServer::RequestCount() const { return server_.RequestCount(); }

bool StatsServer::WaitForEvents(size_t count, DWORD timeoutMs) const {
    return testing_support::WaitUntil([&] { return Codes().size() >= count; }, timeoutMs);
}

bool StatsServer::WaitForCode(const std::string& code, DWORD timeoutMs) const {
    // Polled slowly: every look copies all requests under the server's lock.
    return testing_support::WaitUntil(
        [&] {
            const std::vector<std::string> codes = Codes();
            return std::find(codes.begin(), codes.end(), code) != codes.end();
        },
        timeoutMs, 250);
}

// The handler outlives this call, so it captures delayMs by value. It builds its own acceptance
// and does not consult a reply given to SetReply().
void StatsServer::DelayFileReports(unsigned delayMs) {
    server_.SetHandler([delayMs](const testing_support::RecordedRequest& request) {
        testing_support::HttpReply reply = testing_support::HttpReply::Answer(200, "{\"error\":0}");
        // The '&' belongs to the prefix, so a longer code that merely begins with these digits is
        // not delayed.
        if (request.body.rfind("code=12990201&", 0) == 0) reply.delayMs = delayMs;
        return reply;
    });
}

std::wstring ConfigText(const GameConfig& config) {
    std::wstring text = L"[game]\r\nchsName=" + config.chsName + L"\r\nenName=" + config.enName + L"\r\nGameid=" +
                        config.gameId + L"\r\nGversion=" + config.gameVersion +
                        L"\r\nwebsite=https://127.0.0.1/\r\n[survey]\r\nsurveytoken=" + config.surveyToken +
                        L"\r\nsurveyurl=" + config.surveyUrl + L"\r\n";
    // Entries are numbered from 0 after their count: two values a and b give totalnum=2, 0=a, 1=b.
    // An empty list still writes its section, with totalnum=0.
    auto list = [&text](const wchar_t* section, const std::vector<std::wstring>& values) {
        text += L"[" + std::wstring(section) + L"]\r\ntotalnum=" + std::to_wstring(values.size()) + L"\r\n";
        for (size_t i = 0; i < values.size(); ++i) text += std::to_wstring(i) + L"=" + values[i] + L"\r\n";
    };
    list(L"SkipDir", config.skipDirs);
    list(L"SkipFile", config.skipFiles);
    list(L"shortcut", config.shortcuts);
    return text;
}

namespace {

// Returns full paths, so that dumps of the same name in different folders stay distinct when
// DumpFiles() compares them.
std::vector<std::wstring> DumpsIn(const std::wstring& folder) {
    std::vector<std::wstring> dumps = testing_support::NamesIn(folder, L"*.dmp");
    for (std::wstring& dump : dumps) dump = folder + L"\\" + dump;
    return dumps;
}

}  // namespace

// The dumps already present are recorded before this workspace's program can run; DumpFiles()
// subtracts them later. Each failed step sets error_, which makes Ready() false.
Workspace::Workspace(unsigned short statsPort) : scratch_(L"e2e"), dumpsBefore_(DumpsIn(crash::CrashDumpFolder())) {
    for (const wchar_t* folder : {L"run", L"game", L"outside", L"temp"}) {
        ::CreateDirectoryW((scratch_ / folder).c_str(), nullptr);
    }
    program_ = scratch_ / L"run\\uninst.exe";
    const std::wstring source = testing_support::UninstExePath();
    if (!::CopyFileW(source.c_str(), program_.c_str(), FALSE)) {
        error_ = L"cannot copy " + source;
        return;
    }
    // The list is read from the copy, pointed at the test's port and written back into the copy,
    // so the built program keeps its own resource.
    const std::string builtIn = ReadServerList(program_);
    if (builtIn.empty()) {
        error_ = L"no Serverlist.ini resource in the program";
        return;
    }
    if (!ReplaceServerList(program_, PointServerListAt(builtIn, statsPort))) {
        error_ = L"cannot replace the Serverlist.ini resource";
    }
}

std::vector<std::wstring> Workspace::DumpFiles() const {
    wchar_t current[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, current);
    std::vector<std::wstring> dumps;
    for (const std::wstring& dump : DumpsIn(crash::CrashDumpFolder())) {
        if (std::find(dumpsBefore_.begin(), dumpsBefore_.end(), dump) == dumpsBefore_.end()) dumps.push_back(dump);
    }
    // Dumps in these folders are not compared with the earlier list, so an old one in the test's
    // current directory is reported too.
    for (const std::wstring& folder : {RunDir(), GameDir(), TempDir(), scratch_ / L"outside", std::wstring(current)}) {
        for (const std::wstring& dump : DumpsIn(folder)) dumps.push_back(dump);
    }
    return dumps;
}

// A chosen name is stored in the caller's config, so the test can look for what the program does
// under that name, and a second call keeps it.
bool Workspace::WriteConfig(GameConfig& config) const {
    if (config.enName.empty()) config.enName = testing_support::UniqueName(L"E2eGame");
    return testing_support::WriteUtf16File(Game(L"installedFileList.txt"), ConfigText(config));
}

Wizard::Wizard(const Workspace& workspace) {
    {
        // A child process gets its environment when it is created, so TEMP has to differ only
        // around StartProcess, not during the wait for the window.
        testing_support::ScopedEnvironment temp(L"TEMP", workspace.TempDir());
        process_ = testing_support::StartProcess(workspace.Program(), workspace.GameDir(), workspace.RunDir());
    }
    if (process_.process) window_ = testing_support::WaitForProcessWindow(process_.id, L"UIMainFrame", 30000);
}

Wizard::Wizard(HWND window) : window_(window) {
    ::GetWindowThreadProcessId(window, &process_.id);
    // These rights cover waiting, reading the exit code and terminating. VirtualAllocEx needs
    // PROCESS_VM_OPERATION, so ReserveFreeAddressSpace() reserves nothing through this handle.
    process_.process.reset(
        ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, process_.id));
}

Wizard::~Wizard() {
    // A wait of 0 ms only asks whether the process still runs. Termination is asynchronous, hence
    // the second wait: until the process has ended, its program file and open files cannot be
    // deleted.
    if (process_.process && ::WaitForSingleObject(process_.process.get(), 0) == WAIT_TIMEOUT) {
        ::TerminateProcess(process_.process.get(), 1);
        ::WaitForSingleObject(process_.process.get(), 10000);
    }
}

// Posts and returns at once, which suits a click whose handler does not return soon, such as one
// opening a modal box; ClickAndWait() would block there.
void Wizard::Click(POINT point) const {
    const LPARAM at = MAKELPARAM(point.x, point.y);
    ::PostMessageW(window_, WM_MOUSEMOVE, 0, at);
    ::PostMessageW(window_, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(window_, WM_LBUTTONUP, 0, at);
}

bool Wizard::SendAndWait(UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs) const {
    DWORD_PTR result = 0;
    // Zero means failure or timeout. The handler's own answer goes to result and is ignored, so a
    // message answered with 0 still counts as handled.
    return ::SendMessageTimeoutW(window_, message, wParam, lParam, SMTO_NORMAL, timeoutMs, &result) != 0;
}

bool Wizard::ClickAndWait(POINT point) const {
    const LPARAM at = MAKELPARAM(point.x, point.y);
    // Stops at the first message not handled; each has its own 30-second default, so the whole
    // click can take up to 90 seconds.
    return SendAndWait(WM_MOUSEMOVE, 0, at) && SendAndWait(WM_LBUTTONDOWN, MK_LBUTTON, at) &&
           SendAndWait(WM_LBUTTONUP, 0, at);
}

// Uses up each block size before halving it: 1 GiB, 512 MiB and so on down to minimumBytes, which
// must be above 0 or the loop would not end. MEM_RESERVE takes addresses without committing
// memory.
size_t Wizard::ReserveFreeAddressSpace(size_t minimumBytes) const {
    size_t reserved = 0;
    for (size_t size = size_t(1) << 30; size >= minimumBytes; size /= 2) {
        while (::VirtualAllocEx(process_.process.get(), nullptr, size, MEM_RESERVE, PAGE_NOACCESS) != nullptr) {
            reserved += size;
        }
    }
    return reserved;
}

HWND Wizard::ReasonEdit() const { return ::FindWindowExW(window_, nullptr, L"Edit", nullptr); }

bool Wizard::OnQuestionnairePage() const {
    HWND edit = ReasonEdit();
    // The edit window may exist while hidden, so finding it is not enough.
    return edit != nullptr && ::IsWindowVisible(edit);
}

namespace {
// The property's handle value is itself the number. A missing property or a destroyed window reads
// as 0.
int PropertyNumber(HWND window, const wchar_t* name) {
    return static_cast<int>(reinterpret_cast<INT_PTR>(::GetPropW(window, name)));
}
}  // namespace

int Wizard::Page() const { return PropertyNumber(window_, L"uninst.page"); }

int Wizard::WaitForPageAfter(int page, DWORD timeoutMs) const {
    int shown = page;
    // Each poll stores what it read, so the result is the page that ended the wait. A window that
    // is gone reads as 0 and also ends it, unless `page` is 0.
    testing_support::WaitUntil([&] { return (shown = Page()) != page; }, timeoutMs);
    return shown;
}

bool Wizard::WaitForPage(int page, DWORD timeoutMs) const {
    return testing_support::WaitUntil([&] { return Page() == page; }, timeoutMs);
}

std::wstring FileHolderExe() {
    const std::wstring self = testing_support::SelfPath();
    // Keeps the last backslash: C:\out\wizard\t.exe gives
    // C:\out\wizard\..\machine\file_holder.exe.
    return self.substr(0, self.rfind(L'\\') + 1) + L"..\\machine\\file_holder.exe";
}

testing_support::StartedProcess StartFileHolder(const std::wstring& exe, const std::wstring& file,
                                                const std::wstring& mode) {
    // Only the file is quoted; mode stays bare so that "polite exclusive" arrives as two
    // arguments.
    testing_support::StartedProcess holder = testing_support::StartProcess(exe, L"\"" + file + L"\" " + mode);
    if (holder.process && testing_support::WaitForProcessWindow(holder.id, L"FileHolderWindow", 30000) == nullptr) {
        ::TerminateProcess(holder.process.get(), 1);
        holder = {};
    }
    return holder;
}

bool Wizard::GoOnPastProgramsInTheWay(DWORD timeoutMs) const {
    if (!WaitForPage(kProgramsPage, timeoutMs)) return false;
    // True means the click was handled, not that the next page is already showing.
    return ClickAndWait(kGoOnWithPrograms);
}

Wizard::SurveyOutcome Wizard::WaitForSurveyOutcome(DWORD timeoutMs) const {
    int outcome = 0;
    testing_support::WaitUntil([&] { return (outcome = PropertyNumber(window_, L"uninst.survey")) != 0; }, timeoutMs);
    // After a timeout outcome is still 0, which is kNone.
    return static_cast<SurveyOutcome>(outcome);
}

void Wizard::SetReasonText(const std::wstring& text) const {
    ::SendMessageW(ReasonEdit(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

HWND Wizard::WaitForMessageBox(const std::wstring& caption, DWORD timeoutMs) const {
    // Message boxes share the class #32770 with other dialogs, so the caption tells them apart.
    return testing_support::WaitForProcessWindow(process_.id, L"#32770", timeoutMs, caption);
}

DWORD Wizard::WaitForExit(DWORD timeoutMs) {
    if (!process_.process) return STILL_ACTIVE;
    // The handle stays open after the end, so the exit code can be asked for again.
    if (::WaitForSingleObject(process_.process.get(), timeoutMs) != WAIT_OBJECT_0) return STILL_ACTIVE;
    DWORD code = STILL_ACTIVE;
    ::GetExitCodeProcess(process_.process.get(), &code);
    return code;
}

void HeldFiles::Hold(const std::wstring& path) {
    testing_support::MakeFile(path);
    // Share mode 0 refuses other opens, including those for deletion, until the handle closes. A
    // failed open is stored too, so that AllOpen() can report it.
    handles_.emplace_back(::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
}

bool HeldFiles::AllOpen() const {
    return std::all_of(handles_.begin(), handles_.end(), [](const base::unique_hfile& file) { return bool(file); });
}

std::wstring MessageBoxText(HWND box) {
    constexpr int kMessageTextId = 0xFFFF;  // the static control of a message box
    return testing_support::WindowText(::GetDlgItem(box, kMessageTextId));
}

bool WaitUntilFewerEntries(const std::wstring& root, size_t count, DWORD timeoutMs) {
    // A root that is gone lists as empty and so ends the wait with true, provided count is above
    // 0.
    return testing_support::WaitUntil([&] { return TreeEntries(root).size() < count; }, timeoutMs, 20);
}

std::wstring SpecialFolder(int csidl) { return base::SpecialFolderPath(csidl, true); }

// On failure the key and the values written so far remain, so the caller still has to delete it.
bool CreateKeyWithValues(const std::wstring& path, int valueCount) {
    base::unique_hkey key = testing_support::CreateKey(path);
    if (!key) return false;
    for (int i = 0; i < valueCount; ++i) {
        const std::wstring name = L"Value" + std::to_wstring(i);
        const std::wstring data = L"data " + std::to_wstring(i);
        if (!testing_support::SetText(key.get(), name.c_str(), data)) return false;
    }
    return true;
}

namespace {
// Adds each entry before its contents. `relative` is empty for the root itself; with "data" and an
// entry Map.dat, "data\map.dat" is added.
void CollectEntries(const std::wstring& root, const std::wstring& relative, std::vector<std::wstring>& entries) {
    WIN32_FIND_DATAW entry;
    const std::wstring folder = relative.empty() ? root : root + L"\\" + relative;
    base::unique_hfind search(::FindFirstFileW((folder + L"\\*").c_str(), &entry));
    // A folder that cannot be listed adds nothing below it; its own name was already added by the
    // caller.
    if (!search) return;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = relative.empty() ? name : relative + L"\\" + name;
        entries.push_back(base::LowerAsciiLetters(std::wstring_view(path)));
        const bool folderEntry = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        const bool link = (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        // Junctions and symbolic links to folders are listed but not entered, since they can lead
        // outside the root or back into it.
        if (folderEntry && !link) CollectEntries(root, path, entries);
    } while (::FindNextFileW(search.get(), &entry));
}
}  // namespace

std::vector<std::wstring> TreeEntries(const std::wstring& root) {
    std::vector<std::wstring> entries;
    CollectEntries(root, L"", entries);
    // The order of a directory search depends on the file system; sorting lets two listings be
    // compared directly.
    std::sort(entries.begin(), entries.end());
    return entries;
}

}  // namespace wizard_e2e
