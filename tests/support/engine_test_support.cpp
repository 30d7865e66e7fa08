/*
 * Helpers for tests of the uninstall engine: recorders for what it reports, a real window that
 * receives its progress, and file system objects that undo themselves. A wake-up message posted to
 * the window reaches its procedure, which drains the handover into the page; the pump runs until
 * that page has recorded an end. The reporter takes a lock, while the page is used on the window's
 * thread alone. Links and drive letters fall back on or depend on Unix commands under Wine, and
 * their destructors remove what was made.
 */
#include "tests/support/engine_test_support.h"

#include <shlobj.h>

#include <algorithm>
#include <atomic>

#include "base/file_io.h"
#include "base/final_path.h"
#include "base/text.h"
#include "base/unique_handle.h"
#include "tests/support/test_wait.h"
#include "tests/support/unix_command.h"

namespace testing_support {

// A manual-reset event, not signalled at first: once set it stays set, so a wait that begins after
// the finish returns at once.
RecordingReporter::RecordingReporter() : finished_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
RecordingReporter::~RecordingReporter() = default;

void RecordingReporter::ReportFileNotDeleted(const std::wstring& errorText) {
    std::lock_guard<std::mutex> held(lock_);
    fileErrors_.push_back(errorText);
}

void RecordingReporter::ReportUninstallFinished() {
    {
        // The count is raised and the lock released before the event is set, so a thread woken by
        // the event finds the call already counted and the lock free.
        std::lock_guard<std::mutex> held(lock_);
        ++finishedCalls_;
    }
    ::SetEvent(finished_.get());
}

std::vector<std::wstring> RecordingReporter::FileErrors() const {
    // The copy is made under the lock, so the caller can go through it while further errors are
    // being added.
    std::lock_guard<std::mutex> held(lock_);
    return fileErrors_;
}

int RecordingReporter::FinishedCalls() const {
    std::lock_guard<std::mutex> held(lock_);
    return finishedCalls_;
}

void RecordingPage::SetProgress(int percent, const std::wstring& percentText) {
    // Progress that arrives after the finish is still recorded, but flagged, so a test can check
    // the order of the calls.
    if (finishedCalls != 0) valueAfterFinish = true;
    values.push_back(percent);
    texts.push_back(percentText);
}

namespace {
const wchar_t kHandoverWindowClass[] = L"EngineTestHandoverWindow";
}

HandoverWindow::HandoverWindow() {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kHandoverWindowClass;
    ::RegisterClassW(&windowClass);  // fails harmlessly when already registered
    window_.reset(::CreateWindowExW(0, kHandoverWindowClass, L"handover", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                    nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr));
    // Read at once, as later system calls may overwrite the error code.
    if (!window_) createError_ = ::GetLastError();
    ::SetWindowLongPtrW(window_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // Needs the window handle, so it is made last. Messages sent while the window is being created
    // find no object pointer and get the default handling.
    handover_ = std::make_unique<uninstall::ProgressHandover>(window_.get());
}

// The window goes before the handover that posts to it.
HandoverWindow::~HandoverWindow() { window_.reset(); }

// With a deadline, so that a wake-up that never comes (or a window that could
// not be made) fails the test instead of hanging it.
void HandoverWindow::PumpUntilFinished() {
    constexpr ULONGLONG kDeadlineMs = 120000;
    const ULONGLONG deadline = ::GetTickCount64() + kDeadlineMs;
    MSG message;
    while (window_ && page.finishedCalls == 0 && page.nothingRemovedCalls == 0) {
        const ULONGLONG now = ::GetTickCount64();
        // Tested before the subtraction below, which is unsigned and would wrap to a huge wait
        // once the deadline had passed.
        if (now >= deadline) return;
        // The queue is emptied before waiting, because the wait wakes for new input only and not
        // for messages that an earlier look has already seen.
        if (!::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(deadline - now), QS_ALLINPUT);
            continue;
        }
        if (message.message == WM_QUIT) return;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

LRESULT CALLBACK HandoverWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<HandoverWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && message == uninstall::kProgressHandoverMessage) {
        MSG queued;
        // Looks for a second wake-up behind this one without removing it, so a test can tell
        // whether they pile up. Doing this after Drain would also count those posted during the
        // drain.
        if (::PeekMessageW(&queued, window, message, message, PM_NOREMOVE)) ++self->wakeUpsWaitingBehindOne;
        ++self->wakeUps;
        self->handover_->Drain(self->page);
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// Makes a four-byte file, replacing an existing one. The inner block closes the handle, which
// shares the file with nobody, before the attributes are set, so the file can be opened or deleted
// as soon as this returns.
bool MakeFile(const std::wstring& path, DWORD attributes) {
    {
        base::unique_hfile file(
            ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return false;
        DWORD written = 0;
        if (!::WriteFile(file.get(), "data", 4, &written, nullptr)) return false;
    }
    return attributes == FILE_ATTRIBUTE_NORMAL || ::SetFileAttributesW(path.c_str(), attributes);
}

namespace {

// For "C:\a\link" these two give "C:\a" and "link". A path without a backslash comes back whole
// from both, so callers must pass one that has a folder.
std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }
std::wstring NameOf(const std::wstring& path) { return path.substr(path.find_last_of(L'\\') + 1); }

std::string UnixRelative(const std::wstring& name) {
    std::string unix = base::ToUtf8(name);
    for (char& c : unix) {
        if (c == '\\') c = '/';
    }
    // Quoting comes last, so the shell sees the finished name, slashes included, as one word.
    return testing_support::ShellQuoted(unix);
}

}  // namespace

ScopedDirectoryLink::ScopedDirectoryLink(const std::wstring& linkPath, const std::wstring& targetName)
    : linkPath_(linkPath) {
    const std::wstring target = FolderOf(linkPath) + L"\\" + targetName;
    ::CreateSymbolicLinkW(linkPath.c_str(), target.c_str(),
                          SYMBOLIC_LINK_FLAG_DIRECTORY | 0x2 /* SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE */);
    // The link itself is tested, not the result of the call. Only when there is none does the
    // shell try, with a relative target that resolves from the link's own folder.
    if (IsLink()) return;
    const std::string name = testing_support::ShellQuoted(base::ToUtf8(NameOf(linkPath)));
    unixLink_ =
        testing_support::RunUnixScript("ln -s " + UnixRelative(targetName) + " " + name, FolderOf(linkPath)) == 0;
}

ScopedDirectoryLink::~ScopedDirectoryLink() {
    // Nothing is left to do when the link was not made or the test has already removed it.
    // RemoveDirectoryW takes away the link and leaves the target's contents alone; rm is tried
    // only for a link that the shell made.
    if (!IsLink()) return;
    if (::RemoveDirectoryW(linkPath_.c_str())) return;
    if (!unixLink_) return;
    testing_support::RunUnixScript("rm -f " + testing_support::ShellQuoted(base::ToUtf8(NameOf(linkPath_))),
                                   FolderOf(linkPath_));
}

bool ScopedDirectoryLink::IsLink() const {
    const DWORD attributes = ::GetFileAttributesW(linkPath_.c_str());
    // The first test is needed because INVALID_FILE_ATTRIBUTES has all bits set, so a missing path
    // would otherwise pass as a link.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

namespace {

bool DriveRootExists(wchar_t letter) {
    // The backslash matters: "Q:" alone would mean the current folder on that drive.
    const wchar_t root[] = {letter, L':', L'\\', L'\0'};
    return ::GetFileAttributesW(root) != INVALID_FILE_ATTRIBUTES;
}

std::wstring UnixPrefix() {
    wchar_t buffer[MAX_PATH] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"WINEPREFIX", buffer, MAX_PATH);
    // When the buffer is too small the call returns the size it needs, so a length of MAX_PATH or
    // more means that nothing usable was read. An empty result makes ScopedDriveLetter do nothing.
    return length == 0 || length >= MAX_PATH ? std::wstring() : std::wstring(buffer, length);
}

}  // namespace

ScopedDriveLetter::ScopedDriveLetter(const std::wstring& folderOnDriveC) {
    // At least "C:\" must be present, since the three characters are cut off below: "C:\Games\A"
    // becomes "../drive_c/Games/A".
    if (folderOnDriveC.size() < 3 || (folderOnDriveC[0] != L'C' && folderOnDriveC[0] != L'c') || UnixPrefix().empty()) {
        return;
    }
    const DWORD used = ::GetLogicalDrives();
    for (wchar_t candidate = L'Q'; candidate <= L'Y' && letter_ == 0; ++candidate) {
        // Bit 0 stands for A, so Q is bit 16 and Y is bit 24. The first letter that passes both
        // tests is taken.
        if ((used & (1u << (candidate - L'A'))) == 0 && !DriveRootExists(candidate)) letter_ = candidate;
    }
    if (letter_ == 0) return;
    // The link's target is relative to the dosdevices folder, where "c:" is "../drive_c".
    std::string target = "../drive_c/" + base::ToUtf8(folderOnDriveC.substr(3));
    for (char& c : target) {
        if (c == '\\') c = '/';
    }
    const std::string script = "ln -s " + testing_support::ShellQuoted(target) + " " + DeviceLink();
    if (testing_support::RunUnixScript(script, L"C:\\") != 0) return;
    // A link that was made does not prove that the drive can be used, so the root is looked up
    // again. The destructor removes the link either way but waits only for a mapped drive.
    mapped_ = DriveRootExists(letter_);
    folder_ = folderOnDriveC;
}

ScopedDriveLetter::~ScopedDriveLetter() {
    if (letter_ == 0) return;
    testing_support::RunUnixScript("rm -f " + DeviceLink(), L"C:\\");
    if (!mapped_) return;
    // Wine names a folder by the drives it knew a moment ago (it reads them
    // again about once a second): until then the folder, and any new folder
    // that gets its file number once it is deleted, still has a final path on
    // the letter, which would make it a drive root for whoever looks next.
    const std::wstring onLetter = std::wstring(L"\\\\?\\") + letter_ + L":";
    WaitUntil(
        [&] {
            const base::unique_hfile folder(::CreateFileW(folder_.c_str(), FILE_READ_ATTRIBUTES,
                                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
            // A folder that can no longer be opened has no final path on the letter, so the wait
            // is over.
            if (!folder) return true;
            const std::wstring finalPath = base::FinalPathOf(folder.get());
            // Compares only the first six characters, the length of "\\?\Q:", ignoring case. The
            // smaller size keeps a shorter or empty path from being read past its end; it counts
            // as different.
            return ::CompareStringOrdinal(finalPath.c_str(), static_cast<int>(std::min(finalPath.size(), onLetter.size())),
                                          onLetter.c_str(), static_cast<int>(onLetter.size()), TRUE) != CSTR_EQUAL;
        },
        10000);
}

std::string ScopedDriveLetter::DeviceLink() const {
    // The letter is put in lower case, "q:" for Q, because Unix file names are case-sensitive. It
    // must have been chosen before this is called.
    const wchar_t device[] = {static_cast<wchar_t>(letter_ - L'A' + L'a'), L':', L'\0'};
    return testing_support::ShellQuoted(base::ToUtf8(UnixPrefix() + L"/dosdevices/" + device));
}

std::wstring MessageOf(DWORD error) {
    wchar_t buffer[1024];
    // Inserts such as %1 stay as they are, since no arguments are passed. An unknown code gives
    // length 0 and so an empty text; a line end in the system's message is kept.
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                                          LANG_USER_DEFAULT, buffer, 1024, nullptr);
    return std::wstring(buffer, length);
}

std::wstring CommonFolder(int csidl) { return base::SpecialFolderPath(csidl, true); }

std::wstring UniqueName(const std::wstring& stem) {
    static std::atomic<unsigned> counter{0};
    // With stem "t" in process 42 the names are "t42x0", "t42x1" and so on. The x keeps the two
    // numbers apart, and the atomic counter gives threads different names.
    return stem + std::to_wstring(::GetCurrentProcessId()) + L"x" + std::to_wstring(counter++);
}

}  // namespace testing_support
