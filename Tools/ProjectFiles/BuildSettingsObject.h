#pragma once
// The kind that carries a build configuration's named settings (each one text or a list of texts),
// with the operations that add values without adding one twice, and the sorted snapshot of the
// settings for reading. Runs on the calling thread; no lock.
#include <utility>

#include "Tools/ProjectFiles/ProjectObject.h"

namespace KolviProjectFiles {

// A snapshot of settings with the keys in ascending order (letters compared without case first,
// lower case before upper case on a tie). Never stored in a project: the writer has no form for it.
class SortedSettings final : public sr::Object
{
    KV_CLASS(SortedSettings, sr::Object)
public:
    // A key met twice raises ArgumentException.
    void AddAll(PlistDict* dictionary);
    int32_t Count() const { return int32_t(m_Entries.size()); }
    const sr::Vector<std::pair<sr::Ref<sr::String>, sr::Ref<sr::Object>>>& Entries() const { return m_Entries; }

private:
    sr::Vector<std::pair<sr::Ref<sr::String>, sr::Ref<sr::Object>>> m_Entries;
};

class BuildSettingsObject final : public ProjectObject
{
    KV_CLASS(BuildSettingsObject, ProjectObject)
public:
    BuildSettingsObject(sr::String* id, PlistDict* dictionary) : ProjectObject(id, dictionary) {}

    // Null without settings; the snapshot is not kept.
    sr::Ref<sr::Object> GetSettings();
    // A setting's single text is dropped for the list; false when the value is present.
    bool AddSettingValue(sr::String* name, sr::String* value);
    // Every text of the values, a setting's single text kept as the list's first; once a value
    // holds a space, it and every later value are quoted.
    void AddSettingValues(PlistArray* values, sr::String* name, bool spare, bool quote);
    void AddOneSettingValue(sr::String* value, sr::String* name);
    void AddFirstListValues(PlistArray* values);
    void AddSecondListValues(PlistArray* values);
    void AddThirdListValues(PlistArray* values);
    void AddFixedA(PlistArray* values);
    void AddOneFixedA(sr::String* value);
    // As AddFixedA, except that an empty single text is not kept.
    void AddFixedB(PlistArray* values);
    void AddOneFixedB(sr::String* value);

private:
    sr::Ref<PlistDict> Settings();
    void AddValues(PlistArray* values, std::u16string_view name, bool quoting, bool quote, bool keepEmptyText);
};

} // namespace KolviProjectFiles
