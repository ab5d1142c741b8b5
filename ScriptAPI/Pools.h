#pragma once
// The pooled containers the UI widget layer builds on: IndexedSet<T> (a list with an index of
// each element's position: membership, addition and removal in constant time, removal moving
// the last element into the hole), ObjectPool<T> (a stack of released objects handed out again)
// and ListPool<T> (one static pool of lists per element type, each list cleared on release, so
// per-frame work allocates no lists). Main thread only; nothing is locked.
//
// IndexedSet, ObjectPool, ListPool, and ReserveCapacity (a list grown once to a known size).
//
// KolviEngine::UI::IndexedSet<T> (list plus position index; removal moves the last element into the
// hole; Version moves on with every change of the elements or their order), ObjectPool<T> (a
// release of the object already on top logs one error and pushes it again) and ListPool<T> (one
// static pool per element type; lists are cleared when released, directly rather than through a
// release delegate, and keep their capacity).
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "Host/ScriptRuntime/ClassLib/Dictionary.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "Host/ScriptRuntime/Core/Delegate.h"
#include "ScriptAPI/Core/Logging.h"

namespace KolviEngine::UI {

constexpr const char* kPoolsNamespace = "KolviEngine.UI.Collections";
constexpr const char* kPoolsAssembly = "KolviEngine.UI.dll";

// Raises the list's capacity to at least `capacity` in one step (the list's own growth doubles
// from its count), so a list filled to a known size is grown once.
template <class T>
void ReserveCapacity(sr::List<T>& list, int32_t capacity)
{
    if (capacity <= list.Capacity())
        return;
    sr::Ref<sr::Array<T>> grown = sr::Array<T>::New(uintptr_t(capacity));
    for (int32_t i = 0; i < list.Count(); ++i)
        (*grown)[uintptr_t(i)] = std::move(list.begin()[i]);
    list._items = std::move(grown);
}

// An error line of the engine's log, as the script layer's error log writes it.
inline void LogPoolError(std::string_view message)
{
    sr::Ref<sr::String> text = sr::String::FromUtf8(message);
    Debug::LogError(text.Get());
}

// Elements are distinct references; itemIndex maps each element of itemList to its position.
template <class T>
class IndexedSet final : public sr::Object
{
public:
    using Self = IndexedSet;
    using Super = sr::Object;
    using Element = sr::Ref<T>;
    using Predicate = sr::Func<bool(Element)>;
    using Comparison = sr::Func<int32_t(Element, Element)>;

    static const sr::ClassInfo& Class()
    {
        return sr::BuildClass<IndexedSet>(kPoolsNamespace, "IndexedSet`1", kPoolsAssembly, &Reflect);
    }

    IndexedSet() : m_ItemList(sr::New<sr::List<Element>>()), m_ItemIndex(sr::New<sr::Dictionary<Element, int32_t>>()) {}

    // The element must be absent (the index's duplicate-key error otherwise).
    void Add(Element item)
    {
        m_ItemList->Add(item);
        m_ItemIndex->Add(item, m_ItemList->Count() - 1);
    }
    bool AddIfAbsent(Element item)
    {
        if (m_ItemIndex->ContainsKey(item))
            return false;
        Add(std::move(item));
        return true;
    }
    bool Remove(const Element& item)
    {
        int32_t index = -1;
        if (!m_ItemIndex->TryGetValue(item, index))
            return false;
        RemoveAt(index);
        return true;
    }
    // The last element moves into the hole; an index outside the list raises the list's error.
    void RemoveAt(int32_t index)
    {
        Element item = (*m_ItemList)[index];
        m_ItemIndex->Remove(item);
        const int32_t last = m_ItemList->Count() - 1;
        if (index != last)
        {
            Element moved = (*m_ItemList)[last];
            (*m_ItemList)[index] = moved;
            m_ItemIndex->Set(moved, index);
        }
        m_ItemList->RemoveAt(last);
    }
    void Clear()
    {
        m_ItemList->Clear();
        m_ItemIndex->Clear();
    }
    bool Contains(const Element& item) const { return m_ItemIndex->ContainsKey(item); }
    int32_t IndexOf(const Element& item) const
    {
        int32_t index = -1;
        return m_ItemIndex->TryGetValue(item, index) ? index : -1;
    }
    Element get_Item(int32_t index) { return (*m_ItemList)[index]; }
    void set_Item(int32_t index, Element item)
    {
        m_ItemIndex->Remove((*m_ItemList)[index]);
        (*m_ItemList)[index] = item;
        m_ItemIndex->Add(item, index);
        ++m_ItemList->_version;
    }
    void CopyTo(sr::Array<Element>* array, int32_t start)
    {
        for (int32_t i = 0; i < m_ItemList->Count(); ++i)
            (*array)[uintptr_t(start + i)] = (*m_ItemList)[i];
    }
    int32_t Count() const { return m_ItemList->Count(); }
    bool IsReadOnly() const { return false; }
    [[noreturn]] void Insert(int32_t, Element)
    {
        sr::Throw<sr::NotSupportedException>(
            "Random access insertion is meaningless for an indexed set: elements move when others are removed.");
    }
    // Callers iterate by index.
    [[noreturn]] sr::Ref<sr::Object> GetEnumerator() { sr::Throw<sr::NotImplementedException>(); }

    // The element moved into a removed one's place is tested next.
    void RemoveAll(Predicate* match)
    {
        int32_t i = 0;
        while (i < m_ItemList->Count())
        {
            Element item = (*m_ItemList)[i];
            if (!match)
                sr::ThrowNullReference();
            if (match->Invoke(item))
                Remove(item);
            else
                ++i;
        }
    }
    void Sort(Comparison* comparison)
    {
        if (!comparison)
            sr::ThrowNullReference();
        std::stable_sort(m_ItemList->begin(), m_ItemList->end(),
                         [comparison](const Element& a, const Element& b) { return comparison->Invoke(a, b) < 0; });
        for (int32_t i = 0; i < m_ItemList->Count(); ++i)
            m_ItemIndex->Set((*m_ItemList)[i], i);
        ++m_ItemList->_version;
    }
    // Moves on with every change of the elements or their order: while it stays, every index names
    // the element it named.
    int32_t Version() const { return m_ItemList->_version; }

private:
    friend class sr::ClassBuilder<IndexedSet>;
    static void Reflect(sr::ClassBuilder<IndexedSet>& b)
    {
        b.Info().isInflated = true;
        b.Info().genericArgs.push_back(sr::TypeRefOf<Element>().cls);
        b.Field(&IndexedSet::m_ItemList, "itemList").Private();
        b.Field(&IndexedSet::m_ItemIndex, "itemIndex").Private();
    }

    sr::Ref<sr::List<Element>> m_ItemList;
    sr::Ref<sr::Dictionary<Element, int32_t>> m_ItemIndex;
};

// Released objects wait on a stack and are handed out again before new ones are made.
template <class T>
class ObjectPool final : public sr::Object
{
public:
    using Self = ObjectPool;
    using Super = sr::Object;
    using Element = sr::Ref<T>;
    using Action = sr::Func<void(Element)>;

    static const sr::ClassInfo& Class()
    {
        return sr::BuildClass<ObjectPool>(kPoolsNamespace, "ObjectPool`1", kPoolsAssembly, &Reflect);
    }

    // Either action may be null.
    ObjectPool(sr::Ref<Action> getAction, sr::Ref<Action> releaseAction)
        : m_PooledItems(sr::New<sr::List<Element>>()), m_GetAction(std::move(getAction)),
          m_ReleaseAction(std::move(releaseAction))
    {
    }

    Element Get()
    {
        Element element;
        if (m_PooledItems->Count() == 0)
        {
            element = sr::New<T>();
            ++m_CreatedCount;
        }
        else
        {
            const int32_t top = m_PooledItems->Count() - 1;
            element = (*m_PooledItems)[top];
            m_PooledItems->RemoveAt(top);
        }
        if (m_GetAction)
            m_GetAction->Invoke(element);
        return element;
    }
    // Releasing the object already on top is reported; it is pushed again all the same.
    void Release(Element element)
    {
        const int32_t count = m_PooledItems->Count();
        if (count > 0 && (*m_PooledItems)[count - 1].Get() == element.Get())
            LogPoolError("Trying to release an object that has already been released to the pool.");
        if (m_ReleaseAction)
            m_ReleaseAction->Invoke(element);
        m_PooledItems->Add(element);
    }

    int32_t get_createdCount() const { return m_CreatedCount; }
    int32_t get_inactiveCount() const { return m_PooledItems->Count(); }
    int32_t get_activeCount() const { return m_CreatedCount - get_inactiveCount(); }

private:
    friend class sr::ClassBuilder<ObjectPool>;
    static void Reflect(sr::ClassBuilder<ObjectPool>& b)
    {
        b.Info().isInflated = true;
        b.Info().genericArgs.push_back(sr::TypeRefOf<Element>().cls);
        b.Field(&ObjectPool::m_PooledItems, "pooledItems").Private();
        b.Field(&ObjectPool::m_GetAction, "getAction").Private();
        b.Field(&ObjectPool::m_ReleaseAction, "releaseAction").Private();
        b.Field(&ObjectPool::m_CreatedCount, "createdCount").Private();
    }

    sr::Ref<sr::List<Element>> m_PooledItems;
    sr::Ref<Action> m_GetAction;
    sr::Ref<Action> m_ReleaseAction;
    int32_t m_CreatedCount = 0;
};

// One pool of lists of T for the whole process, made on first use; a list from it is empty.
template <class T>
class ListPool
{
public:
    using ListOfT = sr::List<T>;

    static sr::Ref<ListOfT> Get() { return Pool().Get(); }
    // Cleared here rather than through a release action: lists go back on hot paths, and invoking
    // a delegate costs more than the clear.
    static void Release(sr::Ref<ListOfT> list)
    {
        if (list)
            list->Clear();
        Pool().Release(std::move(list));
    }

private:
    static ObjectPool<ListOfT>& Pool()
    {
        if (!s_Pool)
            s_Pool = sr::New<ObjectPool<ListOfT>>(nullptr, nullptr);
        return *s_Pool;
    }

    static inline sr::StaticRef<ObjectPool<ListOfT>> s_Pool;
};

} // namespace KolviEngine::UI
