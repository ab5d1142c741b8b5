#pragma once
// System.Collections.Generic.Dictionary`2: keys compare with Equals and GetHashCode for
// references (strings and boxes by value) and by value otherwise; enumeration follows insertion
// order.
#include "Host/ScriptRuntime/ClassLib/OrderedHashMap.h"

namespace sr {

template <class K, class V>
class Dictionary final : public Object
{
public:
    using Self = Dictionary;
    using Super = Object;

    static const ClassInfo& Class()
    {
        return BuildClass<Dictionary>("System.Collections.Generic", "Dictionary`2", kCoreImage, &Reflect);
    }

    int32_t Count() const { return m_Map.Count(); }

    // Adding a key that is present raises ArgumentException.
    void Add(K key, V value)
    {
        if (m_Map.Find(key) >= 0)
            Throw<ArgumentException>("An item with the same key has already been added.");
        m_Map.Append(std::move(key), std::move(value));
    }
    // The indexer's setter: adds or replaces.
    void Set(K key, V value) { m_Map.Set(std::move(key), std::move(value)); }
    // The indexer's getter: a missing key raises KeyNotFoundException.
    V& Get(const K& key)
    {
        int32_t index = m_Map.Find(key);
        if (index < 0)
            Throw<KeyNotFoundException>("The given key was not present in the dictionary.");
        return m_Map.ValueAt(index);
    }
    bool TryGetValue(const K& key, V& value)
    {
        int32_t index = m_Map.Find(key);
        value = index >= 0 ? m_Map.ValueAt(index) : V{};
        return index >= 0;
    }
    // The stored value of the key, or null, without copying it; valid until the dictionary changes.
    V* Find(const K& key)
    {
        int32_t index = m_Map.Find(key);
        return index >= 0 ? &m_Map.ValueAt(index) : nullptr;
    }
    bool ContainsKey(const K& key) const { return m_Map.Find(key) >= 0; }
    bool Remove(const K& key) { return m_Map.Remove(key); }
    void Clear() { m_Map.Clear(); }

    // Live entries in insertion order.
    template <class F>
    void ForEach(F&& visit)
    {
        m_Map.ForEach(std::forward<F>(visit));
    }

private:
    friend class ClassBuilder<Dictionary>;

    static void Reflect(ClassBuilder<Dictionary>& b)
    {
        ClassInfo& info = b.Info();
        info.isInflated = true;
        info.genericArgs.push_back(TypeRefOf<K>().cls);
        info.genericArgs.push_back(TypeRefOf<V>().cls);
        info.typeFlags |= kTypeSerializable;
        b.Trace(&Dictionary::m_Map);
        b.template Method<&Dictionary::Count>("get_Count");
        b.template Method<&Dictionary::ContainsKey>("ContainsKey");
        b.template Method<&Dictionary::Remove>("Remove");
        b.template Method<&Dictionary::Clear>("Clear");
    }

    OrderedHashMap<K, V> m_Map;
};

} // namespace sr
