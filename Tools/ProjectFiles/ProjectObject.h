#pragma once
// Project objects: an identifier and a property dictionary, wrapped in a class per kind, the kind
// written under the kind key as the class name. The base, the project's root object and the
// direct kinds that add nothing but their name. Runs on the calling thread; no lock.
#include <string_view>

#include "Tools/ProjectFiles/PlistArray.h"
#include "Tools/ProjectFiles/PlistDict.h"

namespace KolviProjectFiles {

class ProjectObject : public sr::Object
{
    KV_CLASS(ProjectObject, sr::Object)
public:
    // A fresh object: its kind under the kind key and a new identifier.
    ProjectObject();
    // As the fresh one, taking the identifier when it has the identifier form.
    explicit ProjectObject(sr::String* id);
    // Loads the dictionary's entries over a fresh object's; a kind text that is missing or is not
    // the class name logs an error and is kept as loaded. A null dictionary raises
    // NullReferenceException.
    ProjectObject(sr::String* id, PlistDict* dictionary);

    // The identifier; an empty one is replaced by a new one first.
    sr::Ref<sr::String> GetId();
    PlistDict* GetProperties();
    // A key already present raises ArgumentException: replace with RemoveProperty first.
    void AddProperty(std::u16string_view key, sr::Ref<sr::Object> value);
    bool HasProperty(std::u16string_view key);
    bool RemoveProperty(std::u16string_view key);
    // Remove, then add.
    void ReplaceProperty(std::u16string_view key, sr::Ref<sr::Object> value);
    // A missing key raises KeyNotFoundException.
    sr::Ref<sr::Object> GetProperty(std::u16string_view key);
    // Null when the key is missing; a value that is no text raises InvalidCastException.
    sr::Ref<sr::String> FindText(std::u16string_view key);
    // The kind text this class writes: its class name.
    sr::Ref<sr::String> KindName() const;

    static sr::Ref<sr::String> NewId();
    static bool IsId(const sr::String* text);
    static bool IsId(std::u16string_view text);
    // True when the object exists and its dictionary has no entry.
    static bool IsEmpty(ProjectObject* object);

    // Texts for log lines.
    sr::Ref<sr::String> DescribeEntries();
    sr::Ref<sr::String> Describe();

protected:
    sr::Ref<sr::String> m_Id;
    sr::Ref<PlistDict> m_Properties;
};

// A key of the fixed texts as a script text.
sr::Ref<sr::String> KeyText(std::u16string_view key);

// The project's root object: names the top group and keeps the list of alternate names.
class ProjectRootObject final : public ProjectObject
{
    KV_CLASS(ProjectRootObject, ProjectObject)
public:
    ProjectRootObject() = default;
    ProjectRootObject(sr::String* id, PlistDict* dictionary) : ProjectObject(id, dictionary) {}

    // A missing key raises KeyNotFoundException, a value that is no text InvalidCastException.
    sr::Ref<sr::String> GetTopGroupId();
    sr::Ref<PlistArray> GetIdList();
    // The first call empties the list read; every call appends.
    void AddToIdList(sr::Ref<sr::String> text);

private:
    bool m_IdListReset = false;
};

// Direct kinds that add only their name; each has its own comment rule in the writer.
class BuildTarget final : public ProjectObject // commented by its name, or not at all
{
    KV_CLASS(BuildTarget, ProjectObject)
public:
    BuildTarget(sr::String* id, PlistDict* dictionary) : ProjectObject(id, dictionary) {}
};

class AggregateTarget final : public ProjectObject // its name, or a warning and no comment
{
    KV_CLASS(AggregateTarget, ProjectObject)
public:
    AggregateTarget(sr::String* id, PlistDict* dictionary) : ProjectObject(id, dictionary) {}
};

class ItemProxy final : public ProjectObject // its value under the proxy comment key
{
    KV_CLASS(ItemProxy, ProjectObject)
public:
    ItemProxy() = default;
    ItemProxy(sr::String* id, PlistDict* dictionary) : ProjectObject(id, dictionary) {}
};

class TargetLink final : public ProjectObject // the default rule of objects
{
    KV_CLASS(TargetLink, ProjectObject)
public:
    TargetLink() = default;
    TargetLink(sr::String* id, PlistDict* dictionary) : ProjectObject(id, dictionary) {}
};

} // namespace KolviProjectFiles
