#pragma once
// The kinds that describe a project's files: references to files, groups arranging them in a tree,
// uses of a file with their per-use settings, and the lists of uses. Runs on the calling thread;
// no lock.
#include "Tools/ProjectFiles/ProjectObject.h"

namespace KolviProjectFiles {

class FileReference final : public ProjectObject
{
    KV_CLASS(FileReference, ProjectObject)
public:
    // A reference to the path: its file name as the name, the tree of an absolute path or of the
    // index, and the file type of its extension.
    FileReference(sr::String* path, int32_t treeIndex);
    FileReference(sr::String* id, PlistDict* dictionary) : ProjectObject(id, dictionary) {}

    // The last known type and list category of the path's extension; an unknown extension logs a
    // warning and leaves the category as it was. A missing path raises KeyNotFoundException.
    void UpdateFileType();
    void SetExplicitType(sr::Ref<sr::String> type);
    sr::Ref<sr::String> GetName();
    sr::Ref<sr::String> GetPath();
    sr::String* GetListCategory() const { return m_ListCategory.Get(); }
    // Words separated by "," that every new use of this reference receives.
    sr::String* GetExtraUseWords() const { return m_ExtraUseWords.Get(); }
    void SetExtraUseWords(sr::Ref<sr::String> words) { m_ExtraUseWords = std::move(words); }

private:
    sr::Ref<sr::String> m_ExtraUseWords = sr::String::Empty();
    sr::Ref<sr::String> m_ListCategory;
};

class FileGroupBase : public ProjectObject
{
    KV_CLASS(FileGroupBase, ProjectObject)
public:
    FileGroupBase(sr::String* id, PlistDict* dictionary) : ProjectObject(id, dictionary) {}

    // The children list, added empty when missing.
    sr::Ref<PlistArray> GetChildren();
    // Appends the identifier of a reference or a group (no duplicate check) and returns it; null
    // for anything else.
    sr::Ref<sr::String> AddChild(ProjectObject* child);
    void RemoveChild(sr::String* id);
    // Adds an empty children list when there is none.
    bool ContainsChild(sr::String* id);
    sr::Ref<sr::String> GetName();
    sr::Ref<sr::String> GetPath();
    // A missing key raises KeyNotFoundException.
    sr::Ref<sr::String> GetTree();
    sr::Ref<sr::String> GetNameStrict();

protected:
    FileGroupBase() = default;
};

class FileGroup : public FileGroupBase
{
    KV_CLASS(FileGroup, FileGroupBase)
public:
    // Without a path the group takes the default tree, whatever tree says.
    FileGroup(sr::String* name, sr::String* path, sr::String* tree);
    FileGroup(sr::String* id, PlistDict* dictionary) : FileGroupBase(id, dictionary) {}
};

class AlternateFileGroup final : public FileGroup
{
    KV_CLASS(AlternateFileGroup, FileGroup)
public:
    AlternateFileGroup(sr::String* name, sr::String* path, sr::String* tree) : FileGroup(name, path, tree) {}
    AlternateFileGroup(sr::String* id, PlistDict* dictionary) : FileGroup(id, dictionary) {}
};

class FileUse final : public ProjectObject
{
    KV_CLASS(FileUse, ProjectObject)
public:
    FileUse(FileReference* reference, bool marked);
    FileUse(sr::String* id, PlistDict* dictionary) : ProjectObject(id, dictionary) {}

    // A missing key raises KeyNotFoundException.
    sr::Ref<sr::String> GetFileId();
    bool SetMarked(bool on);
    bool AddBothMarks();
    // False when the word is present as a whole word.
    bool AddUseWord(sr::String* word);

private:
    sr::Ref<PlistDict> UseSettings();
};

class FileUseList : public ProjectObject
{
    KV_CLASS(FileUseList, ProjectObject)
public:
    FileUseList() = default;
    FileUseList(sr::String* id, PlistDict* dictionary) : ProjectObject(id, dictionary) {}

    void AddFileUse(FileUse* fileUse);
    void RemoveFileUse(sr::String* id);
    // Adds an empty list when there is none.
    bool ContainsFileUse(sr::String* id);
    sr::Ref<PlistArray> GetFileUses();
};

// The four list kinds, one per list category, and the numbered list of copied files.
class LinkUseList final : public FileUseList
{
    KV_CLASS(LinkUseList, FileUseList)
public:
    LinkUseList() = default;
    LinkUseList(sr::String* id, PlistDict* dictionary) : FileUseList(id, dictionary) {}
};

class ResourceUseList final : public FileUseList
{
    KV_CLASS(ResourceUseList, FileUseList)
public:
    ResourceUseList() = default;
    ResourceUseList(sr::String* id, PlistDict* dictionary) : FileUseList(id, dictionary) {}
};

class HeaderUseList final : public FileUseList
{
    KV_CLASS(HeaderUseList, FileUseList)
public:
    HeaderUseList() = default;
    HeaderUseList(sr::String* id, PlistDict* dictionary) : FileUseList(id, dictionary) {}
};

class SourceUseList final : public FileUseList
{
    KV_CLASS(SourceUseList, FileUseList)
public:
    SourceUseList() = default;
    SourceUseList(sr::String* id, PlistDict* dictionary) : FileUseList(id, dictionary) {}
};

class NumberedFileUseList final : public FileUseList
{
    KV_CLASS(NumberedFileUseList, FileUseList)
public:
    NumberedFileUseList() = default;
    NumberedFileUseList(sr::String* id, PlistDict* dictionary) : FileUseList(id, dictionary) {}
    explicit NumberedFileUseList(int32_t number);
};

} // namespace KolviProjectFiles
