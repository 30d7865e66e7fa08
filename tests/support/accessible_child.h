// The VARIANT by which IAccessible calls name one child of an object (or the
// object itself, CHILDID_SELF).
#pragma once

#include <windows.h>
#include <oleauto.h>

namespace testing_support {

inline VARIANT AccessibleChild(LONG id) {
    VARIANT child;
    ::VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

}  // namespace testing_support
