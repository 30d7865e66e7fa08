// A screen reader's first look at a window, from a process of its own, as
// the tests' client of the wizard's accessible tree:
//   accessible_reader <window handle, decimal> <output file> [press <child>]
// It takes the window's client object with AccessibleObjectFromWindow (so
// every later call crosses the process boundary), lists its children with
// AccessibleChildren and writes what it read as UTF-8 JSON: the object's
// role and name, which child has the focus, and for each child its number,
// role, name, value, state, screen rectangle and what a hit test at its
// centre finds. With "press", it also does the child's default action.
// Exit code 0 when the tree could be read.
#include <windows.h>
#include <oleacc.h>

#include <json/value.h>
#include <json/writer.h>

#include <cwchar>
#include <string>
#include <vector>

#include "base/com_ptr.h"
#include "base/file_io.h"
#include "base/text.h"
#include "tests/support/accessible_child.h"

namespace {

using testing_support::AccessibleChild;

std::string Text(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*), IAccessible& object, LONG id) {
    base::ScopedBstr text;
    if (FAILED((object.*get)(AccessibleChild(id), text.put())) || !text) return {};
    return base::ToUtf8(text.text());
}

int Number(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*), IAccessible& object, LONG id) {
    base::ScopedVariant result;
    if (FAILED((object.*get)(AccessibleChild(id), result.put())) || result->vt != VT_I4) return -1;
    return static_cast<int>(result->lVal);
}

// An answer that names a child: its number, "object" for a child with an
// object of its own, "self", or null for none.
Json::Value ChildAnswer(const VARIANT& answer) {
    if (answer.vt == VT_I4) {
        return answer.lVal == CHILDID_SELF ? Json::Value("self") : Json::Value(static_cast<int>(answer.lVal));
    }
    if (answer.vt == VT_DISPATCH) return "object";
    return Json::Value();
}

// Role, name, value, state and place of one child (`id` of `object`).
Json::Value Describe(IAccessible& object, LONG id) {
    Json::Value entry(Json::objectValue);
    entry["role"] = Number(&IAccessible::get_accRole, object, id);
    entry["name"] = Text(&IAccessible::get_accName, object, id);
    entry["value"] = Text(&IAccessible::get_accValue, object, id);
    entry["state"] = Number(&IAccessible::get_accState, object, id);
    entry["action"] = Text(&IAccessible::get_accDefaultAction, object, id);
    long left = 0, top = 0, width = 0, height = 0;
    if (SUCCEEDED(object.accLocation(&left, &top, &width, &height, AccessibleChild(id)))) {
        entry["left"] = static_cast<int>(left);
        entry["top"] = static_cast<int>(top);
        entry["width"] = static_cast<int>(width);
        entry["height"] = static_cast<int>(height);
    }
    return entry;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    HWND window = reinterpret_cast<HWND>(static_cast<INT_PTR>(std::wcstoll(argv[1], nullptr, 10)));
    const base::ScopedCoInitialize com;
    if (!com.succeeded()) return 3;
    base::ComPtr<IAccessible> client;
    if (FAILED(::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                            client.putVoid()))) {
        return 4;
    }
    Json::Value report(Json::objectValue);
    report["role"] = Number(&IAccessible::get_accRole, *client.get(), CHILDID_SELF);
    report["name"] = Text(&IAccessible::get_accName, *client.get(), CHILDID_SELF);
    {
        base::ScopedVariant focus;
        report["focus"] = SUCCEEDED(client->get_accFocus(focus.put())) ? ChildAnswer(*focus) : Json::Value();
    }

    long count = 0;
    if (FAILED(client->get_accChildCount(&count)) || count < 0) return 5;
    Json::Value list(Json::arrayValue);
    for (long i = 0; i < count; ++i) {
        base::ScopedVariant owned;
        long got = 0;
        if (FAILED(::AccessibleChildren(client.get(), i, 1, owned.put(), &got))) return 6;
        if (got != 1) break;
        const VARIANT& child = *owned;
        Json::Value entry;
        if (child.vt == VT_DISPATCH && child.pdispVal != nullptr) {
            // A child with an object of its own answers for itself.
            base::ComPtr<IAccessible> own;
            if (SUCCEEDED(child.pdispVal->QueryInterface(IID_IAccessible, own.putVoid()))) {
                entry = Describe(*own.get(), CHILDID_SELF);
            }
            entry["id"] = static_cast<int>(i + 1);
            entry["object"] = true;
        } else {
            entry = Describe(*client.get(), child.lVal);
            entry["id"] = static_cast<int>(child.lVal);
            entry["object"] = false;
        }
        if (entry.isMember("left")) {
            base::ScopedVariant hit;
            const long x = entry["left"].asInt() + entry["width"].asInt() / 2;
            const long y = entry["top"].asInt() + entry["height"].asInt() / 2;
            entry["hit"] = SUCCEEDED(client->accHitTest(x, y, hit.put())) ? ChildAnswer(*hit) : Json::Value();
        }
        list.append(entry);
    }
    report["children"] = list;

    if (argc >= 5 && std::wcscmp(argv[3], L"press") == 0) {
        report["pressed"] = SUCCEEDED(client->accDoDefaultAction(AccessibleChild(std::wcstol(argv[4], nullptr, 10))));
    }
    Json::StreamWriterBuilder builder;
    builder["emitUTF8"] = true;
    return base::WriteWholeFile(argv[2], Json::writeString(builder, report)) ? 0 : 7;
}
