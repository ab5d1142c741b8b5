#pragma once
// Two small helpers that edit text files: the patcher inserts a line after a marker's line or
// replaces a text throughout, each edit reading and writing the whole file; the line file edits one
// fixed file of a folder line by line. Calling thread; the line break is a single line feed.
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Host/ScriptRuntime/Core/String.h"

namespace KolviProjectFiles {

class TextFilePatcher final : public sr::Object
{
    KV_CLASS(TextFilePatcher, sr::Object)
public:
    // Logs an error when there is no file at the path; the patcher is usable anyway.
    explicit TextFilePatcher(sr::String* path);

    // The text on a line of its own after the marker's line, followed by an empty line. A missing
    // marker logs an error and writes nothing; a marker on a last line without a line break
    // raises ArgumentOutOfRangeException, the file untouched.
    void InsertAfterLine(sr::String* marker, sr::String* text);
    // Every occurrence, left to right; a missing text logs an error and writes nothing.
    void ReplaceAll(sr::String* oldText, sr::String* newText);

private:
    sr::Ref<sr::String> m_FilePath;
};

class TextLineFile final : public sr::Object
{
    KV_CLASS(TextLineFile, sr::Object)
public:
    // Reads the fixed file of the folder; a missing file logs an error and leaves no lines.
    explicit TextLineFile(sr::String* folder);

    sr::String* Path() const { return m_Path.Get(); }
    void SetPath(sr::Ref<sr::String> path) { m_Path = std::move(path); }
    sr::Vector<sr::Ref<sr::String>>& Lines() { return m_Lines; }

    // Before the last two lines; nothing with fewer than two.
    void InsertBeforeLastTwo(sr::String* line);
    // An empty search text raises ArgumentException at the first line.
    void ReplaceInLines(sr::String* search, sr::String* replacement);
    // Every line followed by a line break.
    void Save();

private:
    sr::Ref<sr::String> m_Path;
    sr::Vector<sr::Ref<sr::String>> m_Lines;
};

} // namespace KolviProjectFiles
