#include "services/ui/controls/accessible.h"

#include <oleacc.h>

#include <memory>
#include <string>

#include "services/shell/com_ptr.h"
#include "services/shell/dll_search.h"
#include "services/ui/controls/control.h"

namespace ui {

namespace {

// oleacc is no KnownDLL: start-up loaded it from the system folder
// (services/shell/dll_search.h), and it is only looked up here, never imported.
HMODULE Oleacc() { return GetModuleHandleW(L"oleacc.dll"); }

bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

BSTR Copy(const std::wstring& text) { return SysAllocStringLen(text.data(), static_cast<UINT>(text.size())); }

// The system's object for the window, asked for everything, except the role,
// name and value of the window itself where its control has its own. The
// control is looked up at each call: a screen reader may hold the object
// after the window is gone, and is then answered by the system's alone.
class ControlAccessible final : public IAccessible {
public:
    ControlAccessible(HWND hwnd, IAccessible* standard) : hwnd_(hwnd), standard_(standard) {}
    ~ControlAccessible() { (void)standard_->Release(); }
    ControlAccessible(const ControlAccessible&) = delete;
    ControlAccessible& operator=(const ControlAccessible&) = delete;

    // IUnknown. Interfaces other than these (IEnumVARIANT for the children,
    // IOleWindow for the window) are the system object's.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IAccessible) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        return standard_->QueryInterface(iid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references_);
        // Made in AnswerGetObject and handed to COM, which ends it with the last reference.
        if (left == 0) std::unique_ptr<ControlAccessible>{this}.reset();
        return static_cast<ULONG>(left);
    }

    // IDispatch: the system object's type information.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return standard_->GetTypeInfoCount(count); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return standard_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        return standard_->GetIDsOfNames(iid, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argument) override {
        return standard_->Invoke(id, iid, locale, flags, parameters, result, exception, argument);
    }

    // IAccessible: the control's own answers.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        const Control* control = Own(child);
        const std::wstring text = control ? control->AccessibleName() : std::wstring();
        if (text.empty() || !name) return standard_->get_accName(child, name);
        *name = Copy(text);
        return *name ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        const Control* control = Own(child);
        const long own = control ? control->AccessibleRole() : 0;
        if (own == 0 || !role) return standard_->get_accRole(child, role);
        role->vt = VT_I4;
        role->lVal = own;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        const Control* control = Own(child);
        const std::wstring text = control ? control->AccessibleValue() : std::wstring();
        if (text.empty() || !value) return standard_->get_accValue(child, value);
        *value = Copy(text);
        return *value ? S_OK : E_OUTOFMEMORY;
    }

    // IAccessible: the system object's answers.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return standard_->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override { return standard_->get_accChildCount(count); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        return standard_->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
        return standard_->get_accDescription(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return standard_->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* text) override { return standard_->get_accHelp(child, text); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        return standard_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* text) override {
        return standard_->get_accKeyboardShortcut(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return standard_->get_accFocus(child); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return standard_->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* text) override {
        return standard_->get_accDefaultAction(child, text);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override { return standard_->accSelect(flags, child); }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
        return standard_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        return standard_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override {
        return standard_->accHitTest(left, top, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override { return standard_->accDoDefaultAction(child); }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override { return standard_->put_accName(child, name); }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return standard_->put_accValue(child, value);
    }

private:
    // The live control, when the question is about the window itself.
    const Control* Own(const VARIANT& child) const { return IsSelf(child) ? ControlOf(hwnd_) : nullptr; }

    LONG references_ = 1;
    HWND hwnd_;
    IAccessible* standard_;  // owned: released with the last reference
};

}  // namespace

bool AnswerGetObject(HWND hwnd, WPARAM flags, LPARAM objectId, LRESULT* result) {
    // The object id comes as a DWORD, sign-extended or not.
    if (static_cast<LONG>(static_cast<DWORD>(objectId)) != OBJID_CLIENT) return false;
    const auto createStandard = shell::FindFunction<decltype(CreateStdAccessibleObject)>(Oleacc(), "CreateStdAccessibleObject");
    const auto resultFromObject = shell::FindFunction<decltype(LresultFromObject)>(Oleacc(), "LresultFromObject");
    if (!createStandard || !resultFromObject) return false;
    IAccessible* standard = nullptr;
    if (FAILED(createStandard(hwnd, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&standard))) || !standard)
        return false;
    IAccessible* own = std::make_unique<ControlAccessible>(hwnd, standard).release();
    // LresultFromObject takes its own reference; the answer keeps the object alive.
    const LRESULT answer = resultFromObject(IID_IAccessible, flags, own);
    (void)own->Release();
    if (answer < 0) return false;  // an HRESULT
    *result = answer;
    return true;
}

void TellValueChanged(HWND hwnd) { NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, hwnd, OBJID_CLIENT, CHILDID_SELF); }

void TellNameChanged(HWND hwnd) { NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, hwnd, OBJID_CLIENT, CHILDID_SELF); }

}  // namespace ui
