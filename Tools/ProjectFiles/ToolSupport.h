#pragma once
// What every project-file tool uses: path texts as they combine and compare them ("/" separated),
// the whole-file text reads and writes made through the platform's file operations, and their log
// lines through the engine log. Calling thread.
#include <string>
#include <string_view>

#include "Host/ScriptRuntime/Core/String.h"

namespace KolviProjectFiles {

// Texts larger than this are not read: a project or modification file is far smaller.
inline constexpr int64_t kMaxTextFileBytes = int64_t(64) << 20;

std::string Utf8(const sr::String* text);
sr::Ref<sr::String> Text(std::string_view utf8);

// Log lines of the tools: notices, warnings and errors.
void Notice(const std::string& text);
void Warn(const std::string& text);
void Error(const std::string& text);

bool IsRootedPath(std::string_view path);
// The second path when it is rooted, else both joined with one "/".
std::string CombinePaths(std::string_view first, std::string_view second);
// Without trailing separators.
std::string TrimmedPath(std::string_view path);
std::string FileNameOfPath(std::string_view path);
std::string FolderOfPath(std::string_view path);
// The path relative to the folder, with "../" steps where it lies outside; plain characters
// (nothing escaped).
std::string RelativePath(std::string_view folder, std::string_view path);

// The whole UTF-8 file: FileNotFoundException without one, IOException when it is larger than
// kMaxTextFileBytes or cannot be read.
sr::Ref<sr::String> ReadTextFile(const std::string& path);
// Replaces the file with the text; IOException when it cannot be written.
void WriteTextFile(const std::string& path, std::string_view utf8);

} // namespace KolviProjectFiles
