// The texts of the page of programs in the way and of page 4's line, which
// end button a control is, and which programs are left after one was ended.
#include "wizard/programs_page.h"

#include <gtest/gtest.h>

#include "uikit/button.h"
#include "wizard/programs_in_the_way_tasks.h"
#include "wizard/wizard_pages.h"

namespace {

TEST(ProgramsPage, TheRestAreCounted) {
    EXPECT_EQ(wizard::MoreProgramsText(1), L"还有 1 个程序");
    EXPECT_EQ(wizard::MoreProgramsText(12), L"还有 12 个程序");
}

TEST(ProgramsPage, TheWaitShowsTheWholeSecondsLeftRoundedUp) {
    struct Case {
        unsigned elapsedMs;
        unsigned deadlineMs;
        const wchar_t* text;
    } cases[] = {
        {0, 10000, L"正在等待这些程序关闭，还剩 10 秒……"},
        {2400, 10000, L"正在等待这些程序关闭，还剩 8 秒……"},
        {9001, 10000, L"正在等待这些程序关闭，还剩 1 秒……"},
        {10000, 10000, L"正在等待这些程序关闭，还剩 0 秒……"},
        {12000, 10000, L"正在等待这些程序关闭，还剩 0 秒……"},
    };
    for (const Case& c : cases) EXPECT_EQ(wizard::ClosingWaitText(c.elapsedMs, c.deadlineMs), c.text) << c.elapsedMs;
}

TEST(ProgramsPage, EachEndButtonNamesItsLinesProgram) {
    struct Case {
        const wchar_t* name;
        std::optional<std::size_t> program;
    } cases[] = {
        {L"InTheWayEnd1", 0}, {L"InTheWayEnd4", 3}, {L"InTheWayEnd5", std::nullopt},
        {L"InTheWayEnd0", std::nullopt}, {L"InTheWayClose", std::nullopt}, {L"InTheWayEnd", std::nullopt},
    };
    for (const Case& c : cases) {
        uikit::CButtonUI button;
        button.SetName(c.name);
        EXPECT_EQ(wizard::EndButtonProgram(button), c.program) << std::wstring(c.name).size();
    }
    EXPECT_EQ(wizard::EndProgramAccessibleName(L"编辑器"), L"结束 编辑器");
}

TEST(FilesLeftText, NamesTheFirstProgramThatHeldTheFilesWhenOneIsKnown) {
    EXPECT_EQ(wizard::FilesLeftText(3), L"有 3 个文件未能删除，可以手动删除。");
    EXPECT_EQ(wizard::FilesLeftText(3, {}), L"有 3 个文件未能删除，可以手动删除。");
    EXPECT_EQ(wizard::FilesLeftText(1, {L"Quorvane Test Launcher"}),
              L"有 1 个文件被“Quorvane Test Launcher”占用，未能删除，可以手动删除。");
    EXPECT_EQ(wizard::FilesLeftText(5, {L"编辑器", L"播放器"}), L"有 5 个文件被“编辑器”等 2 个程序占用，未能删除，可以手动删除。");
}

machine::ProgramInTheWay Program(DWORD id) {
    machine::ProgramInTheWay program;
    program.processId = id;
    return program;
}

std::vector<DWORD> Ids(const std::vector<machine::ProgramInTheWay>& programs) {
    std::vector<DWORD> ids;
    for (const machine::ProgramInTheWay& program : programs) ids.push_back(program.processId);
    return ids;
}

TEST(ProgramsLeftAfterEnding, OnlyTheChosenOneLeavesTheList) {
    const std::vector<machine::ProgramInTheWay> three = {Program(10), Program(20), Program(30)};
    struct Case {
        const char* behaviour;
        std::size_t chosen;
        machine::EndResult result;
        std::vector<DWORD> left;
    } cases[] = {
        {"ended", 1, machine::EndResult::Ended, {10, 30}},
        {"gone by itself meanwhile", 0, machine::EndResult::AlreadyGone, {20, 30}},
        {"refused: it stays listed", 2, machine::EndResult::Refused, {10, 20, 30}},
        {"a place outside the list ends nothing", 3, machine::EndResult::Ended, {10, 20, 30}},
    };
    for (const Case& c : cases) EXPECT_EQ(Ids(wizard::ProgramsLeftAfterEnding(three, c.chosen, c.result)), c.left) << c.behaviour;
}

}  // namespace
