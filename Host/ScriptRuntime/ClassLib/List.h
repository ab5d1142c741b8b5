#pragma once
// The generic list, System.Collections.Generic.List`1 of the core image. Its declared fields, in
// order: the static s_EmptyArray, then _items, _size (directly after _items) and _version. The
// bridge relies on this: the items field is the second declared field and the first instance
// field, and the count follows it.
#include <utility>

#include "Host/ScriptRuntime/Core/Reflect.h"

namespace sr {

// The generic definition "List`1" (what FindClass finds); each List<T> is an inflated instance.
const ClassInfo& GetListDefinitionClass();

// The list class of an element class known only at run time (lists made by reflection). A
// reference element class gets a class of its own ("List`1" of that argument, its items field
// typed as the element's array) whose instances are the one shared List<Ref<Object>>; an element
// whose List<T> is already built gets that class. Null for a value type without a built list.
const ClassInfo* GetListClassFor(const ClassInfo& element);

template <class T>
class List final : public Object
{
public:
    using Self = List;
    using Super = Object;

    static const ClassInfo& Class()
    {
        return BuildClass<List>("System.Collections.Generic", "List`1", kCoreImage, &Reflect);
    }

    List() : _items(EmptyArray()) {}
    // Storage for exactly that many items up front.
    explicit List(int32_t capacity)
    {
        if (capacity < 0)
            Throw<ArgumentOutOfRangeException>("Non-negative number required.");
        _items = capacity ? Array<T>::New(uintptr_t(capacity)) : Ref<Array<T>>(EmptyArray());
    }

    int32_t Count() const { return _size; }
    int32_t Capacity() const { return _items ? _items->Count() : 0; }

    T& operator[](int32_t index)
    {
        CheckIndex(index, _size);
        return _items->begin()[index];
    }
    T* begin() { return _items->begin(); }
    T* end() { return _items->begin() + _size; }

    void Add(T value)
    {
        Reserve(_size + 1);
        _items->begin()[_size++] = std::move(value);
        ++_version;
    }

    void Insert(int32_t index, T value)
    {
        CheckIndex(index, _size + 1);
        Reserve(_size + 1);
        T* items = _items->begin();
        for (int32_t i = _size; i > index; --i)
            items[i] = std::move(items[i - 1]);
        items[index] = std::move(value);
        ++_size;
        ++_version;
    }

    void RemoveAt(int32_t index)
    {
        CheckIndex(index, _size);
        T* items = _items->begin();
        for (int32_t i = index; i + 1 < _size; ++i)
            items[i] = std::move(items[i + 1]);
        items[--_size] = T{}; // releases a reference element
        ++_version;
    }

    bool Remove(const T& value)
    {
        int32_t index = IndexOf(value);
        if (index < 0)
            return false;
        RemoveAt(index);
        return true;
    }

    int32_t IndexOf(const T& value) const
    {
        for (int32_t i = 0; i < _size; ++i)
            if (ElementsEqual(_items->begin()[i], value))
                return i;
        return -1;
    }
    bool Contains(const T& value) const { return IndexOf(value) >= 0; }

    void Clear()
    {
        T* items = _items->begin();
        for (int32_t i = 0; i < _size; ++i)
            items[i] = T{};
        _size = 0;
        ++_version;
    }

    Ref<Array<T>> ToArray() const
    {
        Ref<Array<T>> array = Array<T>::New(uintptr_t(_size));
        for (int32_t i = 0; i < _size; ++i)
            (*array)[uintptr_t(i)] = _items->begin()[i];
        return array;
    }

    static inline StaticRef<Array<T>> s_EmptyArray;
    Ref<Array<T>> _items;
    int32_t _size = 0;
    int32_t _version = 0;

private:
    friend class ClassBuilder<List>;

    static Array<T>* EmptyArray()
    {
        static const bool made = (s_EmptyArray = Array<T>::New(0), true);
        (void)made;
        return s_EmptyArray.Get();
    }

    static void CheckIndex(int32_t index, int32_t limit)
    {
        if (index < 0 || index >= limit)
            Throw<ArgumentOutOfRangeException>("Index was out of range. Must be non-negative and less than the size of "
                                               "the collection.");
    }

    static bool ElementsEqual(const T& a, const T& b)
    {
        if constexpr (IsRefType<T>::value)
            return a.Get() == b.Get() || (a.Get() && a.Get()->Equals(b.Get()));
        else
            return a == b;
    }

    void Reserve(int32_t needed)
    {
        if (needed <= Capacity())
            return;
        int32_t capacity = Capacity() ? Capacity() * 2 : 4;
        while (capacity < needed)
            capacity *= 2;
        Ref<Array<T>> grown = Array<T>::New(uintptr_t(capacity));
        for (int32_t i = 0; i < _size; ++i)
            (*grown)[uintptr_t(i)] = std::move(_items->begin()[i]);
        _items = grown;
    }

    static void Reflect(ClassBuilder<List>& b)
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        static_assert(offsetof(List, _items) == 16, "the item array is the first instance field");
        static_assert(offsetof(List, _size) == 24, "the count follows the item array");
#pragma GCC diagnostic pop
        ClassInfo& info = b.Info();
        info.isInflated = true;
        info.genericDef = &GetListDefinitionClass();
        info.genericArgs.push_back(TypeRefOf<T>().cls);
        info.typeFlags |= kTypeSerializable;
        b.Static("s_EmptyArray", &s_EmptyArray).Private();
        b.Field(&List::_items, "_items").Private();
        b.Field(&List::_size, "_size").Private();
        b.Field(&List::_version, "_version").Private();
        b.template Method<&List::Count>("get_Count");
        b.template Method<&List::Add>("Add");
        b.template Method<&List::Clear>("Clear");
        b.template Method<&List::RemoveAt>("RemoveAt");
    }
};

} // namespace sr
