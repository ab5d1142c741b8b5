#pragma once
// What the project-file tools' tests share: texts to and from the script runtime, small trees
// built in place, and the keys and texts of read trees.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Tools/ProjectFiles/PlistArray.h"
#include "Tools/ProjectFiles/PlistDict.h"

namespace KolviProjectFiles::TestSupport {

inline sr::Ref<sr::String> S(std::string_view utf8)
{
    return sr::String::FromUtf8(utf8);
}
inline sr::Ref<sr::String> S(std::u16string_view text)
{
    return sr::String::New(text);
}
inline std::string U(std::u16string_view text)
{
    return sr::Utf16ToUtf8(text);
}
inline std::string U(const sr::String* text)
{
    return text ? text->ToUtf8() : std::string("<null>");
}

inline sr::Ref<PlistDict> Dict(std::initializer_list<std::pair<std::u16string_view, sr::Ref<sr::Object>>> entries)
{
    sr::Ref<PlistDict> dictionary = sr::New<PlistDict>();
    for (const auto& [key, value] : entries)
        dictionary->Add(S(key), value);
    return dictionary;
}

inline sr::Ref<PlistArray> List(std::initializer_list<const char*> texts)
{
    sr::Ref<PlistArray> list = sr::New<PlistArray>();
    for (const char* text : texts)
        list->Add(S(text));
    return list;
}

inline std::vector<std::string> Keys(PlistDict* dictionary)
{
    std::vector<std::string> keys;
    dictionary->ForEach([&](sr::Ref<sr::String>& key, sr::Ref<sr::Object>&) { keys.push_back(key->ToUtf8()); });
    return keys;
}

// The items of an array, which must be texts ("<null>" for nothing).
inline std::vector<std::string> Texts(sr::Object* array)
{
    std::vector<std::string> texts;
    for (sr::Ref<sr::Object>& item : *sr::Cast<PlistArray>(sr::Ref<sr::Object>(array)))
        texts.push_back(item ? sr::Cast<sr::String>(item)->ToUtf8() : std::string("<null>"));
    return texts;
}

} // namespace KolviProjectFiles::TestSupport
