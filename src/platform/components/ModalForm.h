#pragma once
// TModalForm<T>: a form created for one modal dialog, freed when the holder goes out of scope
// however the dialog ends — closed, cancelled, or left by an exception. A form that was freed
// meanwhile (its owner went first) is not freed again.

#include "platform/components/ComponentRef.h"
#include "platform/components/Form.h"

namespace zrv {

template <typename T> class TModalForm {
public:
    explicit TModalForm(TComponent* owner)
        : form_(CreateForm<T>(owner))
    {
    }
    ~TModalForm()
    {
        if (T* form = form_.Get())
            form->Free();
    }
    TModalForm(const TModalForm&) = delete;
    TModalForm& operator=(const TModalForm&) = delete;

    T* Get() const { return form_.Get(); }
    T* operator->() const { return form_.Get(); }

private:
    TComponentRef<T> form_;
};

} // namespace zrv
