#pragma once
// Script arrays: one-dimensional, elements at +32. Value elements live in a plain ArrayBase;
// reference elements in a RefArray of counted slots. References inside value elements sit at
// the element class's reference offsets; the array releases them when it dies. Array<T> is a typed view without members
// of its own, so an ArrayBase of the right class may be used as any Array<T> of that element.
#include <cstring>
#include <type_traits>

#include "Host/ScriptRuntime/Core/Exception.h"

namespace sr {

class ArrayBase : public Object
{
    KV_CLASS(ArrayBase, Object)
public:
    explicit ArrayBase(uintptr_t length) : m_Length(length) {}
    ArrayBase() = default;
    ~ArrayBase() override;

    uintptr_t Length() const { return m_Length; }
    int32_t Count() const { return int32_t(m_Length); }
    void* Data() { return reinterpret_cast<char*>(this) + kElementsOffset; }
    const void* Data() const { return reinterpret_cast<const char*>(this) + kElementsOffset; }
    void* ElementAddress(uintptr_t index, size_t elementSize) { return static_cast<char*>(Data()) + index * elementSize; }
    const ClassInfo& ElementClass() const { return *GetClass()->element; }

    static constexpr size_t kElementsOffset = 32;

private:
    void* m_Bounds = nullptr;
    uintptr_t m_Length = 0;
};

// Elements are counted references; the destructor releases them.
class RefArray : public ArrayBase
{
public:
    using ArrayBase::ArrayBase;
    ~RefArray() override;
    Object** Slots() { return static_cast<Object**>(Data()); }
};

// Makes a zero-filled array of the element class with `length` elements.
Ref<ArrayBase> NewArray(const ClassInfo& elementClass, uintptr_t length);

template <class T>
struct IsRefType : std::false_type
{
    using ElementClass = T;
};
template <class T>
struct IsRefType<Ref<T>> : std::true_type
{
    using ElementClass = T;
};

template <class T>
const ClassInfo& ClassOf();

template <class T>
class Array : public std::conditional_t<IsRefType<T>::value, RefArray, ArrayBase>
{
    using Base = std::conditional_t<IsRefType<T>::value, RefArray, ArrayBase>;

public:
    using Base::Base;

    static const ClassInfo& Class() { return GetArrayClass(ClassOf<ElementClassType>()); }

    static Ref<Array> New(uintptr_t length)
    {
        Ref<ArrayBase> array = NewArray(ClassOf<ElementClassType>(), length);
        return Ref<Array>::Adopt(static_cast<Array*>(array.Detach()));
    }

    T* begin() { return static_cast<T*>(this->Data()); }
    T* end() { return begin() + this->Length(); }
    T& operator[](uintptr_t index) { return begin()[index]; }

    // Bounds-checked access.
    T& At(intptr_t index)
    {
        if (index < 0 || uintptr_t(index) >= this->Length())
            Throw<IndexOutOfRangeException>("Index was outside the bounds of the array.");
        return begin()[index];
    }

    using ElementClassType = typename IsRefType<T>::ElementClass;
};

} // namespace sr
