// The page of programs in the way of the removal (the frame's
// "Uninstall_InTheWay", layout "UninstallInTheWay.xml"): a few lines, each
// naming one program, a count of the rest, a status line (the wait while
// they close, or that some did not), the three choices and, once a polite
// close failed, a button on each line to end that program. Needs nothing but
// the UI kit.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "uikit/paint_manager.h"

namespace wizard {

// The page's number among the frame's pages (after the four of the wizard).
constexpr int kProgramsPageNumber = 5;
inline constexpr wchar_t kProgramsPageName[] = L"Uninstall_InTheWay";

// Lines for this many programs; the rest are counted.
constexpr std::size_t kProgramLines = 4;

// The three choices and the page's texts.
inline constexpr wchar_t kCloseProgramsButton[] = L"InTheWayClose";
inline constexpr wchar_t kGoOnWithProgramsButton[] = L"InTheWayGoOn";
inline constexpr wchar_t kBackFromProgramsButton[] = L"InTheWayBack";
inline constexpr wchar_t kMoreProgramsText[] = L"InTheWayMore";
inline constexpr wchar_t kProgramsStatusText[] = L"InTheWayStatus";
// Line n (1..kProgramLines): the row, its program's name and its end button.
std::wstring ProgramLineName(std::size_t line);
std::wstring ProgramNameLabel(std::size_t line);
std::wstring EndProgramButton(std::size_t line);

// "还有 3 个程序" for 3 programs beyond the lines.
std::wstring MoreProgramsText(std::size_t count);
// What the status line says while the programs close: the whole seconds
// left of the wait, rounded up.
std::wstring ClosingWaitText(unsigned elapsedMs, unsigned deadlineMs);
// What it says when some did not end.
std::wstring NotClosedText();
// What a screen reader calls the end button of a program's line.
std::wstring EndProgramAccessibleName(const std::wstring& program);

enum class EndButtons { Hidden, Shown };
// Fills the page with `programs` (their names): one line each up to
// kProgramLines, the rest counted; each line's end button shown or not.
void ShowPrograms(uikit::CPaintManagerUI& manager, const std::vector<std::wstring>& programs, EndButtons endButtons);
// Sets the status line; an empty text hides it.
void ShowProgramsStatus(uikit::CPaintManagerUI& manager, const std::wstring& text);
// While the programs close or one is ended, the page's buttons do not act.
enum class ProgramsChoices { Enabled, Disabled };
void SetProgramsChoices(uikit::CPaintManagerUI& manager, ProgramsChoices choices);
// The program (0-based place in the list shown) whose end button `control`
// is; none for any other control.
std::optional<std::size_t> EndButtonProgram(const uikit::CControlUI& control);

}  // namespace wizard
