/*
 * Registers the non-generic collections and their interfaces so that they are found by name, and
 * implements the list over a vector and the table over an ordered hash map. Indices and keys are
 * checked before anything is changed, so a refused call leaves the collection as it was.
 */
#include "Host/ScriptRuntime/ClassLib/Collections.h"

namespace sr {

namespace {

// The methods of IList and IDictionary, registered alike on each interface and on the class
// that implements it (so that they are found by name on both).
template <class C>
void ReflectListMethods(ClassBuilder<C>& b)
{
    b.template Method<&C::get_Count>("get_Count");
    b.template Method<&C::get_Item>("get_Item");
    b.template Method<&C::set_Item>("set_Item");
    b.template Method<&C::Add>("Add");
    b.template Method<&C::Contains>("Contains");
    b.template Method<&C::IndexOf>("IndexOf");
    b.template Method<&C::Insert>("Insert");
    b.template Method<&C::Remove>("Remove");
    b.template Method<&C::RemoveAt>("RemoveAt");
    b.template Method<&C::Clear>("Clear");
}

template <class C>
void ReflectDictionaryMethods(ClassBuilder<C>& b)
{
    b.template Method<&C::get_Count>("get_Count");
    b.template Method<&C::get_Item>("get_Item");
    b.template Method<&C::set_Item>("set_Item");
    b.template Method<&C::Add>("Add");
    b.template Method<&C::Contains>("Contains");
    b.template Method<&C::Remove>("Remove");
    b.template Method<&C::Clear>("Clear");
}

} // namespace

KV_INTERFACE(ICollection, "System.Collections", "ICollection", kCoreImage)
{
    KV_M(get_Count);
}

KV_INTERFACE(IList, "System.Collections", "IList", kCoreImage)
{
    ReflectListMethods(b);
}

KV_INTERFACE(IDictionary, "System.Collections", "IDictionary", kCoreImage)
{
    ReflectDictionaryMethods(b);
}

KV_REFLECT(ArrayList, "System.Collections", "ArrayList", kCoreImage)
{
    b.Flags(kTypeSerializable);
    // Shows the collector the references the list holds; without this, a cycle running through the
    // list could not be recognised and freed.
    b.Trace(&ArrayList::m_Items);
    b.Implements<ICollection>();
    b.Implements<IList>();
    ReflectListMethods(b);
    KV_M(ToArray);
}

KV_REFLECT(Hashtable, "System.Collections", "Hashtable", kCoreImage)
{
    b.Flags(kTypeSerializable);
    b.Trace(&Hashtable::m_Map);
    b.Implements<ICollection>();
    b.Implements<IDictionary>();
    ReflectDictionaryMethods(b);
    KV_M(ContainsKey);
}

namespace {
// Compares by value, not by identity, and takes null on either side, which IndexOf needs because a
// list may hold nulls and be searched for one.
bool ObjectsEqual(const Ref<Object>& a, const Ref<Object>& b)
{
    return KeyTraits<Ref<Object>>::Equal(a, b);
}
} // namespace

// The limit is exclusive and chosen by the caller: the count for reaching an existing item, one
// more for inserting. A negative index is refused before the cast, which would turn it into a huge
// position.
size_t ArrayList::CheckedIndex(int32_t index, int32_t limit)
{
    if (index < 0 || index >= limit)
        Throw<ArgumentOutOfRangeException>("Index was out of range. Must be non-negative and less than the size of the "
                                           "collection.");
    return size_t(index);
}

int32_t ArrayList::Add(Ref<Object> value)
{
    m_Items.push_back(std::move(value));
    return get_Count() - 1;
}

// Searches from the front and gives the first equal item, or -1 if there is none; Contains and
// Remove both build on this.
int32_t ArrayList::IndexOf(Ref<Object> value)
{
    for (size_t i = 0; i < m_Items.size(); ++i)
        if (ObjectsEqual(m_Items[i], value))
            return int32_t(i);
    return -1;
}

void ArrayList::Insert(int32_t index, Ref<Object> value)
{
    // An index equal to the count appends: with 2 items the limit is 3, so 2 is accepted and 3
    // raises.
    m_Items.insert(m_Items.begin() + ptrdiff_t(CheckedIndex(index, get_Count() + 1)), std::move(value));
}

void ArrayList::Remove(Ref<Object> value)
{
    // Only the first equal item goes, and a value that is not in the list changes nothing.
    int32_t index = IndexOf(std::move(value));
    if (index >= 0)
        RemoveAt(index);
}

void ArrayList::RemoveAt(int32_t index)
{
    auto it = m_Items.begin() + ptrdiff_t(CheckedIndex(index, get_Count()));
    Ref<Object> removed = std::move(*it); // released once the list is consistent again
    m_Items.erase(it);
}

void ArrayList::Clear()
{
    ClearMember(m_Items);
}

// Copies the references, not the objects, so later changes to the list do not show in the array
// while changes to a shared object do.
Ref<Array<Ref<Object>>> ArrayList::ToArray()
{
    Ref<Array<Ref<Object>>> array = Array<Ref<Object>>::New(m_Items.size());
    for (size_t i = 0; i < m_Items.size(); ++i)
        (*array)[i] = m_Items[i];
    return array;
}

void Hashtable::CheckKey(const Ref<Object>& key)
{
    if (!key.Get())
        Throw<ArgumentNullException>("Value cannot be null.\nParameter name: key");
}

Ref<Object> Hashtable::get_Item(Ref<Object> key)
{
    CheckKey(key);
    int32_t index = m_Map.Find(key);
    // A key stored with a null value reads the same as a missing key; Contains tells the two
    // apart.
    return index >= 0 ? m_Map.ValueAt(index) : nullptr;
}

void Hashtable::set_Item(Ref<Object> key, Ref<Object> value)
{
    CheckKey(key);
    m_Map.Set(std::move(key), std::move(value));
}

void Hashtable::Add(Ref<Object> key, Ref<Object> value)
{
    CheckKey(key);
    // Append is reached only for an absent key, which keeps the keys unique. To overwrite a value,
    // callers use set_Item.
    if (m_Map.Find(key) >= 0)
        Throw<ArgumentException>("Item has already been added.");
    m_Map.Append(std::move(key), std::move(value));
}

bool Hashtable::Contains(Ref<Object> key)
{
    CheckKey(key);
    return m_Map.Find(key) >= 0;
}

void Hashtable::Remove(Ref<Object> key)
{
    CheckKey(key);
    m_Map.Remove(key);
}

} // namespace sr
