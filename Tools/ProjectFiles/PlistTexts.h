#pragma once
// The fixed texts and character classes of the property-list text form. The writer emits only
// what the reader takes back: every character it places right after a bare text ends a token,
// and no comment text it writes holds the block-comment closer.
#include <string_view>

namespace KolviProjectFiles {

inline constexpr const char* kProjectFilesAssembly = "KolviProjectFiles.dll";
inline constexpr const char* kProjectFilesNamespace = "Kolvi.ProjectFiles";

// The first line of every text: a 13-character marker and its line break.
inline constexpr std::u16string_view kHeaderMarker = u"// kolvi-plst";
inline constexpr std::u16string_view kHeaderLine = u"// kolvi-plst\n";
static_assert(kHeaderMarker.size() == 13 && kHeaderLine.size() == 14);

inline constexpr std::u16string_view kBlockCommentOpener = u"/*";
inline constexpr std::u16string_view kBlockCommentCloser = u"*/";
inline constexpr std::u16string_view kLineCommentOpener = u"//";

inline constexpr char16_t kEndMarker = 26;
inline constexpr char16_t kLineBreak = u'\n';
inline constexpr char16_t kSpace = u' ';
inline constexpr char16_t kTab = u'\t';

constexpr bool IsWhitespace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}
constexpr bool IsLineEnd(char16_t c)
{
    return c == u'\n' || c == u'\r';
}
// Whitespace, the separators and closers of the form and the double quote: a bare token holds
// none unescaped, so that quoting any token's text keeps it whole.
constexpr bool IsTokenEnd(char16_t c)
{
    return IsWhitespace(c) || c == u';' || c == u',' || c == u'=' || c == u')' || c == u'}' || c == u'"';
}

// The key separator: the separator format applied to "=".
inline constexpr std::u16string_view kKeySeparator = u" = ";
// Written where a value is nothing; it reads back as the empty text.
inline constexpr std::u16string_view kMissingValueText = u"\"\"";
inline constexpr std::u16string_view kEmptyQuotedText = u"\"\"";

// The notices of the reader.
inline constexpr std::string_view kMissingHeaderNotice = "The property-list text does not start with its header line";
inline constexpr std::string_view kEndMarkerValueNotice = "End marker in place of a value";
inline constexpr std::string_view kEndMarkerDictionaryNotice = "End marker in a dictionary at position ";
inline constexpr std::string_view kEndMarkerArrayNotice = "End marker in an array after ";
// The failure of a text nested deeper than the reader follows.
inline constexpr std::string_view kTooDeepFailure = "The property-list text nests too deeply";
// The failure of a character that ends a token where a value is expected.
inline constexpr std::string_view kStrayCharacterFailure = "A value is missing before a closing character";
// The warning of the writer for a value it has no text form for.
inline constexpr std::string_view kUnwritableValueWarning = "A property list cannot hold a value of the type ";

// The describe texts of dictionaries and arrays, for log lines.
inline constexpr std::string_view kDescribeOpening = "[";
inline constexpr std::string_view kDictionaryDescribeClosing = "]";
inline constexpr std::string_view kArrayDescribeClosing = "]";
inline constexpr std::string_view kEntryPrefix = " ";
inline constexpr std::string_view kEntrySeparator = ": ";
inline constexpr std::string_view kEntrySuffix = ";";
inline constexpr std::string_view kItemPrefix = " ";
inline constexpr std::string_view kItemSuffix = ",";

// The writer's comments: after an identifier " /* comment */" or " /* comment in list */", and
// around each run of objects of one kind a begin and an end line. A closer inside a comment's
// text is written as the stand-in.
inline constexpr std::u16string_view kCommentOpen = u" /* ";
inline constexpr std::u16string_view kListCommentJoin = u" in ";
inline constexpr std::u16string_view kCommentClose = u" */";
inline constexpr std::u16string_view kSectionBeginOpen = u"\n/* Begin ";
inline constexpr std::u16string_view kSectionEndOpen = u"/* End ";
inline constexpr std::u16string_view kSectionClose = u" section */\n";
inline constexpr std::u16string_view kCommentCloserStandIn = u"*_/";
inline constexpr std::string_view kNoCommentNotice = "No name is known for the object ";
inline constexpr std::string_view kNoCommentNoticeEnd = "; it is written without a comment";

// Nesting the reader follows; deeper text fails the read.
inline constexpr int kMaxNesting = 256;

} // namespace KolviProjectFiles
