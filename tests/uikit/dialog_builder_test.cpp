// What the dialog builder makes of layouts, good and bad: every bad input
// ends in a clear outcome (no tree, or the element left out), never a crash.
#include <gtest/gtest.h>

#include "tests/uikit/skin_fixture.h"
#include "uikit/container.h"
#include "uikit/dialog_builder.h"
#include "uikit/resources.h"
#include "uikit/rich_edit.h"

namespace {

using uikit::CControlUI;
using uikit::CDialogBuilder;
using uikit::CPaintManagerUI;

// Answers ComputerExamine with a container, as the wizard's callback does.
class ExamineCallback : public uikit::IDialogBuilderCallback {
public:
    // The name is recorded before it is answered, so `asked` also holds the names that get null.
    // For such a name the builder leaves the element out, which is what the Gadget test relies on.
    std::unique_ptr<CControlUI> CreateControl(std::wstring_view className) override {
        asked.emplace_back(className);
        if (className == L"ComputerExamine") return std::make_unique<uikit::CContainerUI>();
        return nullptr;
    }
    std::vector<std::wstring> asked;
};

struct MalformedCase {
    const char* what;
    const char* xml;
};

// No tree alone is not enough: a caller must also be able to report why, so each case demands a
// last error. The final case is well-formed XML, but a Window holding just a Font has no control
// to become the root.
TEST(DialogBuilder, MalformedXmlGivesNoTree) {
    const MalformedCase cases[] = {
        {"unclosed element", "<Window><HorizontalLayout></Window>"},
        {"not XML at all", "this is no layout"},
        {"empty text", ""},
        {"attribute without quotes", "<Window><Button name=a/></Window>"},
        {"window without a control", "<Window><Font name='x' size='12'/></Window>"},
    };
    for (const auto& c : cases) {
        // A new builder and manager for each case keep an error or a font of one case from passing
        // the checks of the next.
        CDialogBuilder builder;
        CPaintManagerUI manager;
        EXPECT_EQ(builder.CreateFromText(c.xml, nullptr, &manager), nullptr) << c.what;
        EXPECT_FALSE(builder.GetLastError().empty()) << c.what;
    }
}

TEST(DialogBuilder, MissingLayoutGivesNoTreeAndSaysWhich) {
    uikit_test::UseShippedSkin();
    CDialogBuilder builder;
    EXPECT_EQ(builder.Create(L"NoSuchLayout.xml"), nullptr);
    EXPECT_NE(builder.GetLastError().find(L"NoSuchLayout.xml"), std::wstring::npos);
}

// The archive is set for the whole process, not for this builder, so the test has to put the
// shipped one back. The checks are EXPECT, not ASSERT, because a failing ASSERT would return
// before that last line.
TEST(DialogBuilder, BrokenArchiveGivesNoTree) {
    const std::string garbage(10000, '\x7f');
    uikit::SetResourceArchive(garbage.data(), garbage.size());
    CDialogBuilder builder;
    CPaintManagerUI manager;
    EXPECT_EQ(builder.Create(L"UninstallFrame.xml", nullptr, &manager), nullptr);
    // The failed build must leave nothing behind in the manager it was given, such as fonts
    // registered before the failure.
    EXPECT_EQ(manager.GetFontCount(), 0);
    uikit_test::UseShippedSkin();
}

// A child layout that can't be loaded is a softer failure than a broken frame: its element stays
// in the tree without children, and the build goes on. The missing one comes first, so the loaded
// second one proves that the error did not stop the builder.
TEST(DialogBuilder, MissingChildLayoutLeavesItEmpty) {
    uikit_test::UseShippedSkin();
    CDialogBuilder builder;
    auto root = builder.CreateFromText(
        "<Window><VerticalLayout name='root'><ChildLayout name='page' xmlfile='Missing.xml'/>"
        "<ChildLayout name='real' xmlfile='UninstallStep_01.xml'/></VerticalLayout></Window>");
    ASSERT_NE(root, nullptr);
    auto* container = dynamic_cast<uikit::CContainerUI*>(root.get());
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->GetCount(), 2);
    EXPECT_EQ(dynamic_cast<uikit::CContainerUI*>(container->GetItemAt(0))->GetCount(), 0);
    EXPECT_EQ(dynamic_cast<uikit::CContainerUI*>(container->GetItemAt(1))->GetCount(), 1);
    // The tree was returned and the error is set all the same. A caller that checks just for null
    // would miss this case.
    EXPECT_NE(builder.GetLastError().find(L"Missing.xml"), std::wstring::npos);
}

// The callback knows no Gadget, so the whole subtree goes, while its sibling is still built.
TEST(DialogBuilder, UnknownElementsAreLeftOutWithTheirChildren) {
    ExamineCallback callback;
    CDialogBuilder builder;
    CPaintManagerUI manager;
    ASSERT_TRUE(manager.AttachDialog(builder.CreateFromText(
        "<Window><VerticalLayout><Gadget name='g'><Button name='inside'/></Gadget><Button name='kept'/>"
        "</VerticalLayout></Window>",
        &callback, &manager)));
    EXPECT_EQ(manager.FindControl(L"g"), nullptr);
    EXPECT_EQ(manager.FindControl(L"inside"), nullptr);
    EXPECT_NE(manager.FindControl(L"kept"), nullptr);
    // One name, asked once: the built-in VerticalLayout and Button never reach the callback, and
    // the Button inside the Gadget is not looked at once its parent is dropped.
    EXPECT_EQ(callback.asked, std::vector<std::wstring>{L"Gadget"});
}

// An element made by the callback is treated like a built-in one afterwards: its attributes are
// applied and its children are added to it.
TEST(DialogBuilder, CallbackMakesCustomElements) {
    ExamineCallback callback;
    CDialogBuilder builder;
    CPaintManagerUI manager;
    ASSERT_TRUE(manager.AttachDialog(builder.CreateFromText(
        "<Window><VerticalLayout><ComputerExamine name='exam' width='40'><Label name='child'/></ComputerExamine>"
        "</VerticalLayout></Window>",
        &callback, &manager)));
    CControlUI* exam = manager.FindControl(L"exam");
    ASSERT_NE(exam, nullptr);
    // The class is that of the object the callback returned, not the element's name in the XML.
    EXPECT_STREQ(exam->GetClass(), L"ContainerUI");
    EXPECT_EQ(exam->GetFixedWidth(), 40);
    EXPECT_NE(manager.FindControl(L"child"), nullptr);
}

TEST(DialogBuilder, ShippedFramePutsEveryNamedControlInTheTree) {
    uikit_test::UseShippedSkin();
    CDialogBuilder builder;
    CPaintManagerUI manager;
    ASSERT_TRUE(manager.AttachDialog(builder.Create(L"UninstallFrame.xml", nullptr, &manager)));
    EXPECT_TRUE(builder.GetLastError().empty()) << std::string(builder.GetLastError().begin(), builder.GetLastError().end());
    std::vector<std::wstring> names = {L"UninstallLogo", L"UninstallBtnMin", L"UninstallBtnClose",
                                       L"CloseUnistall01", L"UninstallNextStep", L"OtherReason",
                                       L"CloseUnistall02", L"BeginUnistall", L"UninstallPercentText",
                                       L"UninstallProgressBar", L"UnistallFinished"};
    // Each k adds five names and four of the form k-j. For k = 2 these are Uninstall_Step_02,
    // Questionnaire2, surveyType2, Game02, Game02Control and 2-1 to 2-4, so with the 11 above 47
    // names are looked up.
    for (int k = 1; k <= 4; ++k) {
        const std::wstring n = std::to_wstring(k);
        names.insert(names.end(), {L"Uninstall_Step_0" + n, L"Questionnaire" + n, L"surveyType" + n,
                                   L"Game0" + n, L"Game0" + n + L"Control"});
        for (int j = 1; j <= 4; ++j) names.push_back(n + L"-" + std::to_wstring(j));
    }
    for (const auto& name : names) {
        // EXPECT lets one run list every name that is not found.
        EXPECT_NE(manager.FindControl(name), nullptr) << std::string(name.begin(), name.end());
    }
    EXPECT_EQ(manager.FindControl(L"maxbtn"), nullptr);
    EXPECT_EQ(manager.FindControl(L"restorebtn"), nullptr);
    // The rich edit's text before any window exists.
    auto* edit = dynamic_cast<uikit::CRichEditUI*>(manager.FindControl(L"OtherReason"));
    // The cast gives null both for a control that is not found and for one of another type, so
    // this one check covers both.
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetText(), L"");
    edit->SetText(L"其它");
    EXPECT_EQ(edit->GetText(), L"其它");
}

// The fallback is set before the font is added. The manager then reports the face it really uses,
// not the one asked for, and still hands out a usable font.
TEST(DialogBuilder, FontsFallBackWhenTheFaceIsMissing) {
    uikit::SetFallbackFontFace(L"Fallback Face");
    CPaintManagerUI manager;
    const int missing = manager.AddFont(L"No Such Face 0815", 14, false, false, false, true);
    EXPECT_EQ(manager.GetFontFace(missing), L"Fallback Face");
    EXPECT_NE(manager.GetFont(missing), nullptr);
    EXPECT_EQ(manager.GetFont(99), manager.GetFont(missing));  // any other index: the default font
    uikit_test::RegisterShippedFont();
}

}  // namespace
