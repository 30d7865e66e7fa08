// The search for programs in the way and their closing, against real
// processes: file_holder.exe holds a file open and shows a window.
#include "machine/programs_in_the_way.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/unique_handle.h"
#include "machine/program_closing.h"
#include "tests/support/test_files.h"
#include "tests/support/test_process.h"

namespace {

using machine::ProgramInTheWay;
using testing_support::ScratchDir;
using testing_support::StartedProcess;

constexpr auto kSearchDeadline = std::chrono::seconds(10);  // a loaded test machine; the benchmark measures the time

std::wstring FileHolderExe() {
    const std::wstring self = testing_support::SelfPath();
    // The holder program lies beside the test program. The +1 keeps the backslash; with no
    // backslash at all, npos + 1 wraps to 0 and the bare file name is left.
    return self.substr(0, self.rfind(L'\\') + 1) + L"file_holder.exe";
}

// Starts `exe` holding `file` open and waits for its window (shown once the file is open).
StartedProcess StartHolder(const std::wstring& exe, const std::wstring& file, const wchar_t* mode) {
    // The quotes keep a path with spaces, such as one in "Quorvane Game", together as one
    // argument.
    StartedProcess holder = testing_support::StartProcess(exe, L"\"" + file + L"\" " + mode);
    if (holder.process && testing_support::WaitForProcessWindow(holder.id, L"FileHolderWindow") == nullptr) {
        ::TerminateProcess(holder.process.get(), 1);
        // An empty holder tells the caller that the start failed, so no test goes on with a
        // process that may not hold its file yet.
        holder = {};
    }
    return holder;
}

// The pointer leads into the vector passed in, so that vector must outlive it and stay unchanged.
// Null means the process is not listed.
const ProgramInTheWay* Find(const std::vector<ProgramInTheWay>& programs, DWORD processId) {
    const auto found = std::find_if(programs.begin(), programs.end(),
                                    [&](const ProgramInTheWay& program) { return program.processId == processId; });
    return found == programs.end() ? nullptr : &*found;
}

// The fixture has the same name as the search result type, which is why the result is always
// written with its machine:: prefix here.
class ProgramsInTheWay : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testing_support::WriteBytes(game_ / L"data.pak", "pak"));
        ASSERT_TRUE(testing_support::MakeDirectories(game_ / L"bin"));
    }
    // Starts `exe` holding `file` open as `holder_`, and searches the game folder.
    machine::ProgramsInTheWay StartHolderAndSearch(const std::wstring& exe, const std::wstring& file,
                                                   const wchar_t* mode) {
        holder_ = StartHolder(exe, file, mode);
        // A failed start looks like an incomplete search that found nothing. Tests that need to
        // tell the two apart assert holder_.process first.
        if (!holder_.process) return {{}, false};
        return machine::FindProgramsInTheWay(game_.Path(), kSearchDeadline);
    }
    std::vector<ProgramInTheWay> FindGameFileHolder(const wchar_t* mode) {
        return StartHolderAndSearch(FileHolderExe(), game_ / L"data.pak", mode).programs;
    }
    // Returns the programs that are still running after the deadline and keeps the progress
    // reports in order for the tests to look at.
    std::vector<ProgramInTheWay> Close(const std::vector<ProgramInTheWay>& programs, DWORD deadlineMs) {
        return machine::CloseProgramsPolitely(
            programs, deadlineMs, [this](const machine::ClosingProgress& progress) { reports_.push_back(progress); });
    }

    // Members are destroyed from the last to the first, so the order matters: endsHolder_ goes
    // before holder_, and both go before the folders, whose files could not be deleted while the
    // holder has them open.
    ScratchDir game_{L"game"};
    ScratchDir elsewhere_{L"other"};
    StartedProcess holder_;
    testing_support::EndsWithTheTest endsHolder_{holder_};  // before the folders go
    std::vector<machine::ClosingProgress> reports_;
};

TEST_F(ProgramsInTheWay, AProgramOutsideHoldingAGameFileIsFoundAndNamedByItsDescription) {
    const machine::ProgramsInTheWay found = StartHolderAndSearch(FileHolderExe(), game_ / L"data.pak", L"polite");
    ASSERT_TRUE(holder_.process);
    EXPECT_TRUE(found.complete);
    const ProgramInTheWay* program = Find(found.programs, holder_.id);
    ASSERT_NE(program, nullptr);
    // The name is not taken from the file name, which is file_holder.exe. The copy called
    // launcher.exe in the next test is expected to have the same name.
    EXPECT_EQ(program->name, L"Quorvane Test Launcher");
    EXPECT_TRUE(program->holdsFile);
    EXPECT_FALSE(program->runsFromFolder);
    EXPECT_EQ(found.programs.size(), 1u);
}

TEST_F(ProgramsInTheWay, AProgramRunningFromTheFolderIsFound) {
    // The holder is copied into the game folder but holds a file elsewhere, so only its own
    // location can put it on the list.
    const std::wstring inside = game_ / L"bin\\launcher.exe";
    ASSERT_TRUE(::CopyFileW(FileHolderExe().c_str(), inside.c_str(), TRUE));
    const machine::ProgramsInTheWay found = StartHolderAndSearch(inside, elsewhere_ / L"settings.ini", L"polite");
    ASSERT_TRUE(holder_.process);
    const ProgramInTheWay* program = Find(found.programs, holder_.id);
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->runsFromFolder);
    EXPECT_FALSE(program->holdsFile);
    EXPECT_EQ(program->name, L"Quorvane Test Launcher");
    EXPECT_EQ(machine::FileNameOf(program->imagePath), L"launcher.exe");
}

TEST_F(ProgramsInTheWay, AProgramHoldingOnlyAFileOutsideIsNotListed) {
    const machine::ProgramsInTheWay found = StartHolderAndSearch(FileHolderExe(), elsewhere_ / L"save.dat", L"polite");
    ASSERT_TRUE(holder_.process);
    // An empty list proves something only if the search got to its end.
    EXPECT_TRUE(found.complete);
    EXPECT_TRUE(found.programs.empty());
}

// The folder as the player's system may name it, beside a folder whose name
// begins with the game's: only the game folder's own files count.
TEST_F(ProgramsInTheWay, AHeldFileCountsByTheFoldersWholeNameInAnyCaseOrItsShortName) {
    const ScratchDir root(L"names");
    ASSERT_TRUE(testing_support::MakeDirectories(root / L"Quorvane Game"));
    ASSERT_TRUE(testing_support::MakeDirectories(root / L"Quorvane Game2"));
    wchar_t shortFolder[MAX_PATH] = {};
    ASSERT_GT(::GetShortPathNameW((root / L"Quorvane Game").c_str(), shortFolder, MAX_PATH), 0u);
    struct Case {
        const wchar_t* heldFile;
        std::wstring searchedFolder;
        bool listed;
    };
    // In the first row the held file's folder merely begins with the searched name, so it must not
    // count. The other two name the same folder in upper case and by its short name, while the
    // file is opened with different letter case.
    const Case cases[] = {
        {L"Quorvane Game2\\save.dat", root / L"Quorvane Game", false},
        {L"Quorvane Game\\Data.pak", root / L"QUORVANE GAME", true},
        {L"QUORVANE GAME\\data.pak", shortFolder, true},
    };
    for (const Case& c : cases) {
        const StartedProcess holder = StartHolder(FileHolderExe(), root / c.heldFile, L"polite");
        // Ends this row's holder before the next row starts, so the count of programs below is not
        // disturbed by an earlier one. It is declared after holder and is therefore destroyed
        // first.
        const testing_support::EndsWithTheTest endsHolder(holder);
        ASSERT_TRUE(holder.process) << c.heldFile;
        const machine::ProgramsInTheWay found = machine::FindProgramsInTheWay(c.searchedFolder, kSearchDeadline);
        EXPECT_TRUE(found.complete);
        EXPECT_EQ(Find(found.programs, holder.id) != nullptr, c.listed) << c.heldFile << L" in " << c.searchedFolder;
        EXPECT_EQ(found.programs.size(), c.listed ? 1u : 0u) << c.heldFile;
    }
}

TEST_F(ProgramsInTheWay, TheSearchingProcessIsNeverListedThoughItHoldsGameFiles) {
    // Both handles stay open until the test ends, so the search runs while this process holds a
    // game file and the game folder itself.
    const base::unique_hfile own(::CreateFileW((game_ / L"data.pak").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                               OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(own);
    const base::unique_hfile folder(::CreateFileW(game_.Path().c_str(), FILE_LIST_DIRECTORY,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    ASSERT_TRUE(folder);
    const machine::ProgramsInTheWay found = machine::FindProgramsInTheWay(game_.Path(), kSearchDeadline);
    EXPECT_TRUE(found.complete);
    EXPECT_EQ(Find(found.programs, ::GetCurrentProcessId()), nullptr);
    EXPECT_TRUE(found.programs.empty());
}

TEST_F(ProgramsInTheWay, PastItsDeadlineTheSearchSaysItIsIncomplete) {
    // With no time at all the search still returns and does not throw; the flag is what tells the
    // caller not to rely on the list.
    const machine::ProgramsInTheWay found = machine::FindProgramsInTheWay(game_.Path(), std::chrono::milliseconds(0));
    EXPECT_FALSE(found.complete);
}

TEST_F(ProgramsInTheWay, WmCloseEndsAPoliteProgramAndTheProgressSaysSo) {
    const std::vector<ProgramInTheWay> found = FindGameFileHolder(L"polite");
    ASSERT_EQ(found.size(), 1u);

    EXPECT_TRUE(Close(found, machine::kPoliteCloseDeadlineMs).empty());
    // A wait of 0 only asks for the state: the process must already have ended when the closing
    // returns.
    EXPECT_EQ(::WaitForSingleObject(holder_.process.get(), 0), WAIT_OBJECT_0);
    ASSERT_FALSE(reports_.empty());
    // The first report comes before any program has ended, so a display can start at 0 of 1 and
    // finish at 1 of 1.
    EXPECT_EQ(reports_.front().ended, 0u);
    EXPECT_EQ(reports_.back().ended, 1u);
    EXPECT_EQ(reports_.back().total, 1u);
    EXPECT_FALSE(machine::IsStillRunning(found[0]));
    // Ending a program that has already gone is not an error but a result of its own.
    EXPECT_EQ(machine::EndProgram(found[0]), machine::EndResult::AlreadyGone);
}

TEST_F(ProgramsInTheWay, AProgramIgnoringWmCloseStaysUntilItIsEndedByName) {
    const std::vector<ProgramInTheWay> found = FindGameFileHolder(L"stubborn");
    ASSERT_EQ(found.size(), 1u);

    // The stubborn holder ignores the request, so the full second passes and it is returned as
    // left over.
    const std::vector<ProgramInTheWay> left = Close(found, 1000);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].processId, holder_.id);
    ASSERT_FALSE(reports_.empty());
    EXPECT_EQ(reports_.back().ended, 0u);
    // The last report shows exactly the deadline, even if the wait itself took slightly longer.
    EXPECT_EQ(reports_.back().elapsedMs, 1000u);
    EXPECT_TRUE(machine::IsStillRunning(left[0]));

    // A record of another start of that id (a reused id) ends nothing.
    ProgramInTheWay otherStart = left[0];
    // Windows reuses process ids, so a program is known by its id together with its start time.
    // One unit of difference already makes it another program.
    otherStart.startTime += 1;
    EXPECT_EQ(machine::EndProgram(otherStart), machine::EndResult::AlreadyGone);
    // WAIT_TIMEOUT means that the process is still running, so the call above did not touch it.
    EXPECT_EQ(::WaitForSingleObject(holder_.process.get(), 0), WAIT_TIMEOUT);

    EXPECT_EQ(machine::EndProgram(left[0]), machine::EndResult::Ended);
    // The zero wait shows that the process had really ended by the time EndProgram returned.
    EXPECT_EQ(::WaitForSingleObject(holder_.process.get(), 0), WAIT_OBJECT_0);
    EXPECT_FALSE(machine::IsStillRunning(left[0]));
}

// The copy of the uninstaller searches while the first one, inside the game
// folder, waits for it: the first is left out when it is named like the copy.
TEST_F(ProgramsInTheWay, TheFirstUninstallerIsNotListedByItsCopy) {
    struct Case {
        const wchar_t* firstName;
        bool firstListed;
    };
    // The copy is named uninst.exe in both rows, so only the name of the first program changes.
    // Under the same name it is left out; as launcher.exe it is listed like any other program
    // running from the folder.
    const Case cases[] = {{L"uninst.exe", false}, {L"launcher.exe", true}};
    const std::wstring copy = elsewhere_ / L"uninst.exe";
    ASSERT_TRUE(::CopyFileW(FileHolderExe().c_str(), copy.c_str(), FALSE));
    for (const Case& c : cases) {
        const std::wstring first = game_ / c.firstName;
        const std::wstring out = elsewhere_ / L"found.txt";
        ASSERT_TRUE(::CopyFileW(FileHolderExe().c_str(), first.c_str(), FALSE));
        // In this mode the first program starts the copy, giving it the folder to search and the
        // file for the result.
        const StartedProcess started = testing_support::StartProcess(
            first, L"start \"" + copy + L"\" \"" + game_.Path() + L"\" \"" + out + L"\"");
        ASSERT_TRUE(started.process);
        // The result is read after the first program has exited, since it waits for the copy that
        // writes it.
        ASSERT_EQ(testing_support::WaitForExit(started), 0u) << c.firstName;
        std::string ids;
        ASSERT_TRUE(testing_support::ReadBytes(out, ids));
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the text begins with the word.
        EXPECT_EQ(ids.rfind("complete\n", 0), 0u) << ids;
        const bool listed = ids.find("\n" + std::to_string(started.id) + "\n") != std::string::npos;
        EXPECT_EQ(listed, c.firstListed) << c.firstName << ": " << ids;
    }
}

}  // namespace
