#pragma once
// The dictionary node of a property-list value tree: text keys to any value, enumerated in the
// order of insertion, where a key added after a removal takes the removed key's place. Runs on the thread that uses it; it has no lock.
#include "Host/ScriptRuntime/ClassLib/OrderedHashMap.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Host/ScriptRuntime/Core/String.h"

namespace KolviProjectFiles {

class PlistDict final : public sr::Object
{
    KV_CLASS(PlistDict, sr::Object)
public:
    int32_t Count() const { return m_Map.Count(); }

    // A null key raises ArgumentNullException, a key that is present ArgumentException.
    void Add(sr::Ref<sr::String> key, sr::Ref<sr::Object> value);
    // Replacing assignment: a new key is added, a present one takes the value in its place.
    void Set(sr::Ref<sr::String> key, sr::Ref<sr::Object> value);
    bool ContainsKey(sr::String* key) const;
    // Leaves a hole in the order that the next key added fills, the hole emptied last first.
    bool Remove(sr::String* key);
    // A missing key raises KeyNotFoundException.
    sr::Ref<sr::Object> Get(sr::String* key);
    // Every pair of the other, in its order; a key already present raises ArgumentException and
    // ends the operation there.
    void AddAll(PlistDict* other);

    // Entries in insertion order; adding meanwhile raises InvalidOperationException.
    template <class F>
    void ForEach(F&& visit)
    {
        m_Map.ForEach(std::forward<F>(visit));
    }

    // Texts for log lines.
    sr::Ref<sr::String> DescribeEntries();
    sr::Ref<sr::String> Describe();

    // True when the dictionary exists and has no entry.
    static bool IsEmpty(PlistDict* dictionary) { return dictionary && dictionary->Count() == 0; }

private:
    sr::OrderedHashMap<sr::Ref<sr::String>, sr::Ref<sr::Object>, true> m_Map;
};

} // namespace KolviProjectFiles
