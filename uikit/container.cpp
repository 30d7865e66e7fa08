#include "uikit/container.h"

#include <algorithm>

#include "uikit/attribute_values.h"
#include "uikit/control_host.h"

namespace uikit {

namespace {

enum class Axis { Horizontal, Vertical };

// What the linear layout needs of a child along one axis.
struct AxisView {
    Axis axis;
    int Fixed(const CControlUI& c) const { return axis == Axis::Horizontal ? c.GetFixedWidth() : c.GetFixedHeight(); }
    int Min(const CControlUI& c) const { return axis == Axis::Horizontal ? c.GetMinWidth() : c.GetMinHeight(); }
    int Max(const CControlUI& c) const { return axis == Axis::Horizontal ? c.GetMaxWidth() : c.GetMaxHeight(); }
    int Before(const RECT& padding) const { return axis == Axis::Horizontal ? padding.left : padding.top; }
    int After(const RECT& padding) const { return axis == Axis::Horizontal ? padding.right : padding.bottom; }
    int Start(const RECT& r) const { return axis == Axis::Horizontal ? r.left : r.top; }
    int Length(const RECT& r) const { return axis == Axis::Horizontal ? r.right - r.left : r.bottom - r.top; }
};

int Clamp(int value, int minimum, int maximum) {
    if (maximum > 0 && value > maximum) value = maximum;
    if (value < minimum) value = minimum;
    return value < 0 ? 0 : value;
}

constexpr int kShares = -1;  // a length not fixed yet: the child shares the remaining space

// Shares `remaining` equally among the lengths not fixed yet; the last of
// them takes the pixels the division leaves.
void GiveOutShares(std::vector<int>& lengths, int remaining) {
    const int shared = static_cast<int>(std::count(lengths.begin(), lengths.end(), kShares));
    if (shared == 0) return;
    const int share = remaining / shared;
    int leftover = remaining - share * shared;
    for (auto length = lengths.rbegin(); length != lengths.rend(); ++length) {
        if (*length != kShares) continue;
        *length = share + leftover;
        leftover = 0;  // the last shared child alone takes it
    }
}

// The length of each child along the main axis: fixed sizes first, then the
// rest shared out equally (respecting min and max sizes; the last shared
// child takes the pixels a division leaves).
std::vector<int> MainLengths(const std::vector<CControlUI*>& line, const AxisView& main, int available) {
    std::vector<int> lengths(line.size(), kShares);
    int remaining = available;
    int shared = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        remaining -= main.Before(line[i]->GetPadding()) + main.After(line[i]->GetPadding());
        if (main.Fixed(*line[i]) > 0) {
            lengths[i] = Clamp(main.Fixed(*line[i]), main.Min(*line[i]), main.Max(*line[i]));
            remaining -= lengths[i];
        } else {
            ++shared;
        }
    }
    // A child whose share would break its min or max size gets that size,
    // and the others share again.
    for (bool settled = false; !settled && shared > 0;) {
        settled = true;
        const int share = std::max(remaining, 0) / shared;
        for (size_t i = 0; i < line.size(); ++i) {
            if (lengths[i] != kShares) continue;
            const int bounded = Clamp(share, main.Min(*line[i]), main.Max(*line[i]));
            if (bounded != share) {
                lengths[i] = bounded;
                remaining -= bounded;
                --shared;
                settled = false;
                break;
            }
        }
    }
    GiveOutShares(lengths, std::max(remaining, 0));
    return lengths;
}

// Places the children one after the other from the content's start along
// `mainAxis`. Across, a child takes its fixed size or the whole length,
// after its padding.
void PlaceLine(const std::vector<CControlUI*>& line, const std::vector<int>& lengths, const RECT& content,
               Axis mainAxis) {
    const AxisView main{mainAxis};
    const AxisView cross{mainAxis == Axis::Horizontal ? Axis::Vertical : Axis::Horizontal};
    int cursor = main.Start(content);
    for (size_t i = 0; i < line.size(); ++i) {
        CControlUI& child = *line[i];
        const RECT& padding = child.GetPadding();
        cursor += main.Before(padding);
        const int crossStart = cross.Start(content) + cross.Before(padding);
        int crossLength = cross.Fixed(child);
        if (crossLength <= 0) crossLength = cross.Length(content) - cross.Before(padding) - cross.After(padding);
        crossLength = Clamp(crossLength, cross.Min(child), cross.Max(child));
        RECT place = mainAxis == Axis::Horizontal
                         ? RECT{cursor, crossStart, cursor + lengths[i], crossStart + crossLength}
                         : RECT{crossStart, cursor, crossStart + crossLength, cursor + lengths[i]};
        child.SetPos(place);
        cursor += lengths[i] + main.After(padding);
    }
}

// Lines up the shown, non-floating children along `mainAxis`.
void LayoutLine(const std::vector<std::unique_ptr<CControlUI>>& items, const RECT& content, Axis mainAxis) {
    std::vector<CControlUI*> line;
    for (const auto& item : items) {
        if (item->IsVisible() && !item->IsFloat()) line.push_back(item.get());
    }
    const AxisView main{mainAxis};
    PlaceLine(line, MainLengths(line, main, main.Length(content)), content, mainAxis);
}

}  // namespace

bool CContainerUI::Add(std::unique_ptr<CControlUI> child) {
    if (!child) return false;
    child->SetManager(GetManager(), this);
    items_.push_back(std::move(child));
    NeedParentUpdate();
    return true;
}

void CContainerUI::RemoveAll() {
    if (items_.empty()) return;
    items_.clear();
    NeedParentUpdate();
}

CControlUI* CContainerUI::GetItemAt(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return items_[static_cast<size_t>(index)].get();
}

void CContainerUI::SetInset(const RECT& inset) {
    inset_ = inset;
    NeedParentUpdate();
}

void CContainerUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (name == L"inset") {
        inset_ = ParseRect(value);
    } else if (name == L"defaultfocus") {
        defaultFocus_ = value;
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

void CContainerUI::SetManager(ControlHost* manager, CControlUI* parent) {
    CControlUI::SetManager(manager, parent);
    for (auto& item : items_) item->SetManager(manager, this);
}

RECT CContainerUI::ContentRect() const {
    return RECT{layoutPos_.left + inset_.left, layoutPos_.top + inset_.top, layoutPos_.right - inset_.right,
                layoutPos_.bottom - inset_.bottom};
}

void CContainerUI::PlaceFloatingChild(CControlUI& child) const {
    const POINT offset = child.GetFloatOffset();
    const int left = layoutPos_.left + offset.x;
    const int top = layoutPos_.top + offset.y;
    child.SetPos(RECT{left, top, left + child.GetFixedWidth(), top + child.GetFixedHeight()});
}

void CContainerUI::SetPos(const RECT& pos) {
    CControlUI::SetPos(pos);
    const RECT content = ContentRect();
    for (auto& item : items_) {
        if (!item->IsVisible()) continue;
        if (item->IsFloat()) PlaceFloatingChild(*item);
        else item->SetPos(content);
    }
}

void CHorizontalLayoutUI::SetPos(const RECT& pos) {
    CControlUI::SetPos(pos);
    LayoutLine(items_, ContentRect(), Axis::Horizontal);
    for (auto& item : items_) {
        if (item->IsVisible() && item->IsFloat()) PlaceFloatingChild(*item);
    }
}

void CVerticalLayoutUI::SetPos(const RECT& pos) {
    CControlUI::SetPos(pos);
    LayoutLine(items_, ContentRect(), Axis::Vertical);
    for (auto& item : items_) {
        if (item->IsVisible() && item->IsFloat()) PlaceFloatingChild(*item);
    }
}

void CContainerUI::DoPaint(HDC dc, const RECT& paint) {
    CControlUI::DoPaint(dc, paint);
    // A child larger than its container is drawn whole (the window clips),
    // so a fixed-size image never loses its edge to a tight layout.
    for (auto& item : items_) {
        if (item->IsVisible()) item->DoPaint(dc, paint);
    }
}

CControlUI* CContainerUI::FindControlAt(POINT point) {
    if (!IsVisible()) return nullptr;
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        if (CControlUI* found = (*it)->FindControlAt(point)) return found;
    }
    return ::PtInRect(&pos_, point) ? this : nullptr;
}

void CContainerUI::ForEachControl(const std::function<void(CControlUI&)>& visit) {
    visit(*this);
    for (auto& item : items_) item->ForEachControl(visit);
}

void CContainerUI::CollectImages(std::vector<std::wstring>& files) const {
    CControlUI::CollectImages(files);
    for (const auto& item : items_) {
        if (item->IsVisible()) item->CollectImages(files);
    }
}

void CChildLayoutUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (name == L"xmlfile") {
        xmlFile_ = value;
    } else {
        CContainerUI::SetAttribute(name, value);
    }
}

}  // namespace uikit
