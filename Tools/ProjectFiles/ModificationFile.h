#pragma once
// A description of what a project needs, read from a JSON file: a group name and lists of platform
// items, files, folders, exclusions, setting values and items to embed. It only reads and hands
// out the lists; the project document applies them. Runs on the calling thread; no lock.
#include "Host/ScriptRuntime/ClassLib/Collections.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Host/ScriptRuntime/Core/String.h"

namespace KolviProjectFiles {

// One platform item: a name and whether it was written with ":" and the flag word.
class ModificationItem final : public sr::Object
{
    KV_CLASS(ModificationItem, sr::Object)
public:
    explicit ModificationItem(sr::String* text);
    sr::String* Name() const { return m_Name.Get(); }
    bool Flag() const { return m_Flag; }

private:
    sr::Ref<sr::String> m_Name;
    bool m_Flag = false;
};

class ModificationFile final : public sr::Object
{
    KV_CLASS(ModificationFile, sr::Object)
public:
    // A missing file logs a warning and raises FileNotFoundException; a text that is no JSON
    // object with an entry raises NullReferenceException naming the file.
    explicit ModificationFile(sr::String* path);

    sr::String* GetName() const { return m_Name.Get(); }
    void SetName(sr::Ref<sr::String> name) { m_Name = std::move(name); }
    sr::String* GetFolder() const { return m_Folder.Get(); }
    void SetFolder(sr::Ref<sr::String> folder) { m_Folder = std::move(folder); }

    // The empty text without the key.
    sr::Ref<sr::String> GetGroupName();
    // Made once; a missing list raises NullReferenceException.
    sr::Vector<sr::Ref<ModificationItem>>* GetSystemItemsA();
    // Null without the key; a value that is no list raises InvalidCastException.
    sr::Ref<sr::ArrayList> GetSystemItemsB();
    sr::Ref<sr::ArrayList> GetFirstListValues();
    sr::Ref<sr::ArrayList> GetFiles();
    sr::Ref<sr::ArrayList> GetFolders();
    sr::Ref<sr::ArrayList> GetExclusions();
    sr::Ref<sr::ArrayList> GetFixedAValues();
    sr::Ref<sr::ArrayList> GetFixedBValues();
    sr::Ref<sr::ArrayList> GetCopyItems();
    sr::Ref<sr::ArrayList> GetSpareList();

private:
    sr::Ref<sr::ArrayList> ListAt(std::u16string_view key);

    sr::Ref<sr::Hashtable> m_Table;
    sr::Vector<sr::Ref<ModificationItem>> m_SystemItemsA;
    bool m_SystemItemsAMade = false;
    sr::Ref<sr::String> m_Name;
    sr::Ref<sr::String> m_Folder;
};

} // namespace KolviProjectFiles
