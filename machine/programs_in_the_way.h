// Finds the programs in the way of removing a folder: every process whose
// executable lies inside it and every process that holds a file or folder
// inside it open. Never this process, the first uninstaller that started it,
// or a process of the system.
//
// The holders come from the system's extended handle list: each file handle
// of a candidate process is duplicated into this one and, when it is a disk
// file, asked for its name (a pipe could block the asking thread). The
// Restart Manager is asked as well where it answers (on Windows; under Wine
// it lists nobody), for the files it is given. The search runs on a thread of
// its own, which shares the asking with a few helpers; the caller waits for
// it up to a deadline and goes on with what was found by then.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "machine/in_the_way_rules.h"

namespace machine {

// Long enough for a normal machine's handle list, short enough that the
// player does not wait for it.
constexpr std::chrono::milliseconds kProgramSearchDeadline{500};

struct ProgramsInTheWay {
    std::vector<ProgramInTheWay> programs;
    bool complete = true;  // false: the deadline came first, `programs` is what was found by then
};

// `folder` is a full path ("C:\Games\X"). Each program is found once, named by
// its file description, else by its file name.
ProgramsInTheWay FindProgramsInTheWay(const std::wstring& folder,
                                      std::chrono::milliseconds deadline = kProgramSearchDeadline);

}  // namespace machine
