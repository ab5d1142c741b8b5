/*
 * Builds, compares and edits delegate chains. A chain is known by its latest entry, and each entry
 * points to the one before it, so InvocationList has to reverse the walk to get calling order.
 * Combine and Remove work from such lists and link fresh copies made by CloneEntry, because
 * existing entries may be shared with other chains and must not change.
 */
#include "Host/ScriptRuntime/Core/Delegate.h"

#include <algorithm>

namespace sr {

KV_REFLECT(Delegate, "System", "Delegate", kCoreImage)
{
    KV_F(m_Target).Private().NonSerialized();
    KV_F(m_Prev).Private().NonSerialized();
    b.Flags(kTypeAbstract);
}

KV_REFLECT(MulticastDelegate, "System", "MulticastDelegate", kCoreImage)
{
    b.Flags(kTypeAbstract);
}

// The pointers are not counted references, so the list is valid only while the chain is held
// elsewhere.
std::vector<Delegate*> Delegate::InvocationList()
{
    std::vector<Delegate*> entries;
    for (Delegate* entry = this; entry; entry = entry->m_Prev.Get())
        entries.push_back(entry);
    std::reverse(entries.begin(), entries.end());
    return entries;
}

bool Delegate::SameEntry(const Delegate& other) const
{
    return GetClass() == other.GetClass() && m_Target.Get() == other.m_Target.Get() && m_Method == other.m_Method;
}

bool Delegate::Equals(Object* other)
{
    if (!other || other->GetClass() != GetClass())
        return false;
    auto* a = this;
    auto* b = static_cast<Delegate*>(other);
    for (; a && b; a = a->m_Prev.Get(), b = b->m_Prev.Get())
        if (!a->SameEntry(*b))
            return false;
    // Both are null when the lengths match; if one chain is longer, its pointer is still set and
    // the result is false.
    return a == b; // both chains ended together
}

// Hashes the latest entry only. Equal chains have equal latest entries and so equal hashes; chains
// that differ only earlier collide, and Equals tells them apart.
int32_t Delegate::GetHashCode()
{
    auto mix = reinterpret_cast<uintptr_t>(m_Target.Get()) ^ (reinterpret_cast<uintptr_t>(m_Method) >> 3);
    return int32_t(uint32_t(mix ^ (mix >> 32)));
}

Ref<Delegate> Delegate::Combine(const Ref<Delegate>& first, const Ref<Delegate>& second)
{
    if (!first.Get())
        return second;
    if (!second.Get())
        return first;
    if (first->GetClass() != second->GetClass())
        Throw<InvalidCastException>("Delegates must be of the same type.");
    Ref<Delegate> chain = first;
    // The entries of first are reused as they are and only those of second are copied: A,B with
    // C,D gives new C and D entries on top of the existing B.
    for (Delegate* entry : second->InvocationList())
        chain = entry->CloneEntry(chain);
    return chain;
}

Ref<Delegate> Delegate::Remove(const Ref<Delegate>& source, const Ref<Delegate>& value)
{
    if (!source.Get() || !value.Get())
        return source;
    if (source->GetClass() != value->GetClass())
        Throw<InvalidCastException>("Delegates must be of the same type.");
    std::vector<Delegate*> entries = source->InvocationList();
    std::vector<Delegate*> removed = value->InvocationList();
    if (removed.size() > entries.size())
        return source;
    // Tries the latest position first. Removing A,B from A,B,A,B starts at index 2, matches there
    // and leaves the first A,B. The decrement inside the test lets the unsigned index reach 0
    // without wrapping.
    for (size_t start = entries.size() - removed.size() + 1; start-- > 0;)
    {
        bool matches = true;
        for (size_t i = 0; i < removed.size() && matches; ++i)
            matches = entries[start + i]->SameEntry(*removed[i]);
        if (!matches)
            continue;
        // Stays null when the match covers the whole source, so removing everything returns a null
        // delegate.
        Ref<Delegate> chain;
        for (size_t i = 0; i < entries.size(); ++i)
            if (i < start || i >= start + removed.size())
                chain = entries[i]->CloneEntry(chain);
        return chain;
    }
    return source;
}

} // namespace sr
