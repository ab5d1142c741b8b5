#pragma once
// System.Collections.Generic.Dictionary`2: keys compare with Equals and GetHashCode for
// references (strings by value) and by value otherwise; enumeration follows insertion order.
#include <functional>
#include <unordered_map>
#include <vector>

#include "Host/ScriptRuntime/Core/Reflect.h"

namespace sr {

template <class K>
struct KeyTraits
{
    static int32_t Hash(const K& key)
    {
        if constexpr (IsRefType<K>::value)
            return key.Get() ? key.Get()->GetHashCode() : 0;
        else if constexpr (std::is_enum_v<K>)
            return int32_t(std::hash<std::underlying_type_t<K>>()(std::underlying_type_t<K>(key)));
        else
            return int32_t(std::hash<K>()(key));
    }
    static bool Equal(const K& a, const K& b)
    {
        if constexpr (IsRefType<K>::value)
            return a.Get() == b.Get() || (a.Get() && a.Get()->Equals(b.Get()));
        else
            return a == b;
    }
};

template <class K, class V>
class Dictionary final : public Object
{
public:
    using Self = Dictionary;
    using Super = Object;

    struct Entry
    {
        K key{};
        V value{};
        bool live = false;
        friend void TraceMember(Entry& entry, Visitor& visitor)
        {
            if constexpr (IsRefType<K>::value)
                TraceMember(entry.key, visitor);
            if constexpr (IsRefType<V>::value)
                TraceMember(entry.value, visitor);
        }
    };

    static const ClassInfo& Class()
    {
        return BuildClass<Dictionary>("System.Collections.Generic", "Dictionary`2", kCoreImage, &Reflect);
    }

    int32_t Count() const { return m_Count; }

    // Adding a key that is present raises ArgumentException.
    void Add(K key, V value)
    {
        if (Find(key) >= 0)
            Throw<ArgumentException>("An item with the same key has already been added.");
        Append(std::move(key), std::move(value));
    }
    // The indexer's setter: adds or replaces.
    void Set(K key, V value)
    {
        int32_t index = Find(key);
        if (index >= 0)
            m_Entries[size_t(index)].value = std::move(value);
        else
            Append(std::move(key), std::move(value));
    }
    // The indexer's getter: a missing key raises KeyNotFoundException.
    V& Get(const K& key)
    {
        int32_t index = Find(key);
        if (index < 0)
            Throw<KeyNotFoundException>("The given key was not present in the dictionary.");
        return m_Entries[size_t(index)].value;
    }
    bool TryGetValue(const K& key, V& value)
    {
        int32_t index = Find(key);
        if (index < 0)
        {
            value = V{};
            return false;
        }
        value = m_Entries[size_t(index)].value;
        return true;
    }
    bool ContainsKey(const K& key) const { return Find(key) >= 0; }

    bool Remove(const K& key)
    {
        int32_t index = Find(key);
        if (index < 0)
            return false;
        auto range = m_Index.equal_range(KeyTraits<K>::Hash(key));
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == index)
            {
                m_Index.erase(it);
                break;
            }
        m_Entries[size_t(index)] = Entry{}; // releases the pair now
        --m_Count;
        if (m_Count == 0)
            Clear();
        return true;
    }

    void Clear()
    {
        std::vector<Entry> released;
        released.swap(m_Entries);
        m_Index.clear();
        m_Count = 0;
    }

    // Live entries in insertion order.
    template <class F>
    void ForEach(F&& visit)
    {
        for (Entry& entry : m_Entries)
            if (entry.live)
                visit(entry.key, entry.value);
    }

private:
    friend class ClassBuilder<Dictionary>;

    int32_t Find(const K& key) const
    {
        auto range = m_Index.equal_range(KeyTraits<K>::Hash(key));
        for (auto it = range.first; it != range.second; ++it)
            if (KeyTraits<K>::Equal(m_Entries[size_t(it->second)].key, key))
                return it->second;
        return -1;
    }

    void Append(K key, V value)
    {
        int32_t hash = KeyTraits<K>::Hash(key);
        m_Entries.push_back(Entry{std::move(key), std::move(value), true});
        m_Index.emplace(hash, int32_t(m_Entries.size() - 1));
        ++m_Count;
    }

    static void Reflect(ClassBuilder<Dictionary>& b)
    {
        ClassInfo& info = b.Info();
        info.isInflated = true;
        info.genericArgs.push_back(TypeRefOf<K>().cls);
        info.genericArgs.push_back(TypeRefOf<V>().cls);
        info.typeFlags |= kTypeSerializable;
        b.Trace(&Dictionary::m_Entries);
        b.template Method<&Dictionary::Count>("get_Count");
        b.template Method<&Dictionary::ContainsKey>("ContainsKey");
        b.template Method<&Dictionary::Remove>("Remove");
        b.template Method<&Dictionary::Clear>("Clear");
    }

    std::vector<Entry> m_Entries;                    // insertion order; removed entries are dead
    std::unordered_multimap<int32_t, int32_t> m_Index; // hash -> entry index (holds no references)
    int32_t m_Count = 0;
};

} // namespace sr
