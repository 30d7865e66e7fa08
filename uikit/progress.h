// CProgressUI: a bar from "min" to "max". The fore image covers the part up
// to "value": cut off there, or squeezed into it with isstretchfore="true".
#pragma once

#include "uikit/label.h"

namespace uikit {

class CProgressUI : public CLabelUI {
public:
    CProgressUI();
    const wchar_t* GetClass() const override { return L"ProgressUI"; }
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;

    int GetMinValue() const { return min_; }
    int GetMaxValue() const { return max_; }
    int GetValue() const { return value_; }
    // Clamped to min..max; repaints the bar only.
    void SetValue(int value);
    bool IsHorizontal() const { return horizontal_; }
    // The part of the control the fore image covers at the present value.
    RECT ForeRect() const;
    void CollectImages(std::vector<std::wstring>& files) const override;

protected:
    void PaintStatusImage(HDC dc) override;

private:
    int min_ = 0;
    int max_ = 100;
    int value_ = 0;
    bool horizontal_ = true;
    bool stretchFore_ = true;
    ImageSpec foreImage_;
};

}  // namespace uikit
