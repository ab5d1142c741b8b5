#pragma once
// Reads the property-list text form into a value tree of PlistDict, PlistArray, texts and boxed
// 32-bit integers, and writes such a tree back in the same form. A codec serves one read or write
// at a time on the calling thread; it has no lock and is not shared between threads.
#include <memory>
#include <string>
#include <string_view>

#include "Tools/ProjectFiles/PlistArray.h"
#include "Tools/ProjectFiles/PlistDict.h"

namespace KolviProjectFiles {
class ObjectCommentTable;
}

namespace KolviProjectFiles {

class PlistTextCodec
{
public:
    // The root dictionary of the text, or null (with a notice) when the text lacks the header
    // line. A text cut short, a stray closing character where a value is expected or nesting
    // deeper than kMaxNesting raise IndexOutOfRangeException; a root that is no dictionary
    // InvalidCastException; a number too large for 32 bits OverflowException; a key that is no
    // text ArgumentNullException at its "=".
    sr::Ref<PlistDict> Decode(sr::String* text);

    // The whole text of the tree, in the readable layout (one entry per line, tab indents) or the
    // compact one (one line); null, with a warning, when a value has no text form. A project's
    // root (one with the objects and root-object entries) gets a comment after every identifier
    // naming its object, and its objects entry one section of comments per run of one kind.
    sr::Ref<sr::String> Encode(sr::Object* root, bool readable);

    PlistTextCodec();
    ~PlistTextCodec();

private:
    // Scanning; p is the index of the last character consumed.
    char16_t ReadNext(int32_t count);
    char16_t StepBack(int32_t count);
    std::u16string_view PeekAhead(int32_t count) const;
    void SkipBlank();
    bool SkipComment();
    sr::Ref<sr::Object> ParseValue();
    sr::Ref<PlistDict> ParseDictionary();
    sr::Ref<PlistArray> ParseArray();
    sr::Ref<sr::String> ParseQuoted();
    sr::Ref<sr::Object> ParseToken();

    bool WriteValue(sr::Object* value, bool readable, int32_t indent);
    bool WriteDictionary(PlistDict* dictionary, bool readable, int32_t indent);
    bool WriteArray(PlistArray* array, bool readable, int32_t indent);
    void WriteString(sr::String* text);
    void WriteObjectComment(sr::String* id);
    void WriteIndent(int32_t count);
    void WriteLineEnd(bool compact);
    void SwitchSection(const std::u16string_view* kind);

    std::u16string_view m_Text; // the text being read, the header cut off
    int32_t m_Position = 0;
    int32_t m_Depth = 0; // structures open in the read
    std::u16string m_Output;
    std::unique_ptr<ObjectCommentTable> m_Comments; // during a project's write
    std::u16string m_Section;                        // the open section's kind; empty: none
    bool m_InSection = false;
    bool m_SectioningObjects = false; // the dictionary written next is the objects entry
};

} // namespace KolviProjectFiles
