#include "wizard/programs_page.h"

namespace wizard {

namespace {

std::wstring Numbered(const wchar_t* prefix, std::size_t line) { return prefix + std::to_wstring(line); }

void SetShown(uikit::CPaintManagerUI& manager, const std::wstring& name, bool shown) {
    if (uikit::CControlUI* control = manager.FindControl(name)) control->SetVisible(shown);
}

}  // namespace

std::wstring ProgramLineName(std::size_t line) { return Numbered(L"InTheWayProgram", line); }
std::wstring ProgramNameLabel(std::size_t line) { return Numbered(L"InTheWayName", line); }
std::wstring EndProgramButton(std::size_t line) { return Numbered(L"InTheWayEnd", line); }

std::wstring MoreProgramsText(std::size_t count) { return L"还有 " + std::to_wstring(count) + L" 个程序"; }

std::wstring ClosingWaitText(unsigned elapsedMs, unsigned deadlineMs) {
    const unsigned leftMs = elapsedMs < deadlineMs ? deadlineMs - elapsedMs : 0;
    return L"正在等待这些程序关闭，还剩 " + std::to_wstring((leftMs + 999) / 1000) + L" 秒……";
}

std::wstring NotClosedText() { return L"这些程序没有关闭。可以结束它们，或者不关闭，继续卸载。"; }

std::wstring EndProgramAccessibleName(const std::wstring& program) { return L"结束 " + program; }

void ShowPrograms(uikit::CPaintManagerUI& manager, const std::vector<std::wstring>& programs, EndButtons endButtons) {
    for (std::size_t line = 1; line <= kProgramLines; ++line) {
        const bool used = line <= programs.size();
        if (used) {
            const std::wstring& name = programs[line - 1];
            if (uikit::CControlUI* label = manager.FindControl(ProgramNameLabel(line))) label->SetText(name);
            if (uikit::CControlUI* end = manager.FindControl(EndProgramButton(line))) {
                end->SetAttribute(L"accessiblename", EndProgramAccessibleName(name));
            }
        }
        SetShown(manager, EndProgramButton(line), used && endButtons == EndButtons::Shown);
        SetShown(manager, ProgramLineName(line), used);
    }
    const std::size_t more = programs.size() > kProgramLines ? programs.size() - kProgramLines : 0;
    if (uikit::CControlUI* label = manager.FindControl(kMoreProgramsText)) {
        if (more > 0) label->SetText(MoreProgramsText(more));
        label->SetVisible(more > 0);
    }
}

void ShowProgramsStatus(uikit::CPaintManagerUI& manager, const std::wstring& text) {
    if (uikit::CControlUI* status = manager.FindControl(kProgramsStatusText)) {
        if (!text.empty()) status->SetText(text);
        status->SetVisible(!text.empty());
    }
}

void SetProgramsChoices(uikit::CPaintManagerUI& manager, ProgramsChoices choices) {
    const bool enabled = choices == ProgramsChoices::Enabled;
    for (const wchar_t* name : {kCloseProgramsButton, kGoOnWithProgramsButton, kBackFromProgramsButton}) {
        if (uikit::CControlUI* button = manager.FindControl(name)) button->SetEnabled(enabled);
    }
    for (std::size_t line = 1; line <= kProgramLines; ++line) {
        if (uikit::CControlUI* end = manager.FindControl(EndProgramButton(line))) end->SetEnabled(enabled);
    }
}

std::optional<std::size_t> EndButtonProgram(const uikit::CControlUI& control) {
    for (std::size_t line = 1; line <= kProgramLines; ++line) {
        if (control.GetName() == EndProgramButton(line)) return line - 1;
    }
    return std::nullopt;
}

}  // namespace wizard
