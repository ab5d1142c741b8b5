#include "Tools/ProjectFiles/PlistTextCodec.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "Host/ScriptRuntime/ClassLib/StringFormat.h"
#include "Host/ScriptRuntime/Core/Exception.h"
#include "ScriptAPI/Core/Logging.h"
#include "Tools/ProjectFiles/FileObjects.h"
#include "Tools/ProjectFiles/ObjectCommentTable.h"
#include "Tools/ProjectFiles/PlistTexts.h"
#include "Tools/ProjectFiles/ProjectTexts.h"

namespace KolviProjectFiles {

namespace {

constexpr char16_t kDoubleQuote = u'"';
constexpr char16_t kBackslash = u'\\';

void LogNotice(const std::string& text)
{
    KolviEngine::Debug::Log(sr::String::FromUtf8(text).Get());
}

constexpr bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The number pattern: an optional minus and one or more decimal digits, the whole token.
bool MatchesNumberPattern(std::u16string_view token)
{
    const size_t start = !token.empty() && token[0] == u'-' ? 1 : 0;
    return token.size() > start && std::all_of(token.begin() + start, token.end(), IsDigit);
}

// The decimal parse of a token of the number pattern; a value beyond 32 bits overflows.
int32_t ParseInt32(std::u16string_view token)
{
    const bool negative = token[0] == u'-';
    const int64_t limit = negative ? -int64_t(INT32_MIN) : int64_t(INT32_MAX);
    int64_t magnitude = 0;
    for (char16_t c : token.substr(negative ? 1 : 0))
    {
        magnitude = magnitude * 10 + (c - u'0');
        if (magnitude > limit)
            sr::Throw<sr::OverflowException>("Value was either too large or too small for an Int32.");
    }
    return int32_t(negative ? -magnitude : magnitude);
}

// A comment holds no closer of block comments: a name read from a file could.
std::u16string CommentSafe(std::u16string_view text)
{
    std::u16string safe(text);
    for (size_t at = safe.find(kBlockCommentCloser); at != std::u16string::npos; at = safe.find(kBlockCommentCloser, at))
        safe.replace(at, kBlockCommentCloser.size(), kCommentCloserStandIn);
    return safe;
}

// The two kinds always written on one line, wrapped or as read, so a file read and written again
// keeps its layout.
bool IsCompactKind(sr::Object* value)
{
    if (sr::As<FileReference>(value) || sr::As<FileUse>(value))
        return true;
    if (!sr::As<PlistDict>(value))
        return false;
    const std::u16string_view kind = ObjectCommentTable::KindOf(value);
    return kind == u"FileReference" || kind == u"FileUse";
}

// A project's root holds its objects and names its root object.
bool IsProjectRoot(sr::Object* root)
{
    PlistDict* dictionary = sr::As<PlistDict>(root);
    return dictionary && dictionary->ContainsKey(KeyText(kObjectsKey).Get()) &&
           dictionary->ContainsKey(KeyText(kRootObjectKey).Get());
}

constexpr bool IsBareTextCharacter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || IsDigit(c) || c == u'_' || c == u'$' ||
           c == u'.' || c == u'/';
}

// Texts written without quotes. They hold no token end, do not open a comment or a structure and
// do not read back as a number.
bool MatchesBareTextPattern(std::u16string_view text)
{
    return !text.empty() && text[0] != u'/' && std::all_of(text.begin(), text.end(), IsBareTextCharacter) &&
           !MatchesNumberPattern(text);
}

// Counts the structures open in a read and bounds them.
class NestingGuard
{
public:
    explicit NestingGuard(int32_t& depth) : m_Depth(depth)
    {
        if (++m_Depth > kMaxNesting)
            sr::Throw<sr::IndexOutOfRangeException>(kTooDeepFailure);
    }
    ~NestingGuard() { --m_Depth; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    int32_t& m_Depth;
};

} // namespace

sr::Ref<PlistDict> PlistTextCodec::Decode(sr::String* text)
{
    if (!text)
        sr::ThrowNullReference();
    if (!text->View().starts_with(kHeaderLine))
    {
        LogNotice(std::string(kMissingHeaderNotice));
        return nullptr;
    }
    // The header's line break stays as the first character, counted as consumed.
    m_Text = text->View().substr(kHeaderMarker.size());
    m_Position = 0;
    m_Depth = 0;
    const sr::Ref<sr::Object> root = ParseValue();
    m_Text = {};
    return sr::Cast<PlistDict>(root);
}

char16_t PlistTextCodec::ReadNext(int32_t count)
{
    const int32_t length = int32_t(m_Text.size());
    m_Position = int32_t(std::min<int64_t>(length, int64_t(m_Position) + count));
    if (m_Position == length)
        sr::Throw<sr::IndexOutOfRangeException>("Index was outside the bounds of the array.");
    return m_Text[size_t(m_Position)];
}

char16_t PlistTextCodec::StepBack(int32_t count)
{
    m_Position = std::max(0, m_Position - count);
    return m_Text[size_t(m_Position)];
}

std::u16string_view PlistTextCodec::PeekAhead(int32_t count) const
{
    return m_Text.substr(std::min(m_Text.size(), size_t(m_Position) + 1), size_t(count));
}

void PlistTextCodec::SkipBlank()
{
    do
    {
        while (IsWhitespace(ReadNext(1)))
        {
        }
        StepBack(1);
    } while (SkipComment());
}

bool PlistTextCodec::SkipComment()
{
    const std::u16string_view opener = PeekAhead(2);
    if (opener == kLineCommentOpener)
    {
        while (!IsLineEnd(ReadNext(1)))
        {
        }
        return true;
    }
    if (opener == kBlockCommentOpener)
    {
        // The search starts at the opener's second character.
        while (PeekAhead(2) != kBlockCommentCloser)
            ReadNext(1);
        ReadNext(2);
        return true;
    }
    return false;
}

sr::Ref<sr::Object> PlistTextCodec::ParseValue()
{
    SkipBlank();
    switch (ReadNext(1))
    {
    case u'(':
        return ParseArray();
    case u'{':
        return ParseDictionary();
    case kDoubleQuote:
        return ParseQuoted();
    case kEndMarker:
        LogNotice(std::string(kEndMarkerValueNotice));
        return nullptr;
    default:
        StepBack(1);
        return ParseToken();
    }
}

sr::Ref<PlistDict> PlistTextCodec::ParseDictionary()
{
    const NestingGuard nesting(m_Depth);
    sr::Ref<PlistDict> dictionary = sr::New<PlistDict>();
    sr::Ref<sr::String> pendingKey = sr::String::Empty();
    for (;;)
    {
        SkipBlank();
        const char16_t c = ReadNext(1);
        if (c == u'=')
        {
            sr::Ref<sr::Object> value = ParseValue();
            // The first value of a repeated key wins.
            if (!dictionary->ContainsKey(pendingKey.Get()))
                dictionary->Add(pendingKey, std::move(value));
        }
        else if (c == u';')
            pendingKey = sr::String::Empty();
        else if (c == u'}')
            return dictionary;
        else if (c == kEndMarker)
        {
            LogNotice(std::string(kEndMarkerDictionaryNotice) + std::to_string(m_Position));
            return dictionary;
        }
        else
        {
            StepBack(1);
            const sr::Ref<sr::Object> key = ParseValue();
            pendingKey = sr::Ref<sr::String>(sr::As<sr::String>(key.Get()));
        }
    }
}

sr::Ref<PlistArray> PlistTextCodec::ParseArray()
{
    const NestingGuard nesting(m_Depth);
    sr::Ref<PlistArray> array = sr::New<PlistArray>();
    for (;;)
    {
        SkipBlank();
        const char16_t c = ReadNext(1);
        if (c == u',')
            continue;
        if (c == u')')
            return array;
        if (c == kEndMarker)
        {
            LogNotice(std::string(kEndMarkerArrayNotice) + array->ToString()->ToUtf8());
            return array;
        }
        StepBack(1);
        array->Add(ParseValue());
    }
}

sr::Ref<sr::String> PlistTextCodec::ParseQuoted()
{
    std::u16string text;
    for (char16_t c = ReadNext(1); c != kDoubleQuote; c = ReadNext(1))
    {
        text += c;
        // The escaped character stays, and a quote escaped so does not end the text.
        if (c == kBackslash)
            text += ReadNext(1);
    }
    return sr::String::New(text);
}

sr::Ref<sr::Object> PlistTextCodec::ParseToken()
{
    const size_t start = size_t(m_Position) + 1;
    for (std::u16string_view next = PeekAhead(1); next.empty() || !IsTokenEnd(next[0]); next = PeekAhead(1))
    {
        // As in a quoted text a backslash takes the next character with it, so that a token's
        // text written in quotes never ends in a lone backslash that would swallow the closing quote.
        if (ReadNext(1) == kBackslash)
            ReadNext(1);
    }
    const std::u16string_view token = m_Text.substr(start, size_t(m_Position) + 1 - start);
    // A closing character where a value belongs would be met again by the loop around: fail.
    if (token.empty())
        sr::Throw<sr::IndexOutOfRangeException>(kStrayCharacterFailure);
    // Identifiers are 24 characters long and stay texts even when all digits.
    if (token.size() != 24 && MatchesNumberPattern(token))
        return sr::BoxValue(ParseInt32(token));
    return sr::String::New(token);
}

PlistTextCodec::PlistTextCodec() = default;
PlistTextCodec::~PlistTextCodec() = default;

sr::Ref<sr::String> PlistTextCodec::Encode(sr::Object* root, bool readable)
{
    m_Output.clear();
    m_Output.reserve(20000);
    m_Comments = IsProjectRoot(root) ? std::make_unique<ObjectCommentTable>(sr::As<PlistDict>(root)) : nullptr;
    m_Output += kHeaderLine;
    bool written = false;
    try
    {
        written = WriteValue(root, readable, 0);
    }
    catch (...)
    {
        m_Comments.reset();
        SwitchSection(nullptr);
        m_Output.clear();
        throw;
    }
    m_Comments.reset();
    m_Output += kLineBreak;
    sr::Ref<sr::String> text = written ? sr::String::New(m_Output) : nullptr;
    m_Output.clear();
    return text;
}

bool PlistTextCodec::WriteValue(sr::Object* value, bool readable, int32_t indent)
{
    if (!value)
    {
        m_Output += kMissingValueText;
        return true;
    }
    if (ProjectObject* object = sr::As<ProjectObject>(value))
        return WriteDictionary(object->GetProperties(), readable, indent);
    if (PlistDict* dictionary = sr::As<PlistDict>(value))
        return WriteDictionary(dictionary, readable, indent);
    if (PlistArray* array = sr::As<PlistArray>(value))
        return WriteArray(array, readable, indent);
    if (sr::String* text = sr::As<sr::String>(value))
    {
        WriteString(text);
        return true;
    }
    const sr::ClassInfo* cls = value->GetClass();
    if (cls->kind == sr::TypeKind::Char)
    {
        WriteString(sr::String::New(std::u16string(1, sr::Unbox<char16_t>(value))).Get());
        return true;
    }
    if (cls->kind == sr::TypeKind::Boolean)
    {
        m_Output += sr::Unbox<bool>(value) ? u'1' : u'0';
        return true;
    }
    if (cls->kind >= sr::TypeKind::I1 && cls->kind <= sr::TypeKind::R8)
    {
        m_Output += sr::FormatValue(value, u"");
        return true;
    }
    KolviEngine::Debug::LogWarning(
        sr::String::FromUtf8(std::string(kUnwritableValueWarning) + sr::GetFullName(*cls)).Get());
    return false;
}

bool PlistTextCodec::WriteDictionary(PlistDict* dictionary, bool readable, int32_t indent)
{
    m_Output += u'{';
    if (readable)
        m_Output += kLineBreak;
    // Sections open only in a project's objects entry, written readable.
    const bool sectioned = readable && indent == 1 && m_Comments && m_SectioningObjects;
    m_SectioningObjects = false;
    bool written = true;
    dictionary->ForEach([&](sr::Ref<sr::String>& key, sr::Ref<sr::Object>& value) {
        if (!written)
            return;
        if (sectioned)
        {
            const std::u16string_view kind = ObjectCommentTable::KindOf(value.Get());
            SwitchSection(kind.empty() ? nullptr : &kind);
        }
        if (readable)
            WriteIndent(indent + 1);
        WriteString(key.Get());
        m_Output += kKeySeparator;
        m_SectioningObjects = indent == 0 && key->View() == kObjectsKey;
        // An entry without its value would not read back: the whole write fails.
        written = WriteValue(value.Get(), readable && !IsCompactKind(value.Get()), indent + 1);
        m_SectioningObjects = false;
        m_Output += u';';
        WriteLineEnd(!readable);
    });
    if (sectioned)
        SwitchSection(nullptr);
    if (!written)
        return false;
    if (readable)
        WriteIndent(indent);
    m_Output += u'}';
    return true;
}

bool PlistTextCodec::WriteArray(PlistArray* array, bool readable, int32_t indent)
{
    m_Output += u'(';
    if (readable)
        m_Output += kLineBreak;
    for (const sr::Ref<sr::Object>& item : *array)
    {
        if (readable)
            WriteIndent(indent + 1);
        if (!WriteValue(item.Get(), readable, indent + 1))
            return false;
        m_Output += u',';
        WriteLineEnd(!readable);
    }
    if (readable)
        WriteIndent(indent);
    m_Output += u')';
    return true;
}

void PlistTextCodec::WriteString(sr::String* text)
{
    const std::u16string_view view = text ? text->View() : std::u16string_view();
    if (ProjectObject::IsId(view))
    {
        m_Output += view;
        WriteObjectComment(text);
    }
    else if (MatchesBareTextPattern(view))
        m_Output += view;
    else if (view.empty())
        m_Output += kEmptyQuotedText;
    else
    {
        // Texts are held as they stand in the file, escapes included: nothing is escaped here.
        m_Output += kDoubleQuote;
        m_Output += view;
        m_Output += kDoubleQuote;
    }
}

void PlistTextCodec::WriteObjectComment(sr::String* id)
{
    // Only a project's write knows its objects.
    if (!m_Comments)
        return;
    const sr::Ref<sr::String> comment = m_Comments->GetComment(id);
    if (!comment)
    {
        LogNotice(std::string(kNoCommentNotice) + id->ToUtf8() + std::string(kNoCommentNoticeEnd));
        return;
    }
    const sr::Ref<sr::String> listComment = m_Comments->GetListComment(id);
    m_Output += kCommentOpen;
    m_Output += CommentSafe(comment->View());
    if (listComment)
    {
        m_Output += kListCommentJoin;
        m_Output += CommentSafe(listComment->View());
    }
    m_Output += kCommentClose;
}

void PlistTextCodec::SwitchSection(const std::u16string_view* kind)
{
    if (m_InSection && (!kind || *kind != m_Section))
    {
        m_Output += kSectionEndOpen;
        m_Output += CommentSafe(m_Section);
        m_Output += kSectionClose;
    }
    if (kind && (!m_InSection || *kind != m_Section))
    {
        m_Output += kSectionBeginOpen;
        m_Output += CommentSafe(*kind);
        m_Output += kSectionClose;
    }
    m_InSection = kind != nullptr;
    m_Section = kind ? std::u16string(*kind) : std::u16string();
}

void PlistTextCodec::WriteIndent(int32_t count)
{
    m_Output.append(size_t(count), kTab);
}

void PlistTextCodec::WriteLineEnd(bool compact)
{
    m_Output += compact ? kSpace : kLineBreak;
}

} // namespace KolviProjectFiles
