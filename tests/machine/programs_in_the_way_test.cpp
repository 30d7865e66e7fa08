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
    return self.substr(0, self.rfind(L'\\') + 1) + L"file_holder.exe";
}

// Starts `exe` holding `file` open and waits for its window (shown once the file is open).
StartedProcess StartHolder(const std::wstring& exe, const std::wstring& file, const wchar_t* mode) {
    StartedProcess holder = testing_support::StartProcess(exe, L"\"" + file + L"\" " + mode);
    if (holder.process && testing_support::WaitForProcessWindow(holder.id, L"FileHolderWindow") == nullptr) {
        ::TerminateProcess(holder.process.get(), 1);
        holder = {};
    }
    return holder;
}

const ProgramInTheWay* Find(const std::vector<ProgramInTheWay>& programs, DWORD processId) {
    const auto found = std::find_if(programs.begin(), programs.end(),
                                    [&](const ProgramInTheWay& program) { return program.processId == processId; });
    return found == programs.end() ? nullptr : &*found;
}

class ProgramsInTheWay : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testing_support::WriteBytes(game_ / L"data.pak", "pak"));
        ASSERT_TRUE(testing_support::MakeDirectories(game_ / L"bin"));
    }
    ScratchDir game_{L"game"};
    ScratchDir elsewhere_{L"other"};
};

TEST_F(ProgramsInTheWay, AProgramOutsideHoldingAGameFileIsFoundAndNamedByItsDescription) {
    const StartedProcess holder = StartHolder(FileHolderExe(), game_ / L"data.pak", L"polite");
    ASSERT_TRUE(holder.process);
    testing_support::EndsWithTheTest ends(holder);

    const machine::ProgramsInTheWay found = machine::FindProgramsInTheWay(game_.Path(), kSearchDeadline);
    EXPECT_TRUE(found.complete);
    const ProgramInTheWay* program = Find(found.programs, holder.id);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->name, L"Quorvane Test Launcher");
    EXPECT_TRUE(program->holdsFile);
    EXPECT_FALSE(program->runsFromFolder);
    EXPECT_EQ(found.programs.size(), 1u);
}

TEST_F(ProgramsInTheWay, AProgramRunningFromTheFolderIsFound) {
    const std::wstring inside = game_ / L"bin\\launcher.exe";
    ASSERT_TRUE(::CopyFileW(FileHolderExe().c_str(), inside.c_str(), TRUE));
    const StartedProcess holder = StartHolder(inside, elsewhere_ / L"settings.ini", L"polite");
    ASSERT_TRUE(holder.process);
    testing_support::EndsWithTheTest ends(holder);

    const machine::ProgramsInTheWay found = machine::FindProgramsInTheWay(game_.Path(), kSearchDeadline);
    const ProgramInTheWay* program = Find(found.programs, holder.id);
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->runsFromFolder);
    EXPECT_FALSE(program->holdsFile);
    EXPECT_EQ(program->name, L"Quorvane Test Launcher");
    EXPECT_EQ(machine::FileNameOf(program->imagePath), L"launcher.exe");
}

TEST_F(ProgramsInTheWay, AProgramHoldingOnlyAFileOutsideIsNotListed) {
    const StartedProcess holder = StartHolder(FileHolderExe(), elsewhere_ / L"save.dat", L"polite");
    ASSERT_TRUE(holder.process);
    testing_support::EndsWithTheTest ends(holder);

    const machine::ProgramsInTheWay found = machine::FindProgramsInTheWay(game_.Path(), kSearchDeadline);
    EXPECT_TRUE(found.complete);
    EXPECT_TRUE(found.programs.empty());
}

TEST_F(ProgramsInTheWay, TheSearchingProcessIsNeverListedThoughItHoldsGameFiles) {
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
    const machine::ProgramsInTheWay found = machine::FindProgramsInTheWay(game_.Path(), std::chrono::milliseconds(0));
    EXPECT_FALSE(found.complete);
}

TEST_F(ProgramsInTheWay, WmCloseEndsAPoliteProgramAndTheProgressSaysSo) {
    const StartedProcess holder = StartHolder(FileHolderExe(), game_ / L"data.pak", L"polite");
    ASSERT_TRUE(holder.process);
    testing_support::EndsWithTheTest ends(holder);
    const machine::ProgramsInTheWay found = machine::FindProgramsInTheWay(game_.Path(), kSearchDeadline);
    ASSERT_EQ(found.programs.size(), 1u);

    std::vector<machine::ClosingProgress> reports;
    const std::vector<ProgramInTheWay> left = machine::CloseProgramsPolitely(
        found.programs, machine::kPoliteCloseDeadlineMs,
        [&](const machine::ClosingProgress& progress) { reports.push_back(progress); });
    EXPECT_TRUE(left.empty());
    EXPECT_EQ(::WaitForSingleObject(holder.process.get(), 0), WAIT_OBJECT_0);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front().ended, 0u);
    EXPECT_EQ(reports.back().ended, 1u);
    EXPECT_EQ(reports.back().total, 1u);
    EXPECT_FALSE(machine::IsStillRunning(found.programs[0]));
    EXPECT_EQ(machine::EndProgram(found.programs[0]), machine::EndResult::AlreadyGone);
}

TEST_F(ProgramsInTheWay, AProgramIgnoringWmCloseStaysUntilItIsEndedByName) {
    const StartedProcess holder = StartHolder(FileHolderExe(), game_ / L"data.pak", L"stubborn");
    ASSERT_TRUE(holder.process);
    testing_support::EndsWithTheTest ends(holder);
    const machine::ProgramsInTheWay found = machine::FindProgramsInTheWay(game_.Path(), kSearchDeadline);
    ASSERT_EQ(found.programs.size(), 1u);

    std::vector<machine::ClosingProgress> reports;
    const std::vector<ProgramInTheWay> left = machine::CloseProgramsPolitely(
        found.programs, 1000, [&](const machine::ClosingProgress& progress) { reports.push_back(progress); });
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].processId, holder.id);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().ended, 0u);
    EXPECT_EQ(reports.back().elapsedMs, 1000u);
    EXPECT_TRUE(machine::IsStillRunning(left[0]));

    // A record of another start of that id (a reused id) ends nothing.
    ProgramInTheWay otherStart = left[0];
    otherStart.startTime += 1;
    EXPECT_EQ(machine::EndProgram(otherStart), machine::EndResult::AlreadyGone);
    EXPECT_EQ(::WaitForSingleObject(holder.process.get(), 0), WAIT_TIMEOUT);

    EXPECT_EQ(machine::EndProgram(left[0]), machine::EndResult::Ended);
    EXPECT_EQ(::WaitForSingleObject(holder.process.get(), 0), WAIT_OBJECT_0);
    EXPECT_FALSE(machine::IsStillRunning(left[0]));
}

}  // namespace
