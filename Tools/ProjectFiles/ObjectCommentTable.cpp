#include "Tools/ProjectFiles/ObjectCommentTable.h"

#include <algorithm>
#include <array>
#include <string>

#include "Host/ScriptRuntime/Core/Exception.h"
#include "ScriptAPI/Core/Logging.h"
#include "Tools/ProjectFiles/FileObjects.h"
#include "Tools/ProjectFiles/ProjectTexts.h"
#include "Tools/ProjectFiles/ToolSupport.h"

namespace KolviProjectFiles {

namespace {

constexpr std::string_view kUnknownIdWarning = " holds no object ";
constexpr std::string_view kUnnamedKindWarning = "An object of a kind that is commented by its name has none: ";
constexpr std::string_view kOtherObjectNotice = "An object of a kind without a comment rule, named ";
constexpr std::string_view kUseChainWarning = "A file use names a file use again and again: ";
constexpr std::string_view kNotAnObjectWarning = "The entry is not a project object: ";
constexpr std::string_view kNotATableFailure = "The project's object table is not a dictionary";
constexpr std::string_view kRootIdFailure = "The project's root object identifier is not a text";
constexpr std::string_view kNotAListFailure = "A list of the object table is not a list";
constexpr std::string_view kListItemFailure = "A list of the object table holds an item that is not an identifier: ";

// The project's object table; a missing or other value is a damaged project, refused before anything is
// written: a missing one would be written as an empty text and read back as one.
sr::Ref<PlistDict> ObjectTableOf(PlistDict* root)
{
    sr::Ref<PlistDict> objects = sr::As<PlistDict>(root->Get(KeyText(kObjectsKey).Get()).Get());
    if (!objects)
        sr::Throw<sr::InvalidCastException>(std::string(kNotATableFailure));
    return objects;
}

sr::Ref<sr::String> RootIdOf(PlistDict* root)
{
    const sr::Ref<sr::Object> id = root->Get(KeyText(kRootObjectKey).Get());
    if (!id)
        return sr::String::Empty(); // written as an empty text
    if (!sr::As<sr::String>(id.Get()))
        sr::Throw<sr::InvalidCastException>(std::string(kRootIdFailure));
    return sr::Ref<sr::String>(sr::As<sr::String>(id.Get()));
}

struct FixedComment
{
    std::u16string_view kind;
    std::u16string_view comment;
};
constexpr std::array<FixedComment, 5> kFixedComments = {{
    {u"LinkUseList", kLinkListComment},
    {u"ResourceUseList", kResourceListComment},
    {u"HeaderUseList", kHeaderListComment},
    {u"SourceUseList", kSourceListComment},
    {u"NumberedFileUseList", kNumberedListComment},
}};

bool IsFileUseListKind(std::u16string_view kind)
{
    return kind == u"FileUseList" ||
           std::any_of(kFixedComments.begin(), kFixedComments.end(), [&](const FixedComment& c) { return c.kind == kind; });
}

bool IsGroupKind(std::u16string_view kind)
{
    return kind == u"FileGroup" || kind == u"AlternateFileGroup";
}

// The properties of an object of the table: a wrapped kind's dictionary, or the dictionary itself.
PlistDict* PropertiesOf(sr::Object* object)
{
    if (ProjectObject* wrapped = sr::As<ProjectObject>(object))
        return wrapped->GetProperties();
    return sr::As<PlistDict>(object);
}

// The text under the key, null when missing; InvalidCastException for another value. A missing
// value is written as an empty text, so it is one here too: the text written reads back the same.
sr::Ref<sr::String> TextUnder(PlistDict& properties, sr::String* key)
{
    if (!properties.ContainsKey(key))
        return nullptr;
    sr::Ref<sr::String> text = sr::Cast<sr::String>(properties.Get(key));
    return text ? text : sr::String::Empty();
}
sr::Ref<sr::String> TextUnder(PlistDict& properties, std::u16string_view key)
{
    return TextUnder(properties, KeyText(key).Get());
}

// The list under the key; a wrapped kind gets an empty one when it has none, as its getters do. A
// missing value would be written as an empty text, no list: the project is refused.
sr::Ref<PlistArray> ItemsOf(sr::Object* object, std::u16string_view key)
{
    PlistDict* properties = PropertiesOf(object);
    const sr::Ref<sr::String> k = KeyText(key);
    if (!properties->ContainsKey(k.Get()))
    {
        if (!sr::As<ProjectObject>(object))
            return nullptr;
        properties->Add(k, sr::New<PlistArray>());
    }
    sr::Ref<PlistArray> items(sr::As<PlistArray>(properties->Get(k.Get()).Get()));
    if (!items)
        sr::Throw<sr::InvalidCastException>(kNotAListFailure);
    return items;
}

} // namespace

std::u16string_view ObjectCommentTable::KindOf(sr::Object* object)
{
    if (ProjectObject* wrapped = sr::As<ProjectObject>(object))
    {
        // Class names are fixed: each is made a text once per thread.
        thread_local std::unordered_map<const sr::ClassInfo*, std::u16string> classNames;
        std::u16string& name = classNames[wrapped->GetClass()];
        if (name.empty())
            name = sr::Utf8ToUtf16(wrapped->GetClass()->name);
        return name;
    }
    // Asked of every dictionary written: the key is made once, for good.
    static sr::String* const kindKey = sr::InternLiteral(kKindKey);
    PlistDict* dictionary = sr::As<PlistDict>(object);
    if (!dictionary || !dictionary->ContainsKey(kindKey))
        return {};
    // The dictionary holds the text.
    const sr::String* kind = sr::Cast<sr::String>(dictionary->Get(kindKey)).Get();
    return kind ? kind->View() : std::u16string_view();
}

ObjectCommentTable::Comments& ObjectCommentTable::KnownFor(sr::String* id)
{
    if (const auto known = m_Known.find(id->View()); known != m_Known.end())
        return known->second;
    Comments comments;
    comments.id = sr::Ref<sr::String>(id);
    const std::u16string_view key = comments.id->View();
    return m_Known.emplace(key, std::move(comments)).first->second;
}

ObjectCommentTable::ObjectCommentTable(PlistDict* root)
    : m_Objects(ObjectTableOf(root)),
      m_RootObjectId(RootIdOf(root)),
      m_NameKey(KeyText(kNameKey)),
      m_PathKey(KeyText(kPathKey)),
      m_FileKey(KeyText(kFileKey))
{
    m_Objects->ForEach([&](sr::Ref<sr::String>& id, sr::Ref<sr::Object>& object) {
        const std::u16string_view kind = KindOf(object.Get());
        const std::u16string_view itemsKey =
            IsFileUseListKind(kind) ? kFileUsesKey : IsGroupKind(kind) ? kChildrenKey : std::u16string_view();
        if (itemsKey.empty())
            return;
        if (const sr::Ref<PlistArray> items = ItemsOf(object.Get(), itemsKey))
            for (sr::Ref<sr::Object>& item : *items)
            {
                const sr::String* itemId = sr::As<sr::String>(item.Get());
                if (!itemId)
                    sr::Throw<sr::InvalidCastException>(std::string(kListItemFailure) + id->ToUtf8());
                m_ParentOf[itemId->View()] = id->View();
            }
    });
}

sr::Ref<sr::String> ObjectCommentTable::GetComment(sr::String* id)
{
    // An identifier of the table is asked for each time it is written: its comment is found once.
    if (const auto known = m_Known.find(id->View()); known != m_Known.end() && known->second.commentKnown)
        return known->second.comment;
    sr::Ref<sr::String> comment = CommentOf(id, 0);
    if (m_Objects && m_Objects->ContainsKey(id))
    {
        Comments& known = KnownFor(id);
        known.comment = comment;
        known.commentKnown = true;
    }
    return comment;
}

sr::Ref<sr::String> ObjectCommentTable::CommentOf(sr::String* id, int useChain)
{
    if (!m_Objects)
        sr::ThrowNullReference();
    if (!m_Objects->ContainsKey(id))
    {
        Warn(m_Objects->Describe()->ToUtf8() + std::string(kUnknownIdWarning) + id->ToUtf8());
        return sr::String::Empty();
    }
    const sr::Ref<sr::Object> object = m_Objects->Get(id);
    const std::u16string_view kind = KindOf(object.Get());
    PlistDict* properties = PropertiesOf(object.Get());
    if (kind.empty() || !properties)
    {
        Warn(std::string(kNotAnObjectWarning) + id->ToUtf8());
        return nullptr;
    }
    if (kind == u"FileUse")
    {
        if (useChain == kMaxUseChain)
        {
            Warn(std::string(kUseChainWarning) + id->ToUtf8());
            return nullptr;
        }
        return CommentOf(sr::Cast<sr::String>(properties->Get(m_FileKey.Get())).Get(), useChain + 1);
    }
    if (kind == u"FileReference" || IsGroupKind(kind))
    {
        sr::Ref<sr::String> name = TextUnder(*properties, m_NameKey.Get());
        return name ? name : TextUnder(*properties, m_PathKey.Get());
    }
    if (kind == u"ProjectRootObject" || (m_RootObjectId && id->View() == m_RootObjectId->View()))
        return KeyText(kProjectComment);
    for (const FixedComment& fixed : kFixedComments)
        if (fixed.kind == kind)
            return KeyText(fixed.comment);
    if (kind == u"ItemProxy")
        return TextUnder(*properties, kProxyCommentKey);
    if (kind == u"BuildTarget")
        return TextUnder(*properties, m_NameKey.Get());
    sr::Ref<sr::String> name = TextUnder(*properties, m_NameKey.Get());
    if (kind == u"AggregateTarget")
    {
        if (!name)
            Warn(std::string(kUnnamedKindWarning) + id->ToUtf8());
        return name;
    }
    if (name)
        KolviEngine::Debug::Log(sr::String::FromUtf8(std::string(kOtherObjectNotice) + name->ToUtf8() + " " +
                                                     id->ToUtf8() + " " + properties->Describe()->ToUtf8())
                                    .Get());
    return name;
}

sr::Ref<sr::String> ObjectCommentTable::GetListComment(sr::String* id)
{
    if (!m_Objects || !id)
        return nullptr;
    if (const auto known = m_Known.find(id->View()); known != m_Known.end() && known->second.listCommentKnown)
        return known->second.listComment;
    if (!m_Objects->ContainsKey(id))
        return nullptr;
    sr::Ref<sr::String> listComment = ListCommentOf(id);
    Comments& known = KnownFor(id);
    known.listComment = std::move(listComment);
    known.listCommentKnown = true;
    return known.listComment;
}

sr::Ref<sr::String> ObjectCommentTable::ListCommentOf(sr::String* id)
{
    const sr::Ref<sr::Object> object = m_Objects->Get(id);
    if (KindOf(object.Get()).empty())
        return nullptr;
    // A wrapped object goes by its own identifier, a read dictionary by its key.
    const ProjectObject* wrapped = sr::As<ProjectObject>(object.Get());
    const sr::Ref<sr::String> ownId = wrapped ? const_cast<ProjectObject*>(wrapped)->GetId() : sr::Ref<sr::String>(id);
    const auto parent = m_ParentOf.find(ownId->View());
    if (parent == m_ParentOf.end())
        return nullptr;
    const sr::Ref<sr::String> parentId = sr::String::New(parent->second);
    if (!m_Objects->ContainsKey(parentId.Get()) || !IsFileUseListKind(KindOf(m_Objects->Get(parentId.Get()).Get())))
        return nullptr;
    return GetComment(parentId.Get());
}

} // namespace KolviProjectFiles
