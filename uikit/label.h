// Text controls: one line, by default left-aligned and vertically centred;
// multiline="true" wraps the text at word breaks; underline="true" draws it
// underlined in its font (a text link). CTextUI is the label the
// window's hit test treats as content (never as caption background).
#pragma once

#include "uikit/control.h"

namespace uikit {

class CLabelUI : public CControlUI {
public:
    CLabelUI();
    const wchar_t* GetClass() const override { return L"LabelUI"; }
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;

    int GetFont() const { return font_; }
    void SetFont(int index);
    DWORD GetTextColor() const { return textColor_; }
    void SetTextColor(DWORD argb);
    UINT GetTextStyle() const { return textStyle_; }
    const RECT& GetTextPadding() const { return textPadding_; }
    bool IsShowHtml() const { return showHtml_; }

protected:
    void PaintText(HDC dc) override;
    // The colour text is drawn in for the control's present state.
    virtual DWORD CurrentTextColor() const;
    void SetTextStyle(UINT style) { textStyle_ = style; }

    DWORD disabledTextColor_ = 0;

private:
    int font_ = -1;  // -1: the window's default font
    DWORD textColor_ = 0xFF000000;
    UINT textStyle_ = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    RECT textPadding_ = {};
    bool showHtml_ = false;
    bool underline_ = false;
};

class CTextUI : public CLabelUI {
public:
    CTextUI();
    const wchar_t* GetClass() const override { return L"TextUI"; }
};

}  // namespace uikit
