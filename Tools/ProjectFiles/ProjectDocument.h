#pragma once
// A project opened from its bundle folder: the file read into a value tree, its objects wrapped in
// their kinds through twelve sections built on first use, the operations that add files, folders,
// groups and settings, applying a modification file, and the file written back. A library: the
// game calls none of it. Runs on the calling thread; no lock.
#include <string>
#include <unordered_set>

#include "Tools/ProjectFiles/BuildSettingsObject.h"
#include "Tools/ProjectFiles/FileObjects.h"

namespace KolviProjectFiles {

class ModificationFile;

// The objects of one kind by identifier, in the order they were added.
class ProjectSection final : public sr::Object
{
    KV_CLASS(ProjectSection, sr::Object)
public:
    // An identifier the section holds already raises ArgumentException.
    void Add(ProjectObject* object);
    int32_t Count() const { return int32_t(m_Objects.size()); }
    ProjectObject* At(int32_t index) { return m_Objects[size_t(index)].Get(); }
    auto begin() { return m_Objects.begin(); }
    auto end() { return m_Objects.end(); }

private:
    sr::Vector<sr::Ref<ProjectObject>> m_Objects;
    std::unordered_set<std::u16string> m_Ids;
};

class ProjectDocument final : public sr::Object
{
    KV_CLASS(ProjectDocument, sr::Object)
public:
    // The twelve sections, by index.
    enum Section : int32_t
    {
        kFileUses,
        kFileGroups,
        kFileReferences,
        kBuildTargets,
        kFileUseLists0,
        kFileUseLists1,
        kFileUseLists2,
        kFileUseLists3,
        kFileUseLists4,
        kAlternateFileGroups,
        kBuildSettingsObjects,
        kOtherObjects,
        kSectionCount
    };

    // Opens the bundle at the path, or the first bundle inside the folder at the path. A missing
    // folder or bundle logs a warning and leaves the document empty; a project file that does not
    // read raises InvalidOperationException naming the path, a missing one FileNotFoundException.
    explicit ProjectDocument(sr::String* path);

    sr::String* RootFolder() const { return m_RootFolder.Get(); }
    void SetRootFolder(sr::Ref<sr::String> folder) { m_RootFolder = std::move(folder); }
    sr::String* BundlePath() const { return m_BundlePath.Get(); }
    void SetBundlePath(sr::Ref<sr::String> path) { m_BundlePath = std::move(path); }
    ProjectRootObject* ProjectRoot() const { return m_ProjectRoot.Get(); }
    FileGroup* TopGroup() const { return m_TopGroup.Get(); }
    bool Modified() const { return m_Modified; }
    PlistDict* Objects() const { return m_Objects.Get(); }

    // Built from the object table on first use, then kept.
    ProjectSection* GetSection(Section section);
    ProjectSection* FileUses() { return GetSection(kFileUses); }
    ProjectSection* FileGroups() { return GetSection(kFileGroups); }
    ProjectSection* FileReferences() { return GetSection(kFileReferences); }
    ProjectSection* BuildTargets() { return GetSection(kBuildTargets); }
    ProjectSection* FileUseLists(int32_t kind) { return GetSection(Section(kFileUseLists0 + kind)); }
    ProjectSection* AlternateFileGroups() { return GetSection(kAlternateFileGroups); }
    ProjectSection* BuildSettingsObjects() { return GetSection(kBuildSettingsObjects); }
    ProjectSection* OtherObjects() { return GetSection(kOtherObjects); }

    // A missing identifier raises KeyNotFoundException.
    sr::Ref<sr::Object> FindObject(sr::String* id);
    // The object table made anew from the sections, grouped by kind; objects of kinds no section
    // holds follow as read. An identifier two sections hold raises ArgumentException and keeps
    // the table as it was.
    void RebuildObjectTable();
    // Writes the project file: the new text first, then it takes the old file's place, so a write
    // that fails keeps the old file.
    void Save();
    void Backup();

    static void DeleteIfExists(sr::String* path);
    // Writes the readable text of the root to the path; false when there is no text or it cannot
    // be written (the file is then untouched).
    static bool WriteDocument(PlistDict* root, sr::String* path);

    // Settings of every build configuration.
    bool AddFixedAToAll(PlistArray* values);
    bool AddFixedBToAll(PlistArray* values);
    bool AddFirstListValuesToAll(PlistArray* values);
    bool AddSecondListValuesToAll(PlistArray* values);
    bool AddThirdListValuesToAll(PlistArray* values);
    bool AddFixedAToAll(sr::String* value);
    bool AddFixedBToAll(sr::String* value);
    bool AddFirstListValuesToAll(sr::String* value);
    bool AddSecondListValuesToAll(sr::String* value);
    bool AddThirdListValuesToAll(sr::String* value);
    bool AddSettingValueToConfigurations(sr::String* name, sr::String* value, sr::String* configuration);

    // Adding files, groups and folders. A null parent is the top group.
    sr::Ref<PlistDict> AddFile(sr::String* path, FileGroupBase* parent, sr::String* tree, bool addToLists, bool marked);
    bool AddFolder(sr::String* folder, FileGroupBase* parent, PlistArray* exclusions, bool recursive, bool addToLists);
    bool AddAlternateFolder(sr::String* folder, FileGroupBase* parent, PlistArray* exclusions, bool addToLists);
    sr::Ref<FileGroup> GetOrCreateGroup(sr::String* name, sr::String* path, FileGroupBase* parent);
    sr::Ref<FileReference> FindFileReferenceByName(sr::String* name);
    // A new use of the reference in the list of the given list kind (0 to 4).
    bool AddFileUseToList(FileReference* reference, int32_t listKind, FileUseList* list, bool marked);
    sr::Ref<BuildTarget> FindTargetByName(sr::String* name);
    int32_t FirstListNumber();
    sr::Ref<NumberedFileUseList> GetOrCreateCopyList();
    void AddToCopyList(sr::String* path);

    // Reads the modification file and applies it; the caller saves.
    void ApplyModificationFile(sr::String* path);
    void ApplyModification(ModificationFile* modification);

private:
    // Folders nest no deeper than this (a folder linked into itself would not end).
    static constexpr int kMaxFolderDepth = 64;

    void Open(sr::String* path);
    bool AddToAll(void (BuildSettingsObject::*add)(PlistArray*), PlistArray* values);
    bool AddFolderAt(sr::String* folder, FileGroupBase* parent, PlistArray* exclusions, bool recursive,
                     bool addToLists, int depth);

    sr::Ref<PlistDict> m_Root;
    sr::Ref<PlistDict> m_Objects;
    sr::Ref<FileGroup> m_TopGroup;
    sr::Ref<sr::String> m_RootObjectId;
    sr::Ref<sr::String> m_ProjectFile; // the project file's full path
    bool m_Modified = false;
    sr::Vector<sr::Ref<ProjectSection>> m_Sections;
    sr::Ref<ProjectRootObject> m_ProjectRoot;
    sr::Ref<sr::String> m_RootFolder;
    sr::Ref<sr::String> m_BundlePath;
};

} // namespace KolviProjectFiles
