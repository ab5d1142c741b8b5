/*
 * Implements a first-in, first-out queue over a deque and a last-in, first-out stack over a
 * vector, as script classes for any element type. Taking or peeking at an element of an empty
 * collection raises before the container is touched. Each instantiation registers its own class,
 * with its element type as the generic argument.
 */
#pragma once
// System.Collections.Generic.Queue`1 and Stack`1 over traced C++ containers.
#include <deque>
#include <vector>

#include "Host/ScriptRuntime/Core/Reflect.h"

namespace sr {

template <class T>
class Queue final : public Object
{
public:
    using Self = Queue;
    using Super = Object;
    static const ClassInfo& Class()
    {
        return BuildClass<Queue>("System.Collections.Generic", "Queue`1", kCoreImage, &Reflect);
    }

    int32_t Count() const { return int32_t(m_Items.size()); }
    void Enqueue(T value) { m_Items.push_back(std::move(value)); }
    // An empty queue raises InvalidOperationException.
    T Dequeue()
    {
        // Peek raises on an empty queue, so pop_front always has an element to remove. The value
        // is copied out first because popping destroys the original.
        T value = Peek();
        m_Items.pop_front();
        return value;
    }
    T Peek() const
    {
        if (m_Items.empty())
            Throw<InvalidOperationException>("Queue empty.");
        return m_Items.front();
    }
    void Clear() { ClearMember(m_Items); }
    auto begin() { return m_Items.begin(); }
    auto end() { return m_Items.end(); }

private:
    friend class ClassBuilder<Queue>;
    static void Reflect(ClassBuilder<Queue>& b)
    {
        // Marks the class as a generic one with its argument filled in, and the next line names
        // that argument's class. The class name is the same for every element type, so the
        // argument is what tells them apart.
        b.Info().isInflated = true;
        b.Info().genericArgs.push_back(TypeRefOf<T>().cls);
        // Lets the collector find references held by queued elements.
        b.Trace(&Queue::m_Items);
        b.template Method<&Queue::Count>("get_Count");
        b.template Method<&Queue::Enqueue>("Enqueue");
        b.template Method<&Queue::Dequeue>("Dequeue");
        b.template Method<&Queue::Clear>("Clear");
    }
    Deque<T> m_Items;
};

template <class T>
class Stack final : public Object
{
public:
    using Self = Stack;
    using Super = Object;
    static const ClassInfo& Class()
    {
        return BuildClass<Stack>("System.Collections.Generic", "Stack`1", kCoreImage, &Reflect);
    }

    int32_t Count() const { return int32_t(m_Items.size()); }
    void Push(T value) { m_Items.push_back(std::move(value)); }
    // An empty stack raises InvalidOperationException.
    T Pop()
    {
        // As in the queue, Peek does the check for emptiness and the copy before the element goes.
        T value = Peek();
        m_Items.pop_back();
        return value;
    }
    // Pop for a caller that does not want the value: it is dropped, not copied out.
    void Drop()
    {
        // pop_back on an empty vector is undefined, so the check has to come first.
        ThrowIfEmpty();
        m_Items.pop_back();
    }
    T Peek() const
    {
        ThrowIfEmpty();
        return m_Items.back();
    }
    void Clear() { ClearMember(m_Items); }
    // Enumerates from the top, as the runtime's stack does.
    auto begin() { return m_Items.rbegin(); }
    // Pairs with the reversed begin: after pushing 1, 2, 3 a loop visits 3, 2, 1.
    auto end() { return m_Items.rend(); }

private:
    void ThrowIfEmpty() const
    {
        if (m_Items.empty())
            Throw<InvalidOperationException>("Stack empty.");
    }
    friend class ClassBuilder<Stack>;
    static void Reflect(ClassBuilder<Stack>& b)
    {
        b.Info().isInflated = true;
        b.Info().genericArgs.push_back(TypeRefOf<T>().cls);
        b.Trace(&Stack::m_Items);
        b.template Method<&Stack::Count>("get_Count");
        b.template Method<&Stack::Push>("Push");
        b.template Method<&Stack::Pop>("Pop");
        b.template Method<&Stack::Clear>("Clear");
    }
    // The top is the last element, so pushing and popping move no other element unless the storage
    // grows.
    Vector<T> m_Items;
};

} // namespace sr
