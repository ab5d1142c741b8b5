#pragma once
// The base of the layout groups, which arrange their children's rectangles. Every property setter
// of a group stores a value only when it differs and then marks the group dirty, so the layout is
// rebuilt only on a real change: the group's rectangle is marked for a layout rebuild. The
// arrangement comes with the groups themselves.
#include <utility>

#include "UI/Events/UIBehaviourBase.h"

namespace KolviEngine::UI {

template <class T>
inline constexpr bool IsObjectRef = false;
template <class T>
inline constexpr bool IsObjectRef<sr::Ref<T>> = true;

class LayoutGroup : public UIBehaviourBase
{
    KV_CLASS(LayoutGroup, UIBehaviourBase)
protected:
    // Marks the group's rectangle for a layout rebuild, only while the group is active.
    void SetDirty();

    // Value fields (numbers, flags, enumerations, vectors), compared by the value's own equality.
    template <class T>
        requires(!IsObjectRef<T>)
    void SetProperty(T& field, const T& value)
    {
        if (SameValue(field, value))
            return;
        field = value;
        SetDirty();
    }
    // Object fields: two nulls, or an old value that equals the new one (its own Equals), are
    // no change.
    template <class T>
    void SetProperty(sr::Ref<T>& field, sr::Ref<T> value)
    {
        if (field.Get() ? field->Equals(value.Get()) : !value.Get())
            return;
        field = std::move(value);
        SetDirty();
    }

private:
    // A vector's Equals is exact, where its == allows a small distance.
    template <class T>
    static bool SameValue(const T& a, const T& b)
    {
        if constexpr (requires { a.Equals(b); })
            return a.Equals(b);
        else
            return a == b;
    }
};

} // namespace KolviEngine::UI
