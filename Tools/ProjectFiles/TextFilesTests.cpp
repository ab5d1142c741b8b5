// The text patcher and the line file on files in a scratch folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "Tools/ProjectFiles/ProjectTexts.h"
#include "Tools/ProjectFiles/TextFiles.h"

namespace KolviProjectFiles {
namespace {

namespace fs = std::filesystem;

// Each test works in a fresh folder that TearDown removes, so files of one test cannot reach
// another. Files are written and read in binary mode, which keeps line breaks byte for byte.
class TextFilesTest : public ScriptApiTesting::EngineTest
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/kolvi-text-XXXXXX";
        m_Folder = mkdtemp(pattern);
    }
    void TearDown() override
    {
        std::error_code error;
        // The overload with an error code does not throw when the removal fails.
        fs::remove_all(m_Folder, error);
    }
    static sr::Ref<sr::String> S(std::string_view utf8) { return sr::String::FromUtf8(utf8); }
    std::string PathOf(const std::string& name) const { return m_Folder + "/" + name; }
    void Write(const std::string& name, const std::string& text) { std::ofstream(PathOf(name), std::ios::binary) << text; }
    // A file that cannot be opened reads as empty text, the same as an empty file.
    std::string Read(const std::string& name) const
    {
        std::ifstream file(PathOf(name), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    std::string LineFileName() const { return sr::Utf16ToUtf8(kLineFileName); }
    // Copies the lines out as plain strings, so that the checks compare and print their text
    // rather than references.
    std::vector<std::string> Lines(TextLineFile& file)
    {
        std::vector<std::string> lines;
        for (sr::Ref<sr::String>& line : file.Lines())
            lines.push_back(line->ToUtf8());
        return lines;
    }
    std::string m_Folder;
};

TEST_F(TextFilesTest, APatchedLineFollowsTheMarkersLineAndEachEditReadsTheLastOne)
{
    Write("a.txt", "one MARK here\ntwo\n");
    const sr::Ref<TextFilePatcher> patcher = sr::New<TextFilePatcher>(S(PathOf("a.txt")).Get());
    patcher->InsertAfterLine(S("MARK").Get(), S("x").Get());
    EXPECT_EQ(Read("a.txt"), "one MARK here\nx\n\ntwo\n");
    // The "x" exists only because the insertion was written to disk, so this passes only if the
    // edit reads the file anew.
    patcher->ReplaceAll(S("x").Get(), S("y").Get());
    EXPECT_EQ(Read("a.txt"), "one MARK here\ny\n\ntwo\n");

    // Two matches on one line and one on the next show that replacing stops neither at the first
    // match nor at a line break.
    Write("b.txt", "ab ab\nab\n");
    sr::New<TextFilePatcher>(S(PathOf("b.txt")).Get())->ReplaceAll(S("ab").Get(), S("c").Get());
    EXPECT_EQ(Read("b.txt"), "c c\nc\n");
}

TEST_F(TextFilesTest, AMissingMarkerOrFileChangesNothing)
{
    Write("a.txt", "one\nlast MARK");
    const sr::Ref<TextFilePatcher> patcher = sr::New<TextFilePatcher>(S(PathOf("a.txt")).Get());
    // Drops earlier messages, so the count below covers just the two edits, one error each.
    m_Log.Clear();
    patcher->InsertAfterLine(S("ABSENT").Get(), S("x").Get());
    patcher->ReplaceAll(S("ABSENT").Get(), S("x").Get());
    EXPECT_EQ(m_Log.GetMessages().size(), 2u);
    // The marker ends at 13, the length of the text, so no break follows it. The exception comes
    // before the write, and the file keeps its content.
    EXPECT_EQ(sr::RaisedClassName([&] { patcher->InsertAfterLine(S("MARK").Get(), S("x").Get()); }),
              "System.ArgumentOutOfRangeException");
    EXPECT_EQ(Read("a.txt"), "one\nlast MARK");

    m_Log.Clear();
    // Construction only logs; the later edit raises while reading, before a write could create the
    // file.
    const sr::Ref<TextFilePatcher> missing = sr::New<TextFilePatcher>(S(PathOf("none.txt")).Get());
    EXPECT_EQ(m_Log.GetMessages().size(), 1u);
    EXPECT_EQ(sr::RaisedClassName([&] { missing->ReplaceAll(S("a").Get(), S("b").Get()); }),
              "System.IO.FileNotFoundException");
    EXPECT_FALSE(fs::exists(PathOf("none.txt")));
}

TEST_F(TextFilesTest, ALineGoesBeforeTheLastTwoAndSavingEndsEveryLine)
{
    // The cases are a single line, where nothing is inserted, exactly two lines, a last line
    // without a break, and mixed breaks. The last text splits into "a", "b" and an empty line, so
    // the new line goes before "b".
    struct Case
    {
        const char* text;
        std::vector<std::string> after;
    } const cases[] = {
        {"only\n", {"only"}},
        {"a\nb\n", {"new", "a", "b"}},
        {"a\nb\nc", {"a", "new", "b", "c"}},
        {"a\r\nb\r\n\n", {"a", "new", "b", ""}},
    };
    for (const Case& c : cases)
    {
        Write(LineFileName(), c.text);
        const sr::Ref<TextLineFile> file = sr::New<TextLineFile>(S(m_Folder).Get());
        file->InsertBeforeLastTwo(S("new").Get());
        EXPECT_EQ(Lines(*file), c.after) << c.text;
        file->Save();
        // Built with "\n" whatever breaks the input had: the last case is saved as
        // "a\nnew\nb\n\n".
        std::string expected;
        for (const std::string& line : c.after)
            expected += line + "\n";
        EXPECT_EQ(Read(LineFileName()), expected) << c.text;
    }
}

TEST_F(TextFilesTest, ReplacingInLinesAndAMissingLineFile)
{
    Write(LineFileName(), "x = 1\ny = 2\nx x\n");
    const sr::Ref<TextLineFile> file = sr::New<TextLineFile>(S(m_Folder).Get());
    file->ReplaceInLines(S("x").Get(), S("z").Get());
    EXPECT_EQ(Lines(*file), (std::vector<std::string>{"z = 1", "y = 2", "z z"}));
    // The file has to hold lines for this: the empty search text is rejected only once the loop
    // reaches a line.
    EXPECT_EQ(sr::RaisedClassName([&] { file->ReplaceInLines(S("").Get(), S("z").Get()); }), "System.ArgumentException");

    fs::remove(PathOf(LineFileName()));
    m_Log.Clear();
    const sr::Ref<TextLineFile> missing = sr::New<TextLineFile>(S(m_Folder).Get());
    EXPECT_EQ(m_Log.GetMessages().size(), 1u);
    EXPECT_TRUE(missing->Lines().empty());
    // Without lines the saved text is empty, and Save still completes without raising.
    missing->Save();
    EXPECT_EQ(Read(LineFileName()), "");
}

} // namespace
} // namespace KolviProjectFiles
