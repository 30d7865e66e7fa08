/*
 * Draws a vertical scroll bar from skin images and turns mouse events into line positions. The
 * state is a range, a position and a page: the owner sets it through SetScrollState, which reports
 * nothing back, while the user's changes go through ScrollTo, which calls onScroll_. Painting and
 * hit testing both work out the button and thumb rectangles afresh from that state and pos_, so
 * what is drawn and what is clicked agree.
 */
#include "uikit/scroll_bar.h"

#include <algorithm>

#include "uikit/control_host.h"

namespace uikit {

namespace {
// In layout units; keeps the thumb large enough to grab when the text is very long.
constexpr int kMinThumb = 10;
}

void CScrollBarUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    struct Slot {
        const wchar_t* name;
        // A pointer to member lets one loop fill whichever image the attribute names; names not in
        // the table go to the base class.
        ImageSpec CScrollBarUI::*image;
    };
    static const Slot slots[] = {
        {L"button1normalimage", &CScrollBarUI::upNormal_},     {L"button1hotimage", &CScrollBarUI::upHot_},
        {L"button1pushedimage", &CScrollBarUI::upPushed_},     {L"button2normalimage", &CScrollBarUI::downNormal_},
        {L"button2hotimage", &CScrollBarUI::downHot_},         {L"button2pushedimage", &CScrollBarUI::downPushed_},
        {L"thumbnormalimage", &CScrollBarUI::thumbNormal_},    {L"thumbhotimage", &CScrollBarUI::thumbHot_},
        {L"thumbpushedimage", &CScrollBarUI::thumbPushed_},    {L"bknormalimage", &CScrollBarUI::track_},
    };
    for (const Slot& slot : slots) {
        if (name == slot.name) {
            this->*slot.image = ParseImageSpec(value);
            return;
        }
    }
    CControlUI::SetAttribute(name, value);
}

void CScrollBarUI::SetScrollState(int range, int position, int page) {
    range = std::max(range, 0);
    position = std::clamp(position, 0, range);
    page = std::max(page, 1);
    // The owner calls this after many kinds of message, so an unchanged state returns without a
    // repaint.
    if (range == range_ && position == position_ && page == page_) return;
    range_ = range;
    position_ = position;
    page_ = page;
    Invalidate();
}

RECT CScrollBarUI::UpButtonRect() const {
    // Half the height at most, so the buttons can't overlap: a bar 20 high with buttons of 16 gets
    // two of 10.
    const int size = std::min<LONG>(Scale().Scale(kWidth), (pos_.bottom - pos_.top) / 2);
    return RECT{pos_.left, pos_.top, pos_.right, pos_.top + size};
}

RECT CScrollBarUI::DownButtonRect() const {
    const int size = std::min<LONG>(Scale().Scale(kWidth), (pos_.bottom - pos_.top) / 2);
    return RECT{pos_.left, pos_.bottom - size, pos_.right, pos_.bottom};
}

RECT CScrollBarUI::ThumbRect() const {
    const RECT up = UpButtonRect(), down = DownButtonRect();
    const int track = down.top - up.bottom;
    // Nothing to scroll or no room gives a thumb of no height, which is not painted; it also keeps
    // range_ from being a zero divisor below.
    if (range_ <= 0 || track <= 0) return RECT{pos_.left, up.bottom, pos_.right, up.bottom};
    // The thumb's share of the track is the page's share of all lines. With a track of 200, range
    // 14 and page 6 it is 200 * 6 / 20 = 60; at position 7 its top is 140 * 7 / 14 = 70 below the
    // up button.
    const int thumb = std::min(track, std::max(Scale().Scale(kMinThumb), track * page_ / (range_ + page_)));
    const int top = up.bottom + (track - thumb) * position_ / range_;
    return RECT{pos_.left, top, pos_.right, top + thumb};
}

CScrollBarUI::Part CScrollBarUI::PartAt(POINT point) const {
    if (!::PtInRect(&pos_, point)) return Part::None;
    const RECT up = UpButtonRect(), down = DownButtonRect(), thumb = ThumbRect();
    if (::PtInRect(&up, point)) return Part::LineUp;
    if (::PtInRect(&down, point)) return Part::LineDown;
    // Without this test a track with nothing to scroll would answer as a page area.
    if (range_ <= 0) return Part::None;
    if (::PtInRect(&thumb, point)) return Part::Thumb;
    return point.y < thumb.top ? Part::PageUp : Part::PageDown;
}

void CScrollBarUI::ScrollTo(int position) {
    position = std::clamp(position, 0, range_);
    if (position == position_) return;
    // Stored before the callback, because the owner may answer with SetScrollState, which then
    // finds the position already current.
    position_ = position;
    Invalidate();
    if (onScroll_) onScroll_(position_);
}

void CScrollBarUI::DoMouseEvent(const MouseEvent& event) {
    switch (event.type) {
    case MouseEventType::Enter:
    case MouseEventType::Move:
        if (pressedPart_ == Part::Thumb) {
            const RECT up = UpButtonRect(), down = DownButtonRect(), thumb = ThumbRect();
            const int travel = (down.top - up.bottom) - (thumb.bottom - thumb.top);
            if (travel > 0) ScrollTo((event.point.y - dragOffset_ - up.bottom) * range_ / travel);
        } else if (pressedPart_ == Part::None) {
            const Part part = PartAt(event.point);
            if (part != hotPart_) {
                hotPart_ = part;
                Invalidate();
            }
        }
        break;
    case MouseEventType::Leave:
        // pressedPart_ is kept, so a thumb drag goes on with later moves until the button is
        // released.
        hotPart_ = Part::None;
        Invalidate();
        break;
    case MouseEventType::ButtonDown:
        // Each press scrolls one step, a line or a page; holding the button down does not repeat
        // it.
        pressedPart_ = PartAt(event.point);
        switch (pressedPart_) {
        case Part::LineUp: ScrollTo(position_ - 1); break;
        case Part::LineDown: ScrollTo(position_ + 1); break;
        case Part::PageUp: ScrollTo(position_ - page_); break;
        case Part::PageDown: ScrollTo(position_ + page_); break;
        case Part::Thumb: dragOffset_ = event.point.y - ThumbRect().top; break;
        case Part::None: break;
        }
        Invalidate();
        break;
    case MouseEventType::ButtonUp:
        pressedPart_ = Part::None;
        Invalidate();
        break;
    }
}

void CScrollBarUI::DrawPart(HDC dc, const RECT& where, Part part, const ImageSpec& normal, const ImageSpec& hot,
                            const ImageSpec& pushed) {
    const ImageSpec* image = &normal;
    // A missing pushed image falls back to the hot one if the cursor is on the part, and then to
    // the normal one.
    if (pressedPart_ == part && !pushed.IsEmpty()) image = &pushed;
    else if (hotPart_ == part && !hot.IsEmpty()) image = &hot;
    if (image->IsEmpty() || GetManager() == nullptr) return;
    uikit::DrawImage(dc, GetManager()->Images(), where, *image, Scale());
}

void CScrollBarUI::PaintStatusImage(HDC dc) {
    if (GetManager() == nullptr) return;
    const RECT up = UpButtonRect(), down = DownButtonRect();
    // The track goes first, so the thumb is painted over it.
    if (!track_.IsEmpty()) {
        uikit::DrawImage(dc, GetManager()->Images(), RECT{pos_.left, up.bottom, pos_.right, down.top}, track_, Scale());
    }
    DrawPart(dc, up, Part::LineUp, upNormal_, upHot_, upPushed_);
    DrawPart(dc, down, Part::LineDown, downNormal_, downHot_, downPushed_);
    const RECT thumb = ThumbRect();
    if (thumb.bottom > thumb.top) DrawPart(dc, thumb, Part::Thumb, thumbNormal_, thumbHot_, thumbPushed_);
}

void CScrollBarUI::CollectImages(std::vector<std::wstring>& files) const {
    CControlUI::CollectImages(files);
    if (!track_.IsEmpty()) files.push_back(track_.file);
}

}  // namespace uikit
