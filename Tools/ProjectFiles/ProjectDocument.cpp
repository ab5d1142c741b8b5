#include "Tools/ProjectFiles/ProjectDocument.h"

#include <regex>
#include <string>
#include <vector>

#include "Game/Platform/Images/FileUtil.h"
#include "Host/ScriptRuntime/Core/Exception.h"
#include "ScriptAPI/Application.h"
#include "ScriptAPI/Core/Logging.h"
#include "Tools/ProjectFiles/ModificationFile.h"
#include "Tools/ProjectFiles/ObjectCommentTable.h"
#include "Tools/ProjectFiles/PlistTextCodec.h"
#include "Tools/ProjectFiles/PlistTexts.h"
#include "Tools/ProjectFiles/ToolSupport.h"
#include "Tools/ProjectFiles/ProjectTexts.h"

namespace KolviProjectFiles {

namespace {

using GamePlatform::FileUtil;

std::string Utf8Of(std::u16string_view text)
{
    return sr::Utf16ToUtf8(text);
}

// What each section holds, by section index.
struct SectionKind
{
    const sr::ClassInfo& (*cls)();
    sr::Ref<ProjectObject> (*make)(sr::String* id, PlistDict* dictionary);
};
template <class Kind>
sr::Ref<ProjectObject> Make(sr::String* id, PlistDict* dictionary)
{
    return sr::New<Kind>(id, dictionary);
}
template <class Kind>
constexpr SectionKind KindOfSection()
{
    return {&Kind::Class, &Make<Kind>};
}
constexpr SectionKind kSectionKinds[ProjectDocument::kSectionCount] = {
    KindOfSection<FileUse>(),         KindOfSection<FileGroup>(),          KindOfSection<FileReference>(),
    KindOfSection<BuildTarget>(),     KindOfSection<LinkUseList>(),        KindOfSection<ResourceUseList>(),
    KindOfSection<HeaderUseList>(),   KindOfSection<SourceUseList>(),      KindOfSection<NumberedFileUseList>(),
    KindOfSection<AlternateFileGroup>(), KindOfSection<BuildSettingsObject>(), KindOfSection<TargetLink>(),
};

// The sections in the order the rebuilt table lists them; the project root goes where -1 stands.
constexpr int kRebuildOrder[] = {
    ProjectDocument::kFileUses,      ProjectDocument::kFileUseLists4, ProjectDocument::kFileReferences,
    ProjectDocument::kFileUseLists0, ProjectDocument::kFileGroups,    ProjectDocument::kBuildTargets,
    -1,                              ProjectDocument::kFileUseLists1, ProjectDocument::kFileUseLists2,
    ProjectDocument::kFileUseLists3, ProjectDocument::kAlternateFileGroups,
    ProjectDocument::kBuildSettingsObjects, ProjectDocument::kOtherObjects,
};

bool IsSectionKind(std::u16string_view kind)
{
    for (const SectionKind& section : kSectionKinds)
        if (kind == sr::String::FromUtf8(section.cls().name)->View())
            return true;
    return kind == u"ProjectRootObject";
}

// The list kinds' index by list category text.
int32_t ListIndexOfCategory(std::u16string_view category)
{
    constexpr std::u16string_view kListTexts[] = {kCategoryLink, kCategoryResource, kListHeaders, kCategorySource,
                                                  kListCopy};
    for (int32_t i = 0; i < 5; ++i)
        if (kListTexts[i] == category)
            return i;
    return -1;
}

// The three tree texts the adding operations take, as their positions among the tree names.
int32_t TreeIndexOf(std::u16string_view tree)
{
    for (std::u16string_view named : {kTreeOutside, kTreeRootFolder, kTreeInGroup})
        if (named == tree)
            for (size_t i = 0; i < kTreeNames.size(); ++i)
                if (kTreeNames[i] == named)
                    return int32_t(i);
    sr::Throw<sr::ArgumentException>("Requested value '" + Utf8Of(tree) + "' was not found.");
}

// Files whose path the pattern finds are left out of a folder.
std::regex ExclusionPattern(PlistArray* exclusions)
{
    std::string pattern = Utf8Of(kExclusionPatternStart);
    bool first = true;
    for (sr::Ref<sr::Object>& item : *exclusions)
    {
        if (!first)
            pattern += Utf8Of(kExclusionJoiner);
        pattern += Utf8(sr::Cast<sr::String>(item).Get());
        first = false;
    }
    pattern += Utf8Of(kExclusionPatternEnd);
    try
    {
        return std::regex(pattern);
    }
    catch (const std::regex_error& error)
    {
        sr::Throw<sr::ArgumentException>("The exclusion pattern \"" + pattern + "\" is not valid: " + error.what());
    }
}

std::string DataPath()
{
    return Utf8(KolviEngine::Application::get_dataPath().Get());
}

sr::Ref<PlistArray> TextsOf(sr::ArrayList* list)
{
    if (!list)
        sr::ThrowNullReference();
    sr::Ref<PlistArray> texts = sr::New<PlistArray>();
    for (sr::Ref<sr::Object>& item : *list)
        texts->Add(sr::Cast<sr::String>(item));
    return texts;
}

} // namespace

void ProjectSection::Add(ProjectObject* object)
{
    if (!object)
        sr::ThrowNullReference();
    if (!m_Ids.insert(std::u16string(object->GetId()->View())).second)
        sr::Throw<sr::ArgumentException>("An item with the same key has already been added.");
    m_Objects.push_back(sr::Ref<ProjectObject>(object));
}

ProjectDocument::ProjectDocument(sr::String* path) : m_Sections(kSectionCount)
{
    Open(path);
}

void ProjectDocument::Open(sr::String* path)
{
    const std::string folder = Utf8(path);
    if (!FileUtil::FolderExists(folder))
    {
        Warn("There is no project folder at " + folder);
        return;
    }
    std::string bundle;
    if (folder.ends_with(Utf8Of(kBundleSuffix)))
    {
        Notice("Opening the project bundle " + folder);
        m_RootFolder = Text(FolderOfPath(folder));
        bundle = folder;
    }
    else
    {
        Notice("Looking for a project bundle in " + folder);
        const std::vector<std::string> bundles = FileUtil::FindFolders(folder, Utf8Of(kBundleSuffix));
        if (bundles.empty())
        {
            Warn("No project bundle is in " + folder);
            return;
        }
        std::string root = folder;
        if (!IsRootedPath(folder))
        {
            std::string data = DataPath();
            const std::string part = Utf8Of(kDataPathPart);
            for (size_t at = data.find(part); at != std::string::npos; at = data.find(part, at))
                data.erase(at, part.size());
            root = data + folder;
        }
        m_RootFolder = Text(root);
        bundle = bundles.front();
    }
    m_BundlePath = Text(bundle);
    m_ProjectFile = Text(CombinePaths(bundle, Utf8Of(kProjectFileName)));
    const sr::Ref<PlistDict> root = PlistTextCodec().Decode(ReadTextFile(Utf8(m_ProjectFile.Get())).Get());
    if (!root)
        sr::Throw<sr::InvalidOperationException>("The project at " + folder + " does not read as a project file");
    m_Root = root;
    if (!root->ContainsKey(KeyText(kObjectsKey).Get()))
    {
        Notice("The project file holds no objects; its root has " + std::to_string(root->Count()) + " entries");
        return;
    }
    m_Objects = sr::Cast<PlistDict>(root->Get(KeyText(kObjectsKey).Get()));
    m_Modified = false;
    m_RootObjectId = sr::Cast<sr::String>(root->Get(KeyText(kRootObjectKey).Get()));
    if (!m_RootObjectId || m_RootObjectId->View().empty())
    {
        Warn("The project file names no root object");
        return;
    }
    m_ProjectRoot = sr::New<ProjectRootObject>(
        m_RootObjectId.Get(), sr::Cast<PlistDict>(m_Objects->Get(m_RootObjectId.Get())).Get());
    const sr::Ref<sr::String> topId = m_ProjectRoot->GetTopGroupId();
    m_TopGroup = sr::New<FileGroup>(topId.Get(), sr::Cast<PlistDict>(m_Objects->Get(topId.Get())).Get());
}

ProjectSection* ProjectDocument::GetSection(Section section)
{
    if (section < 0 || section >= kSectionCount)
        sr::Throw<sr::ArgumentOutOfRangeException>("There is no such section.");
    sr::Ref<ProjectSection>& built = m_Sections[size_t(section)];
    if (built)
        return built.Get();
    if (!m_Objects)
        sr::ThrowNullReference();
    const SectionKind& kind = kSectionKinds[section];
    const sr::Ref<sr::String> kindName = sr::String::FromUtf8(kind.cls().name);
    const sr::Ref<ProjectSection> made = sr::New<ProjectSection>();
    const sr::Ref<sr::String> kindKey = KeyText(kKindKey);
    m_Objects->ForEach([&](sr::Ref<sr::String>& id, sr::Ref<sr::Object>& value) {
        ProjectObject* wrapped = sr::As<ProjectObject>(value.Get());
        PlistDict* dictionary = wrapped ? wrapped->GetProperties() : sr::Cast<PlistDict>(value).Get();
        if (!dictionary)
            sr::ThrowNullReference();
        if (sr::Cast<sr::String>(dictionary->Get(kindKey.Get()))->View() != kindName->View())
            return;
        // The top group is one object, so a child added through it is in the section too.
        if (section == kFileGroups && m_TopGroup && m_TopGroup->GetId()->View() == id->View())
            made->Add(m_TopGroup.Get());
        else
            made->Add(kind.make(id.Get(), dictionary).Get());
    });
    built = made;
    return built.Get();
}

sr::Ref<sr::Object> ProjectDocument::FindObject(sr::String* id)
{
    if (!m_Objects)
        sr::ThrowNullReference();
    return m_Objects->Get(id);
}

void ProjectDocument::RebuildObjectTable()
{
    for (int32_t section = 0; section < kSectionCount; ++section)
        GetSection(Section(section));
    if (!m_ProjectRoot)
        sr::ThrowNullReference();
    const sr::Ref<PlistDict> table = sr::New<PlistDict>();
    for (const int section : kRebuildOrder)
    {
        if (section < 0)
        {
            table->Add(m_ProjectRoot->GetId(), sr::Ref<PlistDict>(m_ProjectRoot->GetProperties()));
            continue;
        }
        for (sr::Ref<ProjectObject>& object : *m_Sections[size_t(section)])
            table->Add(object->GetId(), object);
    }
    // Objects of kinds no section holds are kept as they were read, not lost on saving.
    m_Objects->ForEach([&](sr::Ref<sr::String>& id, sr::Ref<sr::Object>& value) {
        if (!table->ContainsKey(id.Get()) && !IsSectionKind(ObjectCommentTable::KindOf(value.Get())))
            table->Add(id, value);
    });
    m_Objects = table;
}

void ProjectDocument::Save()
{
    const sr::Ref<PlistDict> root = sr::New<PlistDict>();
    root->Add(KeyText(kFirstHeaderKey), sr::BoxValue(kFirstHeaderValue));
    root->Add(KeyText(kSecondHeaderKey), sr::New<PlistDict>());
    root->Add(KeyText(kThirdHeaderKey), sr::BoxValue(kThirdHeaderValue));
    RebuildObjectTable();
    root->Add(KeyText(kObjectsKey), m_Objects);
    root->Add(KeyText(kRootObjectKey), m_RootObjectId);
    const sr::Ref<sr::String> path = Text(CombinePaths(Utf8(m_BundlePath.Get()), Utf8Of(kProjectFileName)));
    if (!WriteDocument(root.Get(), path.Get()))
        sr::Throw<sr::IOException>("The project file " + Utf8(path.Get()) + " was not written; the old one is kept");
}

void ProjectDocument::Backup()
{
    const std::string bundle = Utf8(m_BundlePath.Get());
    const std::string backup = CombinePaths(bundle, Utf8Of(kBackupFileName));
    FileUtil::DeleteIfExists(backup);
    WriteTextFile(backup, Utf8(ReadTextFile(CombinePaths(bundle, Utf8Of(kProjectFileName))).Get()));
}

void ProjectDocument::DeleteIfExists(sr::String* path)
{
    FileUtil::DeleteIfExists(Utf8(path));
}

bool ProjectDocument::WriteDocument(PlistDict* root, sr::String* path)
{
    const sr::Ref<sr::String> text = PlistTextCodec().Encode(root, true);
    if (!text)
        return false;
    // The new text goes beside the old file, then takes its place in one step.
    const std::string target = Utf8(path);
    const std::string written = target + ".saving";
    const std::string utf8 = text->ToUtf8();
    if (!FileUtil::WriteAllBytes(written, reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size()))
        return false;
    if (!FileUtil::ReplaceFile(written, target))
    {
        FileUtil::DeleteIfExists(written);
        return false;
    }
    return true;
}

bool ProjectDocument::AddToAll(void (BuildSettingsObject::*add)(PlistArray*), PlistArray* values)
{
    for (sr::Ref<ProjectObject>& object : *BuildSettingsObjects())
        (sr::Cast<BuildSettingsObject>(object).Get()->*add)(values);
    m_Modified = true;
    return true;
}

bool ProjectDocument::AddFixedAToAll(PlistArray* values)
{
    return AddToAll(&BuildSettingsObject::AddFixedA, values);
}

bool ProjectDocument::AddFixedBToAll(PlistArray* values)
{
    return AddToAll(&BuildSettingsObject::AddFixedB, values);
}

bool ProjectDocument::AddFirstListValuesToAll(PlistArray* values)
{
    Notice("Include folders for every configuration: " + values->Describe()->ToUtf8());
    return AddToAll(&BuildSettingsObject::AddFirstListValues, values);
}

bool ProjectDocument::AddSecondListValuesToAll(PlistArray* values)
{
    Notice("Library folders for every configuration: " + values->Describe()->ToUtf8());
    return AddToAll(&BuildSettingsObject::AddSecondListValues, values);
}

bool ProjectDocument::AddThirdListValuesToAll(PlistArray* values)
{
    return AddToAll(&BuildSettingsObject::AddThirdListValues, values);
}

bool ProjectDocument::AddFixedAToAll(sr::String* value)
{
    return AddFixedAToAll(sr::New<PlistArray>(sr::Ref<sr::String>(value)).Get());
}

bool ProjectDocument::AddFixedBToAll(sr::String* value)
{
    return AddFixedBToAll(sr::New<PlistArray>(sr::Ref<sr::String>(value)).Get());
}

bool ProjectDocument::AddFirstListValuesToAll(sr::String* value)
{
    return AddFirstListValuesToAll(sr::New<PlistArray>(sr::Ref<sr::String>(value)).Get());
}

bool ProjectDocument::AddSecondListValuesToAll(sr::String* value)
{
    return AddSecondListValuesToAll(sr::New<PlistArray>(sr::Ref<sr::String>(value)).Get());
}

bool ProjectDocument::AddThirdListValuesToAll(sr::String* value)
{
    return AddThirdListValuesToAll(sr::New<PlistArray>(sr::Ref<sr::String>(value)).Get());
}

bool ProjectDocument::AddSettingValueToConfigurations(sr::String* name, sr::String* value, sr::String* configuration)
{
    Notice("Setting " + Utf8(name) + " / " + Utf8(value) + " / " + Utf8(configuration));
    for (sr::Ref<ProjectObject>& object : *BuildSettingsObjects())
    {
        const sr::Ref<sr::String> objectName = sr::Cast<sr::String>(object->GetProperty(kNameKey));
        if (objectName->View() == configuration->View() || objectName->View() == kSharedConfigurationName)
        {
            sr::Cast<BuildSettingsObject>(object)->AddSettingValue(name, value);
            m_Modified = true;
        }
    }
    return true;
}

sr::Ref<PlistDict> ProjectDocument::AddFile(sr::String* path, FileGroupBase* parent, sr::String* tree,
                                            bool addToLists, bool marked)
{
    sr::Ref<PlistDict> added = sr::New<PlistDict>();
    if (!path)
    {
        Error("A file without a path cannot be added");
        return added;
    }
    const std::u16string_view treeText = tree ? tree->View() : std::u16string_view();
    const bool outside = treeText == kTreeOutside;
    std::string file = Utf8(path);
    std::string absolute;
    if (IsRootedPath(file))
    {
        Notice("Adding the file at " + file);
        absolute = file;
    }
    else if (!outside)
        absolute = CombinePaths(DataPath(), file);
    if (!outside && !FileUtil::FileExists(absolute) && !FileUtil::FolderExists(absolute))
    {
        Notice("Nothing to add at " + file);
        return added;
    }
    if (treeText == kTreeRootFolder)
    {
        Notice("Adding " + file + " relative to the root folder");
        file = RelativePath(Utf8(m_RootFolder.Get()) + Utf8Of(kRootFolderSeparator), absolute);
    }
    else if (treeText == kTreeInGroup)
    {
        Notice("Adding " + file + " by its name in its group");
        file = FileNameOfPath(file);
    }
    if (!parent)
        parent = m_TopGroup.Get();
    if (!parent)
        sr::ThrowNullReference();
    if (FindFileReferenceByName(Text(FileNameOfPath(file)).Get()))
    {
        Notice("A file of that name is in the project already: " + file);
        return nullptr;
    }
    const int32_t treeIndex = TreeIndexOf(treeText);
    const sr::Ref<FileReference> reference = sr::New<FileReference>(Text(file).Get(), treeIndex);
    parent->AddChild(reference.Get());
    FileReferences()->Add(reference.Get());
    added->Add(reference->GetId(), reference);
    const sr::String* category = reference->GetListCategory();
    if (!category || category->View().empty() || !addToLists)
        return added;
    const int32_t listIndex = ListIndexOfCategory(category->View());
    if (listIndex < 0)
    {
        Warn("No file-use list takes files of the category " + category->ToUtf8());
        return nullptr;
    }
    for (sr::Ref<ProjectObject>& list : *FileUseLists(listIndex))
    {
        if (listIndex > 0)
            Notice("Adding a use of " + file + " to a list");
        AddFileUseToList(reference.Get(), listIndex, sr::Cast<FileUseList>(list).Get(), marked);
    }
    if (listIndex == 0 && !absolute.empty() && treeText == kTreeRootFolder)
    {
        const sr::Ref<sr::String> folder = Text(CombinePaths(Utf8Of(kSearchFolderPrefix), FolderOfPath(file)));
        if (FileUtil::FileExists(absolute))
            AddSecondListValuesToAll(folder.Get());
        else
            AddThirdListValuesToAll(folder.Get());
    }
    return added;
}

bool ProjectDocument::AddFileUseToList(FileReference* reference, int32_t, FileUseList* list, bool marked)
{
    if (!list)
        sr::ThrowNullReference();
    const sr::Ref<FileUse> use = sr::New<FileUse>(reference, marked);
    FileUses()->Add(use.Get());
    list->AddFileUse(use.Get());
    return true;
}

bool ProjectDocument::AddFolder(sr::String* folder, FileGroupBase* parent, PlistArray* exclusions, bool recursive,
                                bool addToLists)
{
    return AddFolderAt(folder, parent, exclusions, recursive, addToLists, 0);
}

bool ProjectDocument::AddFolderAt(sr::String* folder, FileGroupBase* parent, PlistArray* exclusions, bool recursive,
                                  bool addToLists, int depth)
{
    const std::string path = TrimmedPath(Utf8(folder));
    Notice("Adding the folder " + path);
    if (!FileUtil::FolderExists(path))
    {
        Notice("There is no folder at " + path);
        return false;
    }
    if (path.ends_with(Utf8Of(kAlternateFolderSuffix)))
    {
        Notice("The folder holds alternates: " + path);
        return AddAlternateFolder(folder, parent, exclusions, addToLists);
    }
    sr::Ref<PlistArray> excluded(exclusions);
    if (!excluded)
    {
        Notice("No exclusions given");
        excluded = sr::New<PlistArray>();
    }
    if (!parent)
    {
        Notice("The folder goes into the top group");
        parent = m_TopGroup.Get();
    }
    const sr::Ref<FileGroup> group = GetOrCreateGroup(Text(FileNameOfPath(path)).Get(), nullptr, parent);
    Notice("The folder's group is " + FileNameOfPath(path));
    for (const std::string& sub : FileUtil::ListFolders(path))
    {
        Notice("Sub-folder " + sub);
        if (sub.ends_with(Utf8Of(kItemFolderSuffix)))
        {
            Warn("The sub-folder is added as one item: " + sub);
            AddFile(Text(sub).Get(), group.Get(), KeyText(kTreeRootFolder).Get(), addToLists, false);
        }
        else if (recursive)
        {
            if (depth + 1 >= kMaxFolderDepth)
            {
                Warn("Folders nest too deeply; left out: " + sub);
                continue;
            }
            Notice("Adding the sub-folder " + sub);
            AddFolderAt(Text(sub).Get(), group.Get(), excluded.Get(), true, addToLists, depth + 1);
        }
    }
    const std::regex pattern = ExclusionPattern(excluded.Get());
    for (const std::string& file : FileUtil::ListFiles(path))
    {
        if (std::regex_search(file, pattern))
            continue;
        Notice("Adding " + file);
        AddFile(Text(file).Get(), group.Get(), KeyText(kTreeRootFolder).Get(), addToLists, false);
    }
    m_Modified = true;
    return true;
}

bool ProjectDocument::AddAlternateFolder(sr::String* folder, FileGroupBase* parent, PlistArray* exclusions,
                                         bool addToLists)
{
    sr::Ref<PlistArray> excluded(exclusions);
    if (!excluded)
        excluded = sr::New<PlistArray>();
    if (!parent)
        parent = m_TopGroup.Get();
    const std::string path = TrimmedPath(Utf8(folder));
    // Relative to the folder that holds the bundle.
    const std::string relative = RelativePath(FolderOfPath(Utf8(m_BundlePath.Get())), path);
    const std::string name = FileNameOfPath(path);
    const sr::Ref<FileGroup> group = GetOrCreateGroup(Text(name).Get(), Text(relative).Get(), parent);
    if (!m_ProjectRoot)
        sr::ThrowNullReference();
    m_ProjectRoot->AddToIdList(Text(name.substr(0, name.size() - std::min(name.size(), Utf8Of(kAlternateFolderSuffix).size()))));
    const std::regex pattern = ExclusionPattern(excluded.Get());
    for (const std::string& file : FileUtil::ListFiles(path))
    {
        if (std::regex_search(file, pattern))
            continue;
        const sr::Ref<AlternateFileGroup> alternate =
            sr::New<AlternateFileGroup>(Text(FileNameOfPath(file)).Get(), nullptr, KeyText(kTreeInGroup).Get());
        AlternateFileGroups()->Add(alternate.Get());
        group->AddChild(alternate.Get());
        AddFile(Text(file).Get(), alternate.Get(), KeyText(kTreeInGroup).Get(), addToLists, false);
    }
    m_Modified = true;
    return true;
}

sr::Ref<FileGroup> ProjectDocument::GetOrCreateGroup(sr::String* name, sr::String* path, FileGroupBase* parent)
{
    if (!name || name->View().empty())
        return nullptr;
    if (!parent)
        parent = m_TopGroup.Get();
    if (!parent)
        sr::ThrowNullReference();
    for (sr::Ref<ProjectObject>& object : *FileGroups())
    {
        FileGroup* group = sr::Cast<FileGroup>(object).Get();
        sr::Ref<sr::String> key = group->GetName();
        if (!key || key->View().empty())
            key = group->GetPath();
        if (key && key->View() == name->View() && parent->ContainsChild(group->GetId().Get()))
            return sr::Ref<FileGroup>(group);
    }
    const sr::Ref<FileGroup> group = sr::New<FileGroup>(name, path, KeyText(kTreeRootFolder).Get());
    FileGroups()->Add(group.Get());
    parent->AddChild(group.Get());
    m_Modified = true;
    return group;
}

sr::Ref<FileReference> ProjectDocument::FindFileReferenceByName(sr::String* name)
{
    if (!name || name->View().empty())
        return nullptr;
    for (sr::Ref<ProjectObject>& object : *FileReferences())
    {
        FileReference* reference = sr::Cast<FileReference>(object).Get();
        const sr::Ref<sr::String> own = reference->GetName();
        if (own && !own->View().empty() && own->View() == name->View())
            return sr::Ref<FileReference>(reference);
    }
    return nullptr;
}

sr::Ref<BuildTarget> ProjectDocument::FindTargetByName(sr::String* name)
{
    for (sr::Ref<ProjectObject>& target : *BuildTargets())
        if (sr::Cast<sr::String>(target->GetProperty(kNameKey))->View() == (name ? name->View() : u""))
            return sr::Cast<BuildTarget>(target);
    return nullptr;
}

int32_t ProjectDocument::FirstListNumber()
{
    ProjectSection* lists = FileUseLists(4);
    return lists->Count() == 0 ? 0 : sr::Unbox<int32_t>(lists->At(0)->GetProperty(kListNumberKey).Get());
}

sr::Ref<NumberedFileUseList> ProjectDocument::GetOrCreateCopyList()
{
    const sr::Ref<BuildTarget> target = FindTargetByName(KeyText(kMainTargetName).Get());
    if (!target)
    {
        Notice("The project has no target named " + Utf8Of(kMainTargetName));
        return nullptr;
    }
    for (sr::Ref<ProjectObject>& list : *FileUseLists(4))
        if (const sr::Ref<sr::String> name = list->FindText(kNameKey); name && name->View() == kNumberedListName)
            return sr::Cast<NumberedFileUseList>(list);
    const sr::Ref<NumberedFileUseList> list = sr::New<NumberedFileUseList>(FirstListNumber());
    sr::Cast<PlistArray>(target->GetProperty(kTargetListsKey))->Add(list->GetId());
    FileUseLists(4)->Add(list.Get());
    return list;
}

void ProjectDocument::AddToCopyList(sr::String* path)
{
    Notice("Copying into the product: " + Utf8(path));
    const sr::Ref<FileReference> reference = FindFileReferenceByName(Text(FileNameOfPath(Utf8(path))).Get());
    if (!reference)
    {
        Notice("The project holds no file of that name: " + Utf8(path));
        return;
    }
    const sr::Ref<NumberedFileUseList> list = GetOrCreateCopyList();
    if (!list)
    {
        Notice("There is no copy list to add to");
        return;
    }
    const sr::Ref<FileUse> use = sr::New<FileUse>(reference.Get(), false);
    use->AddBothMarks();
    FileUses()->Add(use.Get());
    list->AddFileUse(use.Get());
}

void ProjectDocument::ApplyModificationFile(sr::String* path)
{
    const sr::Ref<ModificationFile> modification = sr::New<ModificationFile>(path);
    for (sr::Ref<ModificationItem>& item : *modification->GetSystemItemsA())
        Notice("System module " + Utf8(item->Name()));
    ApplyModification(modification.Get());
}

void ProjectDocument::ApplyModification(ModificationFile* modification)
{
    if (!modification)
        sr::ThrowNullReference();
    const sr::Ref<FileGroup> group = GetOrCreateGroup(modification->GetGroupName().Get(), nullptr, nullptr);
    const std::string data = DataPath();
    const size_t marker = data.find(Utf8Of(kProjectFolderMarker));
    if (marker == std::string::npos)
        sr::Throw<sr::ArgumentException>("The data path " + data + " is not inside a project folder");
    const std::string projectFolder = data.substr(0, marker);
    const std::string modFolder = Utf8(modification->GetFolder());
    const sr::Ref<sr::String> outside = KeyText(kTreeOutside);
    const sr::Ref<sr::String> rootFolderTree = KeyText(kTreeRootFolder);

    sr::Vector<sr::Ref<ModificationItem>>& modules = *modification->GetSystemItemsA();
    Notice(std::to_string(modules.size()) + " system modules");
    for (sr::Ref<ModificationItem>& item : modules)
    {
        const sr::Ref<sr::String> path = Text(CombinePaths(Utf8Of(kSystemFolderA), Utf8(item->Name())));
        Notice("System module at " + Utf8(path.Get()));
        AddFile(path.Get(), group.Get(), outside.Get(), true, item->Flag());
    }
    Notice("System libraries");
    const sr::Ref<FileGroup> systemGroup = GetOrCreateGroup(KeyText(kSystemGroupName).Get(), nullptr, nullptr);
    const sr::Ref<PlistArray> libraries = TextsOf(modification->GetSystemItemsB().Get());
    for (sr::Ref<sr::Object>& item : *libraries)
    {
        const std::u16string_view text = sr::Cast<sr::String>(item)->View();
        const size_t colon = text.find(kModItemSeparator);
        const sr::Ref<sr::String> path =
            Text(CombinePaths(Utf8Of(kSystemFolderB), Utf8Of(text.substr(0, colon))));
        AddFile(path.Get(), systemGroup.Get(), outside.Get(), true, colon != std::u16string_view::npos);
    }
    Notice("Files");
    const sr::Ref<PlistArray> files = TextsOf(modification->GetFiles().Get());
    for (sr::Ref<sr::Object>& item : *files)
        AddFile(Text(CombinePaths(projectFolder, Utf8(sr::Cast<sr::String>(item).Get()))).Get(), group.Get(),
                rootFolderTree.Get(), true, false);
    if (const sr::Ref<sr::ArrayList> copies = modification->GetCopyItems())
    {
        Notice(std::to_string(copies->get_Count()) + " items to embed");
        for (std::u16string_view configuration : kCopyConfigurations)
            AddSettingValueToConfigurations(KeyText(kCopySettingName).Get(), KeyText(kCopySettingValue).Get(),
                                            KeyText(configuration).Get());
        const sr::Ref<PlistArray> copyTexts = TextsOf(copies.Get());
        for (sr::Ref<sr::Object>& item : *copyTexts)
            AddToCopyList(Text(CombinePaths(modFolder, Utf8(sr::Cast<sr::String>(item).Get()))).Get());
    }
    Notice("Folders");
    const sr::Ref<sr::ArrayList> folders = modification->GetFolders();
    if (!folders)
        sr::ThrowNullReference();
    for (sr::Ref<sr::Object>& item : *folders)
    {
        const sr::Ref<sr::String> path = Text(CombinePaths(projectFolder, Utf8(sr::Cast<sr::String>(item).Get())));
        Notice("Folder " + Utf8(path.Get()));
        AddFolder(path.Get(), group.Get(), TextsOf(modification->GetExclusions().Get()).Get(), true, true);
    }
    Notice("Include folders");
    const sr::Ref<PlistArray> includes = TextsOf(modification->GetFirstListValues().Get());
    for (sr::Ref<sr::Object>& item : *includes)
    {
        const sr::Ref<sr::String> value = sr::Cast<sr::String>(item);
        if (value->View().find(kModPathMarker) != std::u16string_view::npos)
        {
            Notice("Kept as written: " + Utf8(value.Get()));
            AddFirstListValuesToAll(value.Get());
        }
        else
            AddFirstListValuesToAll(Text(CombinePaths(modFolder, Utf8(value.Get()))).Get());
    }
    Notice("Compiler flags");
    const sr::Ref<PlistArray> compilerFlags = TextsOf(modification->GetFixedAValues().Get());
    for (sr::Ref<sr::Object>& item : *compilerFlags)
        AddFixedAToAll(sr::Cast<sr::String>(item).Get());
    Notice("Linker flags");
    const sr::Ref<PlistArray> linkerFlags = TextsOf(modification->GetFixedBValues().Get());
    for (sr::Ref<sr::Object>& item : *linkerFlags)
        AddFixedBToAll(sr::Cast<sr::String>(item).Get());
    RebuildObjectTable();
}

KV_REFLECT(ProjectSection, kProjectFilesNamespace, "ProjectSection", kProjectFilesAssembly)
{
    b.Trace(&ProjectSection::m_Objects);
}

KV_REFLECT(ProjectDocument, kProjectFilesNamespace, "ProjectDocument", kProjectFilesAssembly)
{
    b.Trace(&ProjectDocument::m_Root);
    b.Trace(&ProjectDocument::m_Objects);
    b.Trace(&ProjectDocument::m_TopGroup);
    b.Trace(&ProjectDocument::m_RootObjectId);
    b.Trace(&ProjectDocument::m_ProjectFile);
    b.Trace(&ProjectDocument::m_Sections);
    b.Trace(&ProjectDocument::m_ProjectRoot);
    b.Trace(&ProjectDocument::m_RootFolder);
    b.Trace(&ProjectDocument::m_BundlePath);
}

} // namespace KolviProjectFiles
