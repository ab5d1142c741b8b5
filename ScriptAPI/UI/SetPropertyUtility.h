#pragma once
// The UI widgets' change-detecting setters: each stores the new value only when it differs from
// the field's and says whether it did, so a widget redraws only on a real change.
//
// The widgets' change-detecting setters SetClass (two nulls or an equal old value are no change)
// and SetStruct (the value type's ==); each stores only on a change and says so.
#include <concepts>
#include <utility>

#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine::UI {

class SetPropertyUtility
{
public:
    // Object fields: two nulls, or an old value that equals the new one (its own Equals), are
    // no change.
    template <class T>
    static bool SetClass(sr::Ref<T>& field, sr::Ref<T> value)
    {
        if ((!field.Get() && !value.Get()) || (field.Get() && field->Equals(value.Get())))
            return false;
        field = std::move(value);
        return true;
    }

    // Value fields, compared by the value type's equality.
    template <std::equality_comparable T>
    static bool SetStruct(T& field, const T& value)
    {
        if (field == value)
            return false;
        field = value;
        return true;
    }
};

} // namespace KolviEngine::UI
