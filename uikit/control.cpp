/*
 * Holds the state each control shares and applies its attributes, geometry and painting. SetPos
 * stores the layout rectangle and derives the device rectangle that painting, hit testing and
 * Invalidate use. Setters called at run time ask the host for a repaint or a new layout, while
 * SetAttribute only writes fields. Without a host the setters still store their values, but
 * nothing is repainted or announced.
 */
#include "uikit/control.h"

#include <algorithm>

#include "base/unique_handle.h"
#include "uikit/attribute_values.h"
#include "uikit/control_host.h"
#include "uikit/render.h"

namespace uikit {

CControlUI::CControlUI() = default;

CControlUI::~CControlUI() {
    // The derived parts are already destroyed here, so the host can use the pointer to identify
    // the control but reaches no derived override through it.
    if (manager_ != nullptr) manager_->ForgetControl(this);
}

void CControlUI::SetPos(const RECT& layoutPos) {
    layoutPos_ = layoutPos;
    // pos_ is computed only here. After a change of scale or host it keeps its old value until a
    // layout pass calls SetPos again.
    pos_ = Scale().Scale(layoutPos);
}

const DpiScale& CControlUI::Scale() const {
    // Static, so that the returned reference stays valid for a control without a host.
    static const DpiScale identity;
    return manager_ != nullptr ? manager_->Scale() : identity;
}

void CControlUI::SetText(std::wstring_view text) {
    if (text_ == text) return;
    text_ = text;
    Invalidate();
}

void CControlUI::SetVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    // A new layout is needed because siblings may gain or lose space. Invalidate would not do for
    // hiding: with visible_ already false, it skips the control.
    NeedParentUpdate();
}

bool CControlUI::IsShown() const {
    // A child of a hidden container keeps its own visible_ flag, so the whole parent chain has to
    // be checked.
    for (const CControlUI* control = this; control != nullptr; control = control->parent_) {
        if (!control->visible_) return false;
    }
    return true;
}

void CControlUI::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Invalidate();
    if (manager_ != nullptr) manager_->NotifyAccessibleEvent(EVENT_OBJECT_STATECHANGE, this);
}

void CControlUI::SetFixedWidth(int width) {
    // Negative sizes become 0, which the linear layouts read as a share of the remaining space.
    fixedSize_.cx = width < 0 ? 0 : width;
    NeedParentUpdate();
}

void CControlUI::SetFixedHeight(int height) {
    fixedSize_.cy = height < 0 ? 0 : height;
    NeedParentUpdate();
}

void CControlUI::SetPadding(const RECT& padding) {
    padding_ = padding;
    NeedParentUpdate();
}

void CControlUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (name == L"name") {
        name_ = value;
    } else if (name == L"text") {
        text_ = value;
    } else if (name == L"tooltip") {
        tooltip_ = value;
    } else if (name == L"userdata") {
        userData_ = value;
    } else if (name == L"accessiblename") {
        accessibleName_ = value;
    } else if (name == L"tabstop") {
        tabStop_ = ParseBool(value);
    } else if (name == L"visible") {
        visible_ = ParseBool(value, true);
    } else if (name == L"enabled") {
        enabled_ = ParseBool(value, true);
    } else if (name == L"float") {
        float_ = ParseBool(value);
    } else if (name == L"pos") {
        // Like "width" and "height", the last of them in the element wins.
        const RECT pos = ParseRect(value);
        // A rectangle of 10,20,110,50 gives the offset 10,20 and the fixed size 100 by 30. A right
        // edge left of the left one gives width 0, not a negative size.
        floatOffset_ = POINT{pos.left, pos.top};
        fixedSize_ = SIZE{std::max<LONG>(pos.right - pos.left, 0), std::max<LONG>(pos.bottom - pos.top, 0)};
    } else if (name == L"width") {
        fixedSize_.cx = std::max(ParseInt(value), 0);
    } else if (name == L"height") {
        fixedSize_.cy = std::max(ParseInt(value), 0);
    } else if (name == L"minwidth") {
        minSize_.cx = ParseInt(value);
    } else if (name == L"minheight") {
        minSize_.cy = ParseInt(value);
    } else if (name == L"maxwidth") {
        // Stored as parsed; the linear layouts take a maximum of 0 or less as no limit.
        maxSize_.cx = ParseInt(value);
    } else if (name == L"maxheight") {
        maxSize_.cy = ParseInt(value);
    } else if (name == L"padding") {
        padding_ = ParseRect(value);
    } else if (name == L"bkcolor") {
        bkColor_ = ParseColor(value);
    } else if (name == L"bkimage") {
        bkImage_ = ParseImageSpec(value);
    } else if (name == L"bordersize") {
        borderSize_ = ParseInt(value);
    } else if (name == L"bordercolor") {
        borderColor_ = ParseColor(value);
    }
}

void CControlUI::ApplyAttributeList(std::wstring_view list) {
    size_t cursor = 0;
    while (cursor < list.size()) {
        const size_t equals = list.find(L'=', cursor);
        // A malformed rest ends the parse, but the pairs before it have already been applied.
        if (equals == std::wstring_view::npos) return;
        std::wstring_view name = list.substr(cursor, equals - cursor);
        while (!name.empty() && (name.front() == L' ' || name.front() == L'\t')) name.remove_prefix(1);
        while (!name.empty() && name.back() == L' ') name.remove_suffix(1);
        const size_t open = list.find(L'"', equals);
        if (open == std::wstring_view::npos) return;
        const size_t close = list.find(L'"', open + 1);
        if (close == std::wstring_view::npos) return;
        SetAttribute(name, list.substr(open + 1, close - open - 1));
        // Continuing after the closing quote lets a value contain spaces or an equals sign. In
        // width="10" height="20" the second name is read as " height" and trimmed above.
        cursor = close + 1;
    }
}

void CControlUI::SetManager(ControlHost* manager, CControlUI* parent) {
    manager_ = manager;
    parent_ = parent;
}

void CControlUI::Invalidate() {
    if (manager_ != nullptr && IsShown()) manager_->Invalidate(pos_);
}

void CControlUI::NeedParentUpdate() {
    if (manager_ != nullptr) manager_->NeedUpdate();
}

void CControlUI::DoPaint(HDC dc, const RECT& paint) {
    RECT visible = {};
    if (!::IntersectRect(&visible, &pos_, &paint)) return;
    // The clip is undone when this method returns. CContainerUI paints its children after that, so
    // they are not cut to their parent's rectangle.
    const base::ScopedSaveDC restoreClip(dc);
    ::IntersectClipRect(dc, visible.left, visible.top, visible.right, visible.bottom);
    // Later layers cover earlier ones: the border goes last to stay visible over images and text.
    PaintBackground(dc);
    PaintStatusImage(dc);
    PaintText(dc);
    PaintBorder(dc);
}

void CControlUI::PaintBackground(HDC dc) {
    if (bkColor_ != 0) FillColor(dc, pos_, bkColor_);
    if (!bkImage_.IsEmpty()) DrawImage(dc, bkImage_);
}

void CControlUI::PaintBorder(HDC dc) {
    // pos_ is already in device pixels, but the border size is in layout units and still has to be
    // scaled.
    if (borderSize_ > 0) DrawFrame(dc, pos_, Scale().ScaleThickness(borderSize_), borderColor_);
}

bool CControlUI::DrawImage(HDC dc, const ImageSpec& image) {
    // Images and scale both come from the host. The false result lets DrawFirstImage try its next
    // candidate.
    if (manager_ == nullptr || image.IsEmpty()) return false;
    // The qualifier is needed: the member of the same name hides the free function.
    return uikit::DrawImage(dc, manager_->Images(), pos_, image, manager_->Scale());
}

CControlUI* CControlUI::FindControlAt(POINT point) {
    // Only its own flag is tested, as a hidden container returns before asking its children.
    // PtInRect leaves out the right and bottom edges, so adjoining controls never both claim a
    // point.
    if (!visible_ || !::PtInRect(&pos_, point)) return nullptr;
    return this;
}

void CControlUI::CollectImages(std::vector<std::wstring>& files) const {
    if (!bkImage_.IsEmpty()) files.push_back(bkImage_.file);
}

void CControlUI::ForEachControl(const std::function<void(CControlUI&)>& visit) { visit(*this); }

}  // namespace uikit
