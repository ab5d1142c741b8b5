/*
 * Reads a JSON file of project changes and hands out its parts by key. The constructor does all
 * the file access: it loads the text, decodes it into a table and throws when no entries come out,
 * so a finished object has a table with entries. The getters then look up their keys in that
 * table. Only one list is turned into ModificationItem objects, on first request, and kept; the
 * others are returned as decoded.
 */
#include "Tools/ProjectFiles/ModificationFile.h"

#include <string>

#include "Game/Platform/Bridge/JsonCodec.h"
#include "Game/Platform/Images/FileUtil.h"
#include "Host/ScriptRuntime/Core/Exception.h"
#include "ScriptAPI/Core/Logging.h"
#include "Tools/ProjectFiles/PlistTexts.h"
#include "Tools/ProjectFiles/ToolSupport.h"
#include "Tools/ProjectFiles/ProjectTexts.h"

namespace KolviProjectFiles {

namespace {

constexpr std::string_view kMissingFileWarning = "There is no modification file at ";
constexpr std::string_view kNotAnObjectFailure = "The modification file ";
constexpr std::string_view kNotAnObjectFailureEnd = " holds no JSON object with entries";
constexpr std::string_view kSystemItemNotice = "System module item ";

std::string WithoutExtension(const std::string& name)
{
    // Cuts at the last dot, so "a.b.c" gives "a.b"; a name whose only dot comes first stays whole.
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

} // namespace

ModificationItem::ModificationItem(sr::String* text)
{
    if (!text)
        sr::ThrowNullReference();
    const std::u16string_view view = text->View();
    const size_t colon = view.find(kModItemSeparator);
    if (colon == std::u16string_view::npos)
    {
        // Without a separator the whole text is the name, and m_Flag is not assigned here.
        m_Name = sr::Ref<sr::String>(text);
        return;
    }
    m_Name = sr::String::New(view.substr(0, colon));
    const std::u16string_view rest = view.substr(colon + 1);
    // Only the part up to the next separator is compared, so further parts do not matter. Without
    // a second separator find gives npos and the whole rest is compared.
    m_Flag = rest.substr(0, rest.find(kModItemSeparator)) == kModFlagWord;
}

ModificationFile::ModificationFile(sr::String* path) : m_Table(sr::New<sr::Hashtable>())
{
    const std::string file = Utf8(path);
    // A missing file only causes a warning; construction goes on to the read below.
    if (!GamePlatform::FileUtil::FileExists(file))
        KolviEngine::Debug::LogWarning(Text(std::string(kMissingFileWarning) + file).Get());
    m_Name = Text(WithoutExtension(FileNameOfPath(file)));
    m_Folder = Text(FolderOfPath(file));
    const sr::Ref<sr::String> text = ReadTextFile(file);
    KolviEngine::Debug::Log(text.Get());
    if (const sr::Ref<sr::Object> decoded = GamePlatform::JsonCodec::Decode(text.Get()))
    {
        m_Table = sr::Cast<sr::Hashtable>(decoded);
        // An empty object counts as a failure too: {} reaches the exception below just as a null
        // result does.
        if (m_Table->get_Count() > 0)
            return;
    }
    KolviEngine::Debug::Log(text.Get());
    sr::Throw<sr::NullReferenceException>(std::string(kNotAnObjectFailure) + FileNameOfPath(file) +
                                          std::string(kNotAnObjectFailureEnd));
}

sr::Ref<sr::String> ModificationFile::GetGroupName()
{
    const sr::Ref<sr::String> key = sr::String::New(kModGroupKey);
    if (!m_Table->ContainsKey(key))
        return sr::String::Empty();
    return sr::Cast<sr::String>(m_Table->get_Item(key));
}

sr::Ref<sr::ArrayList> ModificationFile::ListAt(std::u16string_view key)
{
    const sr::Ref<sr::String> k = sr::String::New(key);
    // Null stands for a missing key, which callers have to tell apart from a list without items.
    if (!m_Table->ContainsKey(k))
        return nullptr;
    return sr::Cast<sr::ArrayList>(m_Table->get_Item(k));
}

sr::Vector<sr::Ref<ModificationItem>>* ModificationFile::GetSystemItemsA()
{
    // The flag, not the size of the vector, records that the items were made, so an empty list is
    // also handled just once.
    if (m_SystemItemsAMade)
        return &m_SystemItemsA;
    const sr::Ref<sr::ArrayList> items = ListAt(kModSystemItemsAKey);
    // Unlike the other list getters, this one needs its key and raises an exception without it.
    if (!items)
        sr::ThrowNullReference();
    m_SystemItemsA.reserve(size_t(items->get_Count()));
    for (sr::Ref<sr::Object>& item : *items)
    {
        const sr::Ref<sr::String> text = sr::Cast<sr::String>(item);
        KolviEngine::Debug::Log(Text(std::string(kSystemItemNotice) + Utf8(text.Get())).Get());
        m_SystemItemsA.push_back(sr::New<ModificationItem>(text.Get()));
    }
    m_SystemItemsAMade = true;
    // The pointer leads into this object, so callers share the kept vector and must not use it
    // once the object is gone.
    return &m_SystemItemsA;
}

sr::Ref<sr::ArrayList> ModificationFile::GetSystemItemsB()
{
    // This getter and those below look their list up anew on each call and return null when its
    // key is missing.
    return ListAt(kModSystemItemsBKey);
}
sr::Ref<sr::ArrayList> ModificationFile::GetFirstListValues()
{
    return ListAt(kModFirstListKey);
}
sr::Ref<sr::ArrayList> ModificationFile::GetFiles()
{
    return ListAt(kModFilesKey);
}
sr::Ref<sr::ArrayList> ModificationFile::GetFolders()
{
    return ListAt(kModFoldersKey);
}
sr::Ref<sr::ArrayList> ModificationFile::GetExclusions()
{
    return ListAt(kModExclusionsKey);
}
sr::Ref<sr::ArrayList> ModificationFile::GetFixedAValues()
{
    return ListAt(kModFixedAKey);
}
sr::Ref<sr::ArrayList> ModificationFile::GetFixedBValues()
{
    return ListAt(kModFixedBKey);
}
sr::Ref<sr::ArrayList> ModificationFile::GetCopyItems()
{
    return ListAt(kModCopyItemsKey);
}
sr::Ref<sr::ArrayList> ModificationFile::GetSpareList()
{
    return ListAt(kModSpareKey);
}

KV_REFLECT(ModificationItem, kProjectFilesNamespace, "ModificationItem", kProjectFilesAssembly)
{
    b.Trace(&ModificationItem::m_Name);
}

KV_REFLECT(ModificationFile, kProjectFilesNamespace, "ModificationFile", kProjectFilesAssembly)
{
    // m_SystemItemsAMade is left out, as a flag holds no reference.
    b.Trace(&ModificationFile::m_Table);
    b.Trace(&ModificationFile::m_SystemItemsA);
    b.Trace(&ModificationFile::m_Name);
    b.Trace(&ModificationFile::m_Folder);
}

} // namespace KolviProjectFiles
