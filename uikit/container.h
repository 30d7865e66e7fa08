// Containers: controls that own and place children. CContainerUI stacks its
// children over its whole inner area; the two linear layouts line them up
// and share what fixed sizes leave over; floating children sit at their
// "pos" whatever the layout. A child may reach beyond its container; it is
// drawn and found there too.
#pragma once

#include <memory>
#include <vector>

#include "uikit/control.h"

namespace uikit {

class CContainerUI : public CControlUI {
public:
    const wchar_t* GetClass() const override { return L"ContainerUI"; }

    // Takes the child; false (and the child is dropped) for a null control.
    bool Add(std::unique_ptr<CControlUI> child);
    void RemoveAll();
    int GetCount() const { return static_cast<int>(items_.size()); }
    CControlUI* GetItemAt(int index) const;

    const RECT& GetInset() const { return inset_; }
    void SetInset(const RECT& inset);
    // The control (by name) that takes the keyboard's focus when this
    // container, a page, is shown; empty: its first tab stop.
    const std::wstring& GetDefaultFocus() const { return defaultFocus_; }

    void SetPos(const RECT& pos) override;
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void SetManager(ControlHost* manager, CControlUI* parent) override;
    void DoPaint(HDC dc, const RECT& paint) override;
    CControlUI* FindControlAt(POINT point) override;
    void ForEachControl(const std::function<void(CControlUI&)>& visit) override;
    void CollectImages(std::vector<std::wstring>& files) const override;

protected:
    // The area inside the inset, in layout units (the linear layouts share
    // it out before the scale, so every rectangle is in proportion).
    RECT ContentRect() const;
    // Places a floating child relative to this container's top-left corner.
    void PlaceFloatingChild(CControlUI& child) const;

    std::vector<std::unique_ptr<CControlUI>> items_;

private:
    RECT inset_ = {};
    std::wstring defaultFocus_;
};

class CHorizontalLayoutUI : public CContainerUI {
public:
    const wchar_t* GetClass() const override { return L"HorizontalLayoutUI"; }
    void SetPos(const RECT& pos) override;
};

class CVerticalLayoutUI : public CContainerUI {
public:
    const wchar_t* GetClass() const override { return L"VerticalLayoutUI"; }
    void SetPos(const RECT& pos) override;
};

// The content of another layout file ("xmlfile"), which the dialog builder
// loads as this container's only child.
class CChildLayoutUI : public CContainerUI {
public:
    const wchar_t* GetClass() const override { return L"ChildLayoutUI"; }
    const std::wstring& GetChildLayoutFile() const { return xmlFile_; }
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;

private:
    std::wstring xmlFile_;
};

}  // namespace uikit
