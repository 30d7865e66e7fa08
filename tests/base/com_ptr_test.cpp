#include "base/com_ptr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ScopedBstr, IsTheOutParameterOfACallThatReturnsText) {
    base::ScopedBstr text;
    EXPECT_FALSE(text);
    ASSERT_HRESULT_SUCCEEDED(::VarBstrFromI4(42, LOCALE_INVARIANT, 0, text.put()));
    ASSERT_TRUE(text);
    EXPECT_EQ(text.text(), L"42");
}

TEST(ScopedBstr, PutFreesWhatWasHeldAndHandsOutAnEmptySlot) {
    base::ScopedBstr text(L"before");
    BSTR* slot = text.put();
    EXPECT_EQ(*slot, nullptr);
    EXPECT_FALSE(text);
    ASSERT_HRESULT_SUCCEEDED(::VarBstrFromI4(7, LOCALE_INVARIANT, 0, slot));
    EXPECT_EQ(text.text(), L"7");
}

TEST(ScopedBstr, KeepsEmbeddedNullsAndMovesOwnership) {
    base::ScopedBstr text;
    text.reset(::SysAllocStringLen(L"a\0b", 3));
    EXPECT_EQ(text.text(), std::wstring(L"a\0b", 3));

    base::ScopedBstr moved(std::move(text));
    EXPECT_FALSE(text);
    EXPECT_EQ(moved.text().size(), 3u);
    BSTR released = moved.release();
    EXPECT_FALSE(moved);
    EXPECT_EQ(::SysStringLen(released), 3u);
    ::SysFreeString(released);
    EXPECT_EQ(base::ScopedBstr().text(), L"");
}

TEST(ScopedVariant, PutClearsTheHeldValueFirst) {
    base::ScopedVariant value;
    ASSERT_HRESULT_SUCCEEDED(::VariantChangeType(value.put(), value.get(), 0, VT_BSTR)) << "empty to text";
    EXPECT_EQ(value->vt, VT_BSTR);
    VARIANT* slot = value.put();
    EXPECT_EQ(slot->vt, VT_EMPTY);
}

}  // namespace
