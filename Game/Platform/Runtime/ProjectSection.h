#pragma once
// Typed sections of a project file: the objects of one kind, read from the file's object table
// (identifier -> element dictionary) into entries of type T, keyed by identifier in the order
// read. An object's kind is the text under kProjectKindKey; it is taken when it equals T's class
// name (without namespace). A malformed object anywhere in the table fails the reading of every
// section with the runtime's error (null reference, invalid cast, key not found); nothing is
// logged. No locks: a section is used by one thread at a time.
//
// T is a script class with a constructor (identifier, element dictionary) and get_identifier(),
// which gives the entry an identifier first when it has none.
#include <algorithm>
#include <string>
#include <string_view>

#include "Host/ScriptRuntime/ClassLib/Dictionary.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "Host/ScriptRuntime/Core/Reflect.h"

namespace GamePlatform {

// The project-file reader's dictionary: text key to element value (a text, another dictionary,
// a list).
using ProjectElementDictionary = sr::Dictionary<sr::Ref<sr::String>, sr::Ref<sr::Object>>;

inline constexpr std::u16string_view kProjectKindKey = u"kind";

template <class T>
class ProjectSectionBase
{
public:
    using Entries = sr::Dictionary<sr::Ref<sr::String>, sr::Ref<T>>;

    ProjectSectionBase() : m_Entries(sr::New<Entries>()) {}

    // The section itself: enumerate it and look entries up directly.
    Entries& GetEntries() const { return *m_Entries; }
    int32_t Count() const { return m_Entries->Count(); }

    // Stores the entry under its identifier (made first when it has none); a later entry under
    // the same identifier replaces the earlier one.
    void AddEntry(const sr::Ref<T>& entry)
    {
        if (!entry)
            sr::ThrowNullReference();
        sr::Ref<sr::String> identifier = entry->get_identifier();
        m_Entries->Set(std::move(identifier), entry);
    }
    // Every pair in the given dictionary's order; pairs stored before an error stay.
    void AddEntries(Entries* entries)
    {
        if (!entries)
            sr::ThrowNullReference();
        entries->ForEach([this](const sr::Ref<sr::String>& key, const sr::Ref<T>& entry) { m_Entries->Set(key, entry); });
    }

protected:
    // The objects of kind T among the elements, in the elements' order (or ascending by key).
    void Read(ProjectElementDictionary* elements, bool ascendingKeys)
    {
        if (!elements)
            sr::ThrowNullReference();
        // The kind key and T's class name are the same for every object: made once per reading.
        const sr::Ref<sr::String> kindKey = sr::String::New(kProjectKindKey);
        const std::u16string kindName = sr::Utf8ToUtf16(sr::ClassOf<T>().name);
        if (!ascendingKeys)
        {
            elements->ForEach([&](const sr::Ref<sr::String>& key, const sr::Ref<sr::Object>& value) {
                ReadObject(key, value, kindKey, kindName);
            });
            return;
        }
        sr::Vector<sr::Ref<sr::String>> keys;
        elements->ForEach([&keys](const sr::Ref<sr::String>& key, const sr::Ref<sr::Object>&) { keys.push_back(key); });
        std::sort(keys.begin(), keys.end(), [](const sr::Ref<sr::String>& a, const sr::Ref<sr::String>& b) {
            return a->View() < b->View();
        });
        for (const sr::Ref<sr::String>& key : keys)
            ReadObject(key, elements->Get(key), kindKey, kindName);
    }

private:
    void ReadObject(const sr::Ref<sr::String>& key, const sr::Ref<sr::Object>& value, const sr::Ref<sr::String>& kindKey,
                    std::u16string_view kindName)
    {
        if (!value)
            sr::ThrowNullReference();
        const sr::Ref<ProjectElementDictionary> object = sr::Cast<ProjectElementDictionary>(value);
        const sr::Ref<sr::Object> kindValue = object->Get(kindKey);
        if (!kindValue)
            sr::ThrowNullReference();
        const sr::Ref<sr::String> kind = sr::Cast<sr::String>(kindValue);
        if (kind->View() != kindName)
            return;
        m_Entries->Set(key, sr::New<T>(key, object));
    }

    sr::Ref<Entries> m_Entries;
};

template <class T>
class ProjectSection : public ProjectSectionBase<T>
{
public:
    struct AscendingKeys
    {
    };

    ProjectSection() = default;
    explicit ProjectSection(ProjectElementDictionary* elements) { this->Read(elements, false); }
    // The sorted form: the same objects, created in ascending identifier order.
    ProjectSection(AscendingKeys, ProjectElementDictionary* elements) { this->Read(elements, true); }
};

// Behaves as ProjectSection without the sorted form.
template <class T>
class ProjectSectionVariant : public ProjectSectionBase<T>
{
public:
    ProjectSectionVariant() = default;
    explicit ProjectSectionVariant(ProjectElementDictionary* elements) { this->Read(elements, false); }
};

} // namespace GamePlatform
