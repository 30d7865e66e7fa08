// A DLL planted beside the program under the name of a system DLL must never
// be loaded: the program runs elevated from a folder the user can write to.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "base/unique_handle.h"
#include "tests/support/test_files.h"
#include "tests/support/test_process.h"
#include "tests/support/test_registry.h"
#include "tests/support/test_wait.h"

namespace {

using namespace testing_support;

// Delay-loaded DLLs that no planted file can stand in for on Windows: the
// KnownDLLs, which the system always takes from its own folder (under Wine,
// which has no such list, its own DLLs import them and would pick a planted
// copy up before the program asks for one), and version.dll, which Wine's own
// user32 imports before the program runs a single line (Windows' user32 is a
// KnownDLL, whose dependencies always come from the system folder).
bool PlantingIsMoot(const std::wstring& name) {
    for (const wchar_t* known : {L"ole32", L"oleaut32", L"shell32", L"ws2_32", L"version"}) {
        if (name == known) return true;
    }
    return false;
}

// The delay-loaded DLLs of the program a planted file could stand in for.
std::vector<std::wstring> DelayLoadedDlls() {
    std::vector<std::wstring> names;
    const std::wstring list = EnvironmentValue(L"UNINST_DELAY_LOADED_DLLS");
    size_t start = 0;
    while (start < list.size()) {
        const size_t comma = list.find(L',', start);
        const std::wstring name = list.substr(start, comma - start);
        if (!PlantingIsMoot(name)) names.push_back(name);
        if (comma == std::wstring::npos) break;
        start = comma + 1;
    }
    return names;
}

// Wine takes its own built-in DLLs unless told to prefer a file of that name;
// Windows prefers the file in the program's folder for DLLs outside its
// KnownDLLs list. Wine's per-program override makes it behave as Windows does
// for the program under test (and only for it); Windows ignores the key.
class NativeFirstOverrides {
public:
    NativeFirstOverrides(const std::wstring& exeName, const std::vector<std::wstring>& names) {
        RegistryValues overrides;
        for (const std::wstring& name : names) overrides.emplace_back(name, L"native,builtin");
        entries_.Add(HKEY_CURRENT_USER, L"Software\\Wine\\AppDefaults\\" + exeName, L"DllOverrides", overrides);
    }

private:
    ScopedRegistryEntries entries_;
};

void Plant(const std::wstring& folder, const std::vector<std::wstring>& names) {
    for (const std::wstring& name : names) {
        ASSERT_TRUE(::CopyFileW(EnvironmentValue(L"UNINST_PLANTED_PROBE").c_str(),
                                (folder + L"\\" + name + L".dll").c_str(), FALSE))
            << name;
    }
}

std::vector<std::wstring> LoadedPlants(const std::wstring& folder, const std::vector<std::wstring>& names) {
    std::vector<std::wstring> loaded;
    for (const std::wstring& name : names) {
        if (FileExists(folder + L"\\" + name + L".dll.loaded")) loaded.push_back(name);
    }
    return loaded;
}

// The probe itself works: a plain LoadLibrary from a program that has not
// restricted its search picks the planted file, a restricted one does not.
TEST(DllPlanting, ProbeDetectsALoadAndTheRestrictedSearchAvoidsIt) {
    ScratchDir dir(L"plant");
    const std::wstring probe = dir / L"plant_probe.exe";
    ASSERT_TRUE(::CopyFileW(SelfPath().c_str(), probe.c_str(), FALSE));
    Plant(dir.Path(), {L"netapi32"});
    NativeFirstOverrides overrides(L"plant_probe.exe", {L"netapi32"});

    EXPECT_EQ(WaitForExit(StartProcess(probe, L"--load-library-child netapi32.dll restricted")), 0u);
    EXPECT_TRUE(LoadedPlants(dir.Path(), {L"netapi32"}).empty());
    EXPECT_EQ(WaitForExit(StartProcess(probe, L"--load-library-child netapi32.dll open")), 0u);
    EXPECT_EQ(LoadedPlants(dir.Path(), {L"netapi32"}), std::vector<std::wstring>{L"netapi32"});
}

TEST(DllPlanting, UninstallerNeverLoadsAPlantedSystemDll) {
    const std::vector<std::wstring> names = DelayLoadedDlls();
    ASSERT_FALSE(names.empty());
    ScratchDir dir(L"plant");
    const std::wstring program = dir / L"uninst_planted.exe";
    ASSERT_TRUE(::CopyFileW(UninstExePath().c_str(), program.c_str(), FALSE));
    Plant(dir.Path(), names);
    ASSERT_TRUE(WriteUtf16File(dir / L"installedFileList.txt",
                               L"[game]\r\nchsName=C\r\nenName=E\r\nGameid=1\r\n"
                               L"[survey]\r\nsurveytoken=t\r\nsurveyurl=http://127.0.0.1:9/s/\r\n"));
    ScratchDir temp(L"temp");
    ScopedEnvironment tempVariable(L"TEMP", temp.Path());
    NativeFirstOverrides overrides(L"uninst_planted.exe", names);

    auto wizard = StartProcess(program, dir.Path());
    HWND window = WaitForProcessWindow(wizard.id, L"UIMainFrame");
    ASSERT_NE(window, nullptr);
    // The window's start-up work has run once its survey request is over
    // (the window then says what became of it in its property "uninst.survey").
    WaitUntil([&] { return ::GetPropW(window, L"uninst.survey") != nullptr; }, 60000, 20);
    EXPECT_NE(::GetPropW(window, L"uninst.survey"), nullptr) << "the survey request never ended";
    ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(WaitForExit(wizard), 0u);
    EXPECT_TRUE(LoadedPlants(dir.Path(), names).empty()) << ::testing::PrintToString(LoadedPlants(dir.Path(), names));
}

}  // namespace
