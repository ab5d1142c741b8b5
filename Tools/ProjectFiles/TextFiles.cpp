/*
 * Edits text files in two ways. Each patcher edit reads the whole file again, builds the new text
 * in memory and writes it back, so edits made in turn see one another's results. The line file
 * reads once, in its constructor, and keeps its lines in memory until Save writes them. A text the
 * patcher cannot find is logged and the file is not written, while null search texts and failing
 * reads or writes raise exceptions.
 */
#include "Tools/ProjectFiles/TextFiles.h"

#include <string>

#include "Game/Platform/Images/FileUtil.h"
#include "Host/ScriptRuntime/Core/Exception.h"
#include "ScriptAPI/Core/Logging.h"
#include "Tools/ProjectFiles/PlistTexts.h"
#include "Tools/ProjectFiles/ToolSupport.h"
#include "Tools/ProjectFiles/ProjectTexts.h"

namespace KolviProjectFiles {

namespace {

constexpr std::string_view kNoFileError = " is not a file that can be patched";
constexpr std::string_view kNotFoundError = ": the text to patch at is not in the file: ";
constexpr std::string_view kNoLineFileError = " does not exist; there are no lines to edit";

// The search resumes behind each match in the source, not in the inserted text, so a replacement
// holding the old text is not replaced again: "aa" to "a" turns "aaaa" into "aa". The old text
// must not be empty, since the position would then never advance; both callers reject that first.
std::u16string ReplacedAll(std::u16string_view text, std::u16string_view oldText, std::u16string_view newText)
{
    std::u16string result;
    for (size_t at = 0;;)
    {
        const size_t found = text.find(oldText, at);
        if (found == std::u16string_view::npos)
        {
            result += text.substr(at);
            return result;
        }
        result += text.substr(at, found - at);
        result += newText;
        at = found + oldText.size();
    }
}

} // namespace

TextFilePatcher::TextFilePatcher(sr::String* path) : m_FilePath(path)
{
    if (!GamePlatform::FileUtil::FileExists(Utf8(path)))
        Error(Utf8(path) + std::string(kNoFileError));
}

void TextFilePatcher::InsertAfterLine(sr::String* marker, sr::String* text)
{
    if (!marker || !text)
        sr::ThrowNullReference();
    const std::string path = Utf8(m_FilePath.Get());
    const std::u16string content(ReadTextFile(path)->View());
    const size_t at = content.find(marker->View());
    if (at == std::u16string::npos)
    {
        Error(path + std::string(kNotFoundError) + Utf8(marker));
        return;
    }
    // Searching from behind the marker means that a marker ending in a line break takes the end of
    // the following line.
    const size_t lineEnd = content.find(kLineBreak, at + marker->View().size());
    if (lineEnd == std::u16string::npos)
        sr::Throw<sr::ArgumentOutOfRangeException>("The marker's line has no line break after it.");
    // The tail still starts with the old line break, which makes the empty line: "one MARK
    // here\ntwo\n" with "x" becomes "one MARK here\nx\n\ntwo\n".
    const std::u16string patched = content.substr(0, lineEnd) + kLineBreak + std::u16string(text->View()) + kLineBreak +
                                   content.substr(lineEnd);
    WriteTextFile(path, sr::Utf16ToUtf8(patched));
}

void TextFilePatcher::ReplaceAll(sr::String* oldText, sr::String* newText)
{
    if (!oldText || !newText)
        sr::ThrowNullReference();
    if (oldText->View().empty())
        sr::Throw<sr::ArgumentException>("String cannot be of zero length.");
    const std::string path = Utf8(m_FilePath.Get());
    const sr::Ref<sr::String> content = ReadTextFile(path);
    if (content->View().find(oldText->View()) == std::u16string_view::npos)
    {
        Error(path + std::string(kNotFoundError) + Utf8(oldText));
        return;
    }
    WriteTextFile(path, sr::Utf16ToUtf8(ReplacedAll(content->View(), oldText->View(), newText->View())));
}

TextLineFile::TextLineFile(sr::String* folder)
{
    // Set before the file check, so Path and Save have their target even when the file is missing.
    m_Path = Text(CombinePaths(Utf8(folder), sr::Utf16ToUtf8(kLineFileName)));
    const std::string path = Utf8(m_Path.Get());
    if (!GamePlatform::FileUtil::FileExists(path))
    {
        Error(path + std::string(kNoLineFileError));
        return;
    }
    // Lines end at "\n", "\r\n" or "\r"; a break at the very end starts no further line.
    const sr::Ref<sr::String> content = ReadTextFile(path);
    const std::u16string_view text = content->View();
    for (size_t start = 0; start < text.size();)
    {
        const size_t end = text.find_first_of(u"\r\n", start);
        // With npos as the length, substr takes the rest, so a last line without a break is kept.
        m_Lines.push_back(sr::String::New(text.substr(start, end == std::u16string_view::npos ? end : end - start)));
        if (end == std::u16string_view::npos)
            break;
        // Steps over "\r\n" as one break, else it would add an empty line: in "a\r\nb" the break
        // is at 1 and the next line starts at 3.
        start = end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
    }
}

void TextLineFile::InsertBeforeLastTwo(sr::String* line)
{
    if (m_Lines.size() < 2)
        return;
    // With exactly two lines the new one becomes the first; of three, it lands at index 1.
    m_Lines.insert(m_Lines.end() - 2, sr::Ref<sr::String>(line));
}

void TextLineFile::ReplaceInLines(sr::String* search, sr::String* replacement)
{
    if (!search || !replacement)
        sr::ThrowNullReference();
    for (sr::Ref<sr::String>& line : m_Lines)
    {
        // Checked inside the loop, so an empty search text raises nothing when there are no lines.
        if (search->View().empty())
            sr::Throw<sr::ArgumentException>("String cannot be of zero length.");
        if (line->View().find(search->View()) != std::u16string_view::npos)
            line = sr::String::New(ReplacedAll(line->View(), search->View(), replacement->View()));
    }
}

void TextLineFile::Save()
{
    std::string text;
    for (const sr::Ref<sr::String>& line : m_Lines)
    {
        // Lines carry no break of their own, so a file read with "\r\n" is saved with single line
        // feeds. A null line raises here, before the file is written.
        text += Utf8(line.Get());
        text += char(kLineBreak);
    }
    WriteTextFile(Utf8(m_Path.Get()), text);
}

KV_REFLECT(TextFilePatcher, kProjectFilesNamespace, "TextFilePatcher", kProjectFilesAssembly)
{
    b.Trace(&TextFilePatcher::m_FilePath);
}

KV_REFLECT(TextLineFile, kProjectFilesNamespace, "TextLineFile", kProjectFilesAssembly)
{
    b.Trace(&TextLineFile::m_Path);
    b.Trace(&TextLineFile::m_Lines);
}

} // namespace KolviProjectFiles
