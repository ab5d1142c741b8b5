#pragma once
// A dictionary searchable from either side: every key and every value occurs once, and the
// forward and reverse tables always hold the same pairs. No lock: one thread uses a map.
#include <cstddef>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace GamePlatform {

template <class K, class V, class KeyHash = std::hash<K>, class KeyEqual = std::equal_to<K>,
          class ValueHash = std::hash<V>, class ValueEqual = std::equal_to<V>>
class TwoWayMap
{
public:
    static constexpr const char* kDuplicateKeyText = "An item with the same key has already been added: ";
    static constexpr const char* kDuplicateValueText = "An item with the same value has already been added: ";

    using Forward = std::unordered_map<K, V, KeyHash, KeyEqual>;
    using Reverse = std::unordered_map<V, K, ValueHash, ValueEqual>;

    TwoWayMap() = default;
    explicit TwoWayMap(size_t capacity, KeyEqual keyComparer = KeyEqual(), ValueEqual valueComparer = ValueEqual())
        : m_Forward(capacity, KeyHash(), keyComparer), m_Reverse(capacity, ValueHash(), valueComparer)
    {
    }
    // A copy: the same pairs and comparers, the source's count as capacity.
    TwoWayMap(const TwoWayMap& other)
        : TwoWayMap(other.get_Count(), other.KeyComparer(), other.ValueComparer())
    {
        for (const auto& [key, value] : other.m_Forward)
            Add(key, value);
    }
    TwoWayMap& operator=(const TwoWayMap&) = default;

    // A present key or value raises std::invalid_argument and changes nothing.
    void Add(const K& key, const V& value)
    {
        if (m_Forward.count(key))
            throw std::invalid_argument(kDuplicateKeyText + TextOf(key));
        if (m_Reverse.count(value))
            throw std::invalid_argument(kDuplicateValueText + TextOf(value));
        m_Forward.emplace(key, value);
        m_Reverse.emplace(value, key);
    }
    // The key maps to exactly this value.
    bool Contains(const K& key, const V& value) const
    {
        const auto found = m_Forward.find(key);
        return found != m_Forward.end() && m_Reverse.count(value) && ValueComparer()(found->second, value);
    }
    bool ContainsKey(const K& key) const { return m_Forward.count(key) != 0; }
    bool ContainsValue(const V& value) const { return m_Reverse.count(value) != 0; }
    // A missing entry raises std::out_of_range.
    const V& GetValue(const K& key) const { return m_Forward.at(key); }
    const K& GetKey(const V& value) const { return m_Reverse.at(value); }
    void Clear()
    {
        m_Forward.clear();
        m_Reverse.clear();
    }
    int get_Count() const { return int(m_Forward.size()); }
    KeyEqual KeyComparer() const { return m_Forward.key_eq(); }
    ValueEqual ValueComparer() const { return m_Reverse.key_eq(); }

    // The key and value pairs of the forward side.
    auto begin() const { return m_Forward.begin(); }
    auto end() const { return m_Forward.end(); }

private:
    template <class T>
    static std::string TextOf(const T& item)
    {
        std::ostringstream text;
        text << item;
        return text.str();
    }

    Forward m_Forward;
    Reverse m_Reverse;
};

} // namespace GamePlatform
