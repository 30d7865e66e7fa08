#include "uikit/progress.h"

#include "base/unique_handle.h"
#include "uikit/attribute_values.h"
#include "uikit/control_host.h"

namespace uikit {

CProgressUI::CProgressUI() { SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE); }

void CProgressUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (name == L"min") {
        min_ = ParseInt(value);
    } else if (name == L"max") {
        max_ = ParseInt(value);
    } else if (name == L"value") {
        value_ = ParseInt(value);
    } else if (name == L"hor") {
        horizontal_ = ParseBool(value, true);
    } else if (name == L"isstretchfore") {
        stretchFore_ = ParseBool(value, true);
    } else if (name == L"foreimage") {
        foreImage_ = ParseImageSpec(value);
    } else {
        CLabelUI::SetAttribute(name, value);
    }
}

void CProgressUI::SetValue(int value) {
    if (value < min_) value = min_;
    if (value > max_) value = max_;
    if (value == value_) return;
    value_ = value;
    Invalidate();
    if (GetManager() != nullptr) GetManager()->NotifyAccessibleEvent(EVENT_OBJECT_VALUECHANGE, this);
}

RECT CProgressUI::ForeRect() const {
    RECT fore = pos_;
    if (max_ <= min_) return RECT{fore.left, fore.top, fore.left, fore.bottom};
    const int value = value_ < min_ ? min_ : (value_ > max_ ? max_ : value_);
    const long long done = value - min_;
    const long long range = max_ - min_;
    if (horizontal_) {
        fore.right = fore.left + static_cast<LONG>((pos_.right - pos_.left) * done / range);
    } else {
        fore.top = fore.bottom - static_cast<LONG>((pos_.bottom - pos_.top) * done / range);
    }
    return fore;
}

void CProgressUI::CollectImages(std::vector<std::wstring>& files) const {
    CLabelUI::CollectImages(files);
    if (!foreImage_.IsEmpty()) files.push_back(foreImage_.file);
}

void CProgressUI::PaintStatusImage(HDC dc) {
    if (foreImage_.IsEmpty()) return;
    const RECT fore = ForeRect();
    if (fore.right <= fore.left || fore.bottom <= fore.top) return;
    if (stretchFore_) {
        // The whole image squeezed into the done part (device pixels already).
        ImageSpec squeezed = foreImage_;
        squeezed.hasDest = false;
        if (GetManager() != nullptr) uikit::DrawImage(dc, GetManager()->Images(), fore, squeezed, Scale());
        return;
    }
    // Laid out over the whole bar, shown only up to the value.
    const base::ScopedSaveDC restoreClip(dc);
    ::IntersectClipRect(dc, fore.left, fore.top, fore.right, fore.bottom);
    DrawImage(dc, foreImage_);
}

}  // namespace uikit
