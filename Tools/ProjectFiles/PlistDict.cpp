/*
 * Implements the keyed, bulk and text operations of the dictionary node over one ordered hash map.
 * The keyed operations reject a null key before they touch the map, so the map never receives one
 * from here. Lookups work by index, where a negative index means that the key is absent. AddAll
 * and DescribeEntries walk the map through ForEach, and Describe puts the brackets around what
 * DescribeEntries gives.
 */
#include "Tools/ProjectFiles/PlistDict.h"

#include <string>

#include "Host/ScriptRuntime/ClassLib/StringFormat.h"
#include "Host/ScriptRuntime/Core/Exception.h"
#include "Tools/ProjectFiles/PlistTexts.h"

namespace KolviProjectFiles {

namespace {

// Keys are never null.
void CheckKey(const sr::String* key)
{
    if (!key)
        sr::Throw<sr::ArgumentNullException>("Value cannot be null.\nParameter name: key");
}

} // namespace

void PlistDict::Add(sr::Ref<sr::String> key, sr::Ref<sr::Object> value)
{
    CheckKey(key.Get());
    // The search runs before the append, so a duplicate raises while the map is still unchanged.
    if (m_Map.Find(key) >= 0)
        sr::Throw<sr::ArgumentException>("An item with the same key has already been added.");
    m_Map.Append(std::move(key), std::move(value));
}

void PlistDict::Set(sr::Ref<sr::String> key, sr::Ref<sr::Object> value)
{
    CheckKey(key.Get());
    m_Map.Set(std::move(key), std::move(value));
}

bool PlistDict::ContainsKey(sr::String* key) const
{
    CheckKey(key);
    return m_Map.Find(sr::Ref<sr::String>(key)) >= 0;
}

bool PlistDict::Remove(sr::String* key)
{
    CheckKey(key);
    return m_Map.Remove(sr::Ref<sr::String>(key));
}

sr::Ref<sr::Object> PlistDict::Get(sr::String* key)
{
    CheckKey(key);
    const int32_t index = m_Map.Find(sr::Ref<sr::String>(key));
    if (index < 0)
        sr::Throw<sr::KeyNotFoundException>("The given key was not present in the dictionary.");
    return m_Map.ValueAt(index);
}

void PlistDict::AddAll(PlistDict* other)
{
    // Add takes copies of the two references, so the other dictionary keeps its entries and both
    // then share the value objects.
    other->ForEach([&](sr::Ref<sr::String>& key, sr::Ref<sr::Object>& value) { Add(key, value); });
}

sr::Ref<sr::String> PlistDict::DescribeEntries()
{
    std::string text;
    // With b = 1 and c = 2 the entries become " b: 1; c: 2;".
    ForEach([&](sr::Ref<sr::String>& key, sr::Ref<sr::Object>& value) {
        text += kEntryPrefix;
        text += key->ToUtf8();
        text += kEntrySeparator;
        text += sr::Utf16ToUtf8(sr::FormatValue(value.Get(), u""));
        text += kEntrySuffix;
    });
    return sr::String::FromUtf8(text);
}

sr::Ref<sr::String> PlistDict::Describe()
{
    return sr::String::FromUtf8(std::string(kDescribeOpening) + DescribeEntries()->ToUtf8() +
                                std::string(kDictionaryDescribeClosing));
}

KV_REFLECT(PlistDict, kProjectFilesNamespace, "PlistDict", kProjectFilesAssembly)
{
    b.Trace(&PlistDict::m_Map);
    KV_M(Count);
}

} // namespace KolviProjectFiles
