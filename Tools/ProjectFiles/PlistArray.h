#pragma once
// The array node of a property-list value tree: an ordered list of values (null included).
// Runs on the thread that uses it; it has no lock.
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Host/ScriptRuntime/Core/String.h"

namespace KolviProjectFiles {

class PlistArray final : public sr::Object
{
    KV_CLASS(PlistArray, sr::Object)
public:
    PlistArray() = default;
    explicit PlistArray(sr::Ref<sr::Object> firstItem) { m_Items.push_back(std::move(firstItem)); }

    int32_t Count() const { return int32_t(m_Items.size()); }
    void Add(sr::Ref<sr::Object> item) { m_Items.push_back(std::move(item)); }
    // An index outside the array raises ArgumentOutOfRangeException.
    sr::Ref<sr::Object> Get(int32_t index);
    // An index outside the array raises ArgumentOutOfRangeException.
    void RemoveAt(int32_t index);
    // True when an item is the text (by value).
    bool ContainsText(std::u16string_view text) const;

    auto begin() { return m_Items.begin(); }
    auto end() { return m_Items.end(); }

    // Texts for log lines; every item must be a text (InvalidCastException otherwise).
    sr::Ref<sr::String> DescribeItems();
    sr::Ref<sr::String> Describe();

    // True when the array exists and has no item.
    static bool IsEmpty(PlistArray* array) { return array && array->Count() == 0; }

private:
    sr::Vector<sr::Ref<sr::Object>> m_Items;
};

} // namespace KolviProjectFiles
