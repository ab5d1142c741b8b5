/*
 * Builds and edits the objects that describe a project's files, keeping nearly all their state as
 * properties of ProjectObject. Objects point to each other by identifier: a group lists its
 * children, a use names its file reference, and a use list names its uses. A FileReference derives
 * its name, tree and file type from its path, and a FileUse made from it takes over its extra
 * words. Lists are created on first access, so some calls that look like plain queries can add an
 * empty list to the object.
 */
#include "Tools/ProjectFiles/FileObjects.h"

#include <filesystem>
#include <string>
#include <vector>

#include "Host/ScriptRuntime/Core/Exception.h"
#include "ScriptAPI/Core/Logging.h"
#include "Tools/ProjectFiles/PlistTexts.h"
#include "Tools/ProjectFiles/ProjectTexts.h"

namespace KolviProjectFiles {

namespace {

constexpr std::string_view kUnknownExtensionWarning = "No file type is known for the extension \"";
constexpr std::string_view kUnknownExtensionWarningEnd = "\"; the file keeps no type";

// The comparison is exact, so case counts: an entry ".abc" does not match ".ABC". The first match
// wins, and the result points into kFileExtensions.
const FileExtensionEntry* FindExtension(std::u16string_view extension)
{
    for (const FileExtensionEntry& entry : kFileExtensions)
        if (entry.extension == extension)
            return &entry;
    return nullptr;
}

// The extension with its dot, as the file name's last "." starts it (none for a leading dot).
std::u16string_view ExtensionOf(std::u16string_view path)
{
    // The folder part is cut off first so that a dot in a folder name does not count: "a.b/c" has
    // no extension, while "a/b.c.d" gives ".d".
    const size_t slash = path.find_last_of(u"/\\");
    const std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind(u'.');
    return dot == std::u16string_view::npos || dot == 0 ? std::u16string_view() : name.substr(dot);
}

std::u16string_view FileNameOf(std::u16string_view path)
{
    // Either kind of slash ends a folder, and a path ending in one gives an empty name. The result
    // is a view into the path's text and must not outlive it.
    const size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

// Empty parts are kept: "a,,b" gives a, an empty part and b, and an empty text gives one empty
// part, so the result has at least one element. The parts are views into the text, which has to
// outlive them.
std::vector<std::u16string_view> Split(std::u16string_view text, char16_t separator)
{
    std::vector<std::u16string_view> parts;
    for (size_t start = 0;;)
    {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start));
        if (end == std::u16string_view::npos)
            return parts;
        start = end + 1;
    }
}

// The first equal text of the list removed; texts by value.
void RemoveFirstText(PlistArray& list, std::u16string_view text)
{
    for (int32_t i = 0; i < list.Count(); ++i)
    {
        // As gives null for an item that is not a text, and such items are passed over.
        const sr::String* item = sr::As<sr::String>(list.Get(i).Get());
        if (item && item->View() == text)
        {
            // The removal shifts the later items, so the search ends here; a second equal text
            // stays in the list.
            list.RemoveAt(i);
            return;
        }
    }
}

// The list under the key of the object, added empty when missing.
sr::Ref<PlistArray> ListAddedWhenMissing(ProjectObject& object, std::u16string_view key)
{
    if (!object.HasProperty(key))
        object.AddProperty(key, sr::New<PlistArray>());
    // This is the stored list itself, so whatever callers add to it or remove from it changes the
    // object.
    return sr::Cast<PlistArray>(object.GetProperty(key));
}

} // namespace

FileReference::FileReference(sr::String* path, int32_t treeIndex)
{
    if (!path)
        sr::ThrowNullReference();
    // The index has to be valid even for an absolute path, which then makes no use of it.
    if (treeIndex < 0 || treeIndex >= int32_t(kTreeNames.size()))
        sr::Throw<sr::ArgumentOutOfRangeException>("The tree index is outside the tree names.");
    AddProperty(kPathKey, sr::Ref<sr::String>(path));
    AddProperty(kNameKey, KeyText(FileNameOf(path->View())));
    // An absolute path takes the first tree name whatever the index: where paths start at '/',
    // "/a/b.c" gets kTreeNames[0]. The rules of the platform the code runs on decide what counts
    // as absolute.
    const bool absolute = std::filesystem::path(path->ToUtf8()).is_absolute();
    AddProperty(kTreeKey, KeyText(kTreeNames[absolute ? 0 : size_t(treeIndex)]));
    // Has to come after the path is added, since it reads the path back from the properties.
    UpdateFileType();
}

void FileReference::UpdateFileType()
{
    // Both type keys go first, so the reference ends up with at most one of them, and with neither
    // when the extension is unknown. An explicit type set earlier is lost here.
    RemoveProperty(kExplicitTypeKey);
    RemoveProperty(kLastKnownTypeKey);
    const sr::Ref<sr::String> path = sr::Cast<sr::String>(GetProperty(kPathKey));
    const std::u16string_view extension = ExtensionOf(path->View());
    const FileExtensionEntry* entry = FindExtension(extension);
    if (!entry)
    {
        KolviEngine::Debug::LogWarning(sr::String::FromUtf8(std::string(kUnknownExtensionWarning) +
                                                            sr::Utf16ToUtf8(extension) +
                                                            std::string(kUnknownExtensionWarningEnd))
                                           .Get());
        return;
    }
    AddProperty(kLastKnownTypeKey, KeyText(entry->fileType));
    // An empty category in the table becomes null, so GetListCategory can return null for a file
    // whose type is known.
    m_ListCategory = entry->category.empty() ? nullptr : KeyText(entry->category);
}

void FileReference::SetExplicitType(sr::Ref<sr::String> type)
{
    // Either kind of type gives way to the new one. m_ListCategory is left alone, as
    // UpdateFileType alone sets it from the extension.
    RemoveProperty(kExplicitTypeKey);
    RemoveProperty(kLastKnownTypeKey);
    AddProperty(kExplicitTypeKey, std::move(type));
}

sr::Ref<sr::String> FileReference::GetName()
{
    return FindText(kNameKey);
}

sr::Ref<sr::String> FileReference::GetPath()
{
    return FindText(kPathKey);
}

sr::Ref<PlistArray> FileGroupBase::GetChildren()
{
    return ListAddedWhenMissing(*this, kChildrenKey);
}

sr::Ref<sr::String> FileGroupBase::AddChild(ProjectObject* child)
{
    // An AlternateFileGroup passes this test too, because it derives from FileGroup.
    if (!sr::As<FileReference>(child) && !sr::As<FileGroup>(child))
        return nullptr;
    sr::Ref<sr::String> id = child->GetId();
    GetChildren()->Add(id);
    return id;
}

void FileGroupBase::RemoveChild(sr::String* id)
{
    // The identifier is checked first, so an invalid one neither searches the children list nor
    // adds it.
    if (IsId(id))
        RemoveFirstText(*GetChildren(), id->View());
}

bool FileGroupBase::ContainsChild(sr::String* id)
{
    // Fetched before id is checked, so the list is added even when id is not an identifier.
    const sr::Ref<PlistArray> children = GetChildren();
    return IsId(id) && children->ContainsText(id->View());
}

sr::Ref<sr::String> FileGroupBase::GetName()
{
    return FindText(kNameKey);
}

sr::Ref<sr::String> FileGroupBase::GetPath()
{
    return FindText(kPathKey);
}

sr::Ref<sr::String> FileGroupBase::GetTree()
{
    return sr::Cast<sr::String>(GetProperty(kTreeKey));
}

sr::Ref<sr::String> FileGroupBase::GetNameStrict()
{
    return sr::Cast<sr::String>(GetProperty(kNameKey));
}

FileGroup::FileGroup(sr::String* name, sr::String* path, sr::String* tree)
{
    AddProperty(kChildrenKey, sr::New<PlistArray>());
    AddProperty(kNameKey, sr::Ref<sr::String>(name));
    // The tree argument is read only together with a path; the children list and the name are
    // added in either case.
    if (path)
    {
        AddProperty(kPathKey, sr::Ref<sr::String>(path));
        AddProperty(kTreeKey, sr::Ref<sr::String>(tree));
    }
    else
        AddProperty(kTreeKey, KeyText(kDefaultGroupTree));
}

FileUse::FileUse(FileReference* reference, bool marked)
{
    // A use made without a reference gets no file key here, so GetFileId has nothing to find in
    // it.
    if (!reference)
        return;
    AddProperty(kFileKey, reference->GetId());
    // A new use has no settings yet, so false adds nothing and the settings dictionary is made
    // only when it is needed.
    SetMarked(marked);
    const sr::String* words = reference->GetExtraUseWords();
    // The reference separates its words by commas, the use by spaces: "a,b,a" is stored as "a b",
    // since AddUseWord refuses the second a.
    if (words && !words->View().empty())
        for (std::u16string_view word : Split(words->View(), u','))
            AddUseWord(KeyText(word).Get());
}

sr::Ref<sr::String> FileUse::GetFileId()
{
    return sr::Cast<sr::String>(GetProperty(kFileKey));
}

sr::Ref<PlistDict> FileUse::UseSettings()
{
    if (!HasProperty(kUseSettingsKey))
        AddProperty(kUseSettingsKey, sr::New<PlistDict>());
    return sr::Cast<PlistDict>(GetProperty(kUseSettingsKey));
}

bool FileUse::SetMarked(bool on)
{
    // The result is false in one case only: the mark is to be taken off and there are settings
    // without an attribute list. With no settings at all the call returns true, whether or not it
    // had a mark to add.
    if (!HasProperty(kUseSettingsKey))
    {
        if (on)
        {
            const sr::Ref<PlistDict> settings = sr::New<PlistDict>();
            settings->Add(KeyText(kAttributeListKey), sr::New<PlistArray>(KeyText(kMarkWord)));
            AddProperty(kUseSettingsKey, settings);
        }
        return true;
    }
    const sr::Ref<PlistDict> settings = sr::Cast<PlistDict>(GetProperty(kUseSettingsKey));
    const sr::Ref<sr::String> listKey = KeyText(kAttributeListKey);
    if (settings->ContainsKey(listKey.Get()))
    {
        const sr::Ref<PlistArray> attributes = sr::Cast<PlistArray>(settings->Get(listKey.Get()));
        if (on)
            attributes->Add(KeyText(kMarkWord));
        else
            RemoveFirstText(*attributes, kMarkWord);
        return true;
    }
    if (!on)
        return false;
    settings->Add(listKey, sr::New<PlistArray>(KeyText(kMarkWord)));
    return true;
}

bool FileUse::AddBothMarks()
{
    const sr::Ref<PlistDict> settings = UseSettings();
    const sr::Ref<sr::String> listKey = KeyText(kAttributeListKey);
    // The dictionary and the list are both made as needed, so the call also works on a use without
    // settings, and its result is always true.
    if (!settings->ContainsKey(listKey.Get()))
        settings->Add(listKey, sr::New<PlistArray>());
    const sr::Ref<PlistArray> attributes = sr::Cast<PlistArray>(settings->Get(listKey.Get()));
    attributes->Add(KeyText(kCopySignWord));
    attributes->Add(KeyText(kCopyStripWord));
    return true;
}

bool FileUse::AddUseWord(sr::String* word)
{
    if (!word)
        sr::ThrowNullReference();
    const sr::Ref<PlistDict> settings = UseSettings();
    const sr::Ref<sr::String> wordsKey = KeyText(kWordListKey);
    // The words are stored as one text, not as a list; the first word becomes that text as it is,
    // without a separator.
    if (!settings->ContainsKey(wordsKey.Get()))
    {
        settings->Add(wordsKey, sr::Ref<sr::String>(word));
        return true;
    }
    const sr::Ref<sr::String> words = sr::Cast<sr::String>(settings->Get(wordsKey.Get()));
    std::u16string joined;
    for (std::u16string_view part : Split(words->View(), u' '))
    {
        // Whole words are compared, so a stored "ab" does not keep "a" from being added. Nothing
        // has been written yet, so a refused word leaves the settings as they were.
        if (part == word->View())
            return false;
        if (!joined.empty())
            joined += u' ';
        joined += part;
    }
    joined += u' ';
    joined += word->View();
    // Replaces the stored text as a whole: "a b" and the word c give "a b c".
    settings->Set(wordsKey, sr::String::New(joined));
    return true;
}

void FileUseList::AddFileUse(FileUse* fileUse)
{
    if (!fileUse)
        sr::ThrowNullReference();
    ListAddedWhenMissing(*this, kFileUsesKey)->Add(fileUse->GetId());
}

void FileUseList::RemoveFileUse(sr::String* id)
{
    // Has to be read before the next line, which adds the list. A list made just now is empty and
    // needs no search, but it stays in the object.
    const bool hadList = HasProperty(kFileUsesKey);
    const sr::Ref<PlistArray> uses = ListAddedWhenMissing(*this, kFileUsesKey);
    if (hadList && id)
        RemoveFirstText(*uses, id->View());
}

bool FileUseList::ContainsFileUse(sr::String* id)
{
    const sr::Ref<PlistArray> uses = ListAddedWhenMissing(*this, kFileUsesKey);
    return IsId(id) && uses->ContainsText(id->View());
}

sr::Ref<PlistArray> FileUseList::GetFileUses()
{
    return ListAddedWhenMissing(*this, kFileUsesKey);
}

NumberedFileUseList::NumberedFileUseList(int32_t number)
{
    // Numbers are boxed because properties hold objects. Only the list number comes from the
    // caller, the other values are fixed, and the list of uses is added by the first call that
    // needs it.
    AddProperty(kListNumberKey, sr::BoxValue(number));
    AddProperty(kListSubfolderKey, sr::String::Empty());
    AddProperty(kListDestinationKey, sr::BoxValue(kListDestinationValue));
    AddProperty(kNameKey, KeyText(kNumberedListName));
    AddProperty(kListOnlyOnInstallKey, sr::BoxValue(int32_t(0)));
}

KV_REFLECT(FileReference, kProjectFilesNamespace, "FileReference", kProjectFilesAssembly)
{
    // These two fields are kept outside the properties, and both hold references. The kinds below
    // declare no fields of their own, so their bodies are empty.
    b.Trace(&FileReference::m_ExtraUseWords);
    b.Trace(&FileReference::m_ListCategory);
}
KV_REFLECT(FileGroupBase, kProjectFilesNamespace, "FileGroupBase", kProjectFilesAssembly) {}
KV_REFLECT(FileGroup, kProjectFilesNamespace, "FileGroup", kProjectFilesAssembly) {}
KV_REFLECT(AlternateFileGroup, kProjectFilesNamespace, "AlternateFileGroup", kProjectFilesAssembly) {}
KV_REFLECT(FileUse, kProjectFilesNamespace, "FileUse", kProjectFilesAssembly) {}
KV_REFLECT(FileUseList, kProjectFilesNamespace, "FileUseList", kProjectFilesAssembly) {}
KV_REFLECT(LinkUseList, kProjectFilesNamespace, "LinkUseList", kProjectFilesAssembly) {}
KV_REFLECT(ResourceUseList, kProjectFilesNamespace, "ResourceUseList", kProjectFilesAssembly) {}
KV_REFLECT(HeaderUseList, kProjectFilesNamespace, "HeaderUseList", kProjectFilesAssembly) {}
KV_REFLECT(SourceUseList, kProjectFilesNamespace, "SourceUseList", kProjectFilesAssembly) {}
KV_REFLECT(NumberedFileUseList, kProjectFilesNamespace, "NumberedFileUseList", kProjectFilesAssembly) {}

} // namespace KolviProjectFiles
