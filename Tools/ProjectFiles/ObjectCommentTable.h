#pragma once
// The names the writer puts in comments after object identifiers: built from a project's root
// dictionary (its objects entry and root object) for one write, with every item of a group or a
// file-use list mapped to its owner. Objects are wrapped kinds or dictionaries read from a file,
// told apart by their kind. Runs on the writing thread; serves one write.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Tools/ProjectFiles/ProjectObject.h"

namespace KolviProjectFiles {

class ObjectCommentTable
{
public:
    // A missing objects or root-object entry raises KeyNotFoundException, a value of another
    // type InvalidCastException.
    explicit ObjectCommentTable(PlistDict* root);

    // The object's comment; null when no name is found. An identifier the objects lack gives the
    // empty text and a warning.
    sr::Ref<sr::String> GetComment(sr::String* id);
    // The comment of the file-use list that holds the object, or null.
    sr::Ref<sr::String> GetListComment(sr::String* id);

    // The kind of an object of the table: a wrapped kind's class, a read dictionary's kind text;
    // empty for anything else. The text lives as long as the object.
    static std::u16string_view KindOf(sr::Object* object);

private:
    // File uses name what they use; a chain of uses longer than this (a use of itself) ends.
    static constexpr int kMaxUseChain = 8;
    sr::Ref<sr::String> CommentOf(sr::String* id, int useChain);
    sr::Ref<sr::String> ListCommentOf(sr::String* id);

    sr::Ref<PlistDict> m_Objects;
    sr::Ref<sr::String> m_RootObjectId;
    // Views into the identifiers the objects hold, alive as long as the table: the owner of every
    // item of a group or list, and each object's comments once asked for.
    std::unordered_map<std::u16string_view, std::u16string_view> m_ParentOf;
    struct Comments
    {
        sr::Ref<sr::String> id; // holds the text the map's key views
        bool commentKnown = false;
        sr::Ref<sr::String> comment;
        sr::Ref<sr::String> listComment;
        bool listCommentKnown = false;
    };
    std::unordered_map<std::u16string_view, Comments> m_Known;
    Comments& KnownFor(sr::String* id);
    // The keys the rules read, made once.
    sr::Ref<sr::String> m_NameKey, m_PathKey, m_FileKey;
};

} // namespace KolviProjectFiles
