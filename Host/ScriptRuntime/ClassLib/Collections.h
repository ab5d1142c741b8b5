#pragma once
// The non-generic collections of System.Collections: the ICollection, IList and IDictionary
// interfaces, ArrayList (a list of objects) and Hashtable (objects by object key, Equals and
// GetHashCode deciding key identity).
#include <vector>

#include "Host/ScriptRuntime/ClassLib/OrderedHashMap.h"

namespace sr {

class ICollection
{
    KV_INTERFACE_CLASS(ICollection)
    virtual int32_t get_Count() = 0;
};

class IList
{
    KV_INTERFACE_CLASS(IList)
    virtual int32_t get_Count() = 0;
    virtual Ref<Object> get_Item(int32_t index) = 0;
    virtual void set_Item(int32_t index, Ref<Object> value) = 0;
    virtual int32_t Add(Ref<Object> value) = 0;
    virtual bool Contains(Ref<Object> value) = 0;
    virtual int32_t IndexOf(Ref<Object> value) = 0;
    virtual void Insert(int32_t index, Ref<Object> value) = 0;
    virtual void Remove(Ref<Object> value) = 0;
    virtual void RemoveAt(int32_t index) = 0;
    virtual void Clear() = 0;
};

class IDictionary
{
    KV_INTERFACE_CLASS(IDictionary)
    virtual int32_t get_Count() = 0;
    virtual Ref<Object> get_Item(Ref<Object> key) = 0;
    virtual void set_Item(Ref<Object> key, Ref<Object> value) = 0;
    virtual void Add(Ref<Object> key, Ref<Object> value) = 0;
    virtual bool Contains(Ref<Object> key) = 0;
    virtual void Remove(Ref<Object> key) = 0;
    virtual void Clear() = 0;
};

class ArrayList final : public Object, public ICollection, public IList
{
    KV_CLASS(ArrayList, Object)
public:
    int32_t get_Count() override { return int32_t(m_Items.size()); }
    // Indices outside the list raise ArgumentOutOfRangeException.
    Ref<Object> get_Item(int32_t index) override { return m_Items[CheckedIndex(index, get_Count())]; }
    void set_Item(int32_t index, Ref<Object> value) override
    {
        m_Items[CheckedIndex(index, get_Count())] = std::move(value);
    }
    int32_t Add(Ref<Object> value) override; // the index it was added at
    bool Contains(Ref<Object> value) override { return IndexOf(std::move(value)) >= 0; }
    int32_t IndexOf(Ref<Object> value) override;
    void Insert(int32_t index, Ref<Object> value) override;
    void Remove(Ref<Object> value) override;
    void RemoveAt(int32_t index) override;
    void Clear() override;
    Ref<Array<Ref<Object>>> ToArray();
    // Room for `count` items in all, so that adding up to that many does not grow the list.
    void Reserve(size_t count) { m_Items.reserve(count); }

    auto begin() { return m_Items.begin(); }
    auto end() { return m_Items.end(); }

private:
    static size_t CheckedIndex(int32_t index, int32_t limit);
    Vector<Ref<Object>> m_Items;
};

class Hashtable final : public Object, public ICollection, public IDictionary
{
    KV_CLASS(Hashtable, Object)
public:
    int32_t get_Count() override { return m_Map.Count(); }
    // A missing key reads as null; a null key raises ArgumentNullException.
    Ref<Object> get_Item(Ref<Object> key) override;
    void set_Item(Ref<Object> key, Ref<Object> value) override;
    // A key that is present raises ArgumentException.
    void Add(Ref<Object> key, Ref<Object> value) override;
    bool Contains(Ref<Object> key) override;
    bool ContainsKey(Ref<Object> key) { return Contains(std::move(key)); }
    void Remove(Ref<Object> key) override;
    void Clear() override { m_Map.Clear(); }
    // Room for `count` keys in all, so that adding up to that many grows no storage.
    void Reserve(size_t count) { m_Map.Reserve(count); }

    // Entries in insertion order; adding or removing meanwhile raises InvalidOperationException.
    template <class F>
    void ForEach(F&& visit)
    {
        m_Map.ForEach(std::forward<F>(visit));
    }

private:
    static void CheckKey(const Ref<Object>& key);
    OrderedHashMap<Ref<Object>, Ref<Object>> m_Map;
};

} // namespace sr
