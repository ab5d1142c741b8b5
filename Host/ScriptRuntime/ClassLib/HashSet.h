#pragma once
// System.Collections.Generic.HashSet`1: elements compare as dictionary keys do (strings and
// boxes by value); enumeration follows insertion order.
#include "Host/ScriptRuntime/ClassLib/OrderedHashMap.h"

namespace sr {

template <class T>
class HashSet final : public Object
{
public:
    using Self = HashSet;
    using Super = Object;

    static const ClassInfo& Class()
    {
        return BuildClass<HashSet>("System.Collections.Generic", "HashSet`1", kCoreImage, &Reflect);
    }

    int32_t Count() const { return m_Map.Count(); }
    // False when the element is present already.
    bool Add(T value)
    {
        if (m_Map.Find(value) >= 0)
            return false;
        m_Map.Append(std::move(value), NoValue{});
        return true;
    }
    bool Contains(const T& value) const { return m_Map.Find(value) >= 0; }
    bool Remove(const T& value) { return m_Map.Remove(value); }
    void Clear() { m_Map.Clear(); }

    // Elements in insertion order; adding or removing meanwhile raises InvalidOperationException.
    template <class F>
    void ForEach(F&& visit)
    {
        m_Map.ForEach([&](T& value, NoValue&) { visit(value); });
    }

private:
    friend class ClassBuilder<HashSet>;

    static void Reflect(ClassBuilder<HashSet>& b)
    {
        ClassInfo& info = b.Info();
        info.isInflated = true;
        info.genericArgs.push_back(TypeRefOf<T>().cls);
        info.typeFlags |= kTypeSerializable;
        b.Trace(&HashSet::m_Map);
        b.template Method<&HashSet::Count>("get_Count");
        b.template Method<&HashSet::Add>("Add");
        b.template Method<&HashSet::Contains>("Contains");
        b.template Method<&HashSet::Remove>("Remove");
        b.template Method<&HashSet::Clear>("Clear");
    }

    OrderedHashMap<T, NoValue> m_Map;
};

} // namespace sr
