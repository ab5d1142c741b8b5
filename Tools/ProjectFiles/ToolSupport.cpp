/*
 * Gives the project-file tools their string conversions, log lines, path handling and whole-file
 * reads and writes. The path functions work on the text alone and do not ask the disk, so a path
 * need not exist and links are not resolved. The file functions turn a failed platform call into a
 * script exception, so their callers have no result code to check.
 */
#include "Tools/ProjectFiles/ToolSupport.h"

#include <filesystem>

#include "Game/Platform/Images/FileUtil.h"
#include "Host/ScriptRuntime/Core/Exception.h"
#include "ScriptAPI/Core/Logging.h"

namespace KolviProjectFiles {

std::string Utf8(const sr::String* text)
{
    if (!text)
        sr::ThrowNullReference();
    return text->ToUtf8();
}

sr::Ref<sr::String> Text(std::string_view utf8)
{
    return sr::String::FromUtf8(utf8);
}

void Notice(const std::string& text)
{
    KolviEngine::Debug::Log(Text(text).Get());
}

void Warn(const std::string& text)
{
    KolviEngine::Debug::LogWarning(Text(text).Get());
}

void Error(const std::string& text)
{
    KolviEngine::Debug::LogError(Text(text).Get());
}

bool IsRootedPath(std::string_view path)
{
    return !path.empty() && path[0] == '/';
}

std::string CombinePaths(std::string_view first, std::string_view second)
{
    // An empty first part must not gain a separator: "b" would become the rooted "/b".
    if (IsRootedPath(second) || first.empty())
        return std::string(second);
    std::string combined(first);
    if (combined.back() != '/')
        combined += '/';
    return combined + std::string(second);
}

std::string TrimmedPath(std::string_view path)
{
    // Stopping at one character keeps the root: "//" becomes "/", not an empty text.
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return std::string(path);
}

std::string FileNameOfPath(std::string_view path)
{
    const std::string trimmed = TrimmedPath(path);
    const size_t slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string FolderOfPath(std::string_view path)
{
    const std::string trimmed = TrimmedPath(path);
    const size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos)
        return {};
    // For "/a" the slash is at 0 and the cut would be empty, the result for a bare name, so the
    // root is returned by itself.
    return slash == 0 ? std::string("/") : trimmed.substr(0, slash);
}

std::string RelativePath(std::string_view folder, std::string_view path)
{
    // Both sides are normalized first, so "." and ".." steps do not count as differences. From
    // "/a/b" to "/a/c/d" gives "../c/d"; a rooted path against a relative one gives an empty text.
    const std::filesystem::path from = std::filesystem::path(std::string(folder)).lexically_normal();
    const std::filesystem::path to = std::filesystem::path(std::string(path)).lexically_normal();
    return to.lexically_relative(from).generic_string();
}

sr::Ref<sr::String> ReadTextFile(const std::string& path)
{
    if (!GamePlatform::FileUtil::FileExists(path))
        sr::Throw<sr::FileNotFoundException>("Could not find file \"" + path + "\"");
    // Checked before reading, so an oversized file is never loaded; one of exactly 64 MiB still
    // passes.
    if (GamePlatform::FileUtil::FileSize(path) > kMaxTextFileBytes)
        sr::Throw<sr::IOException>("The file \"" + path + "\" is too large to read as text");
    const sr::Ref<sr::Array<uint8_t>> bytes = GamePlatform::FileUtil::ReadAllBytes(path);
    if (!bytes)
        sr::Throw<sr::IOException>("The file \"" + path + "\" cannot be read");
    return sr::String::FromUtf8(std::string_view(reinterpret_cast<const char*>(bytes->begin()), bytes->Length()));
}

void WriteTextFile(const std::string& path, std::string_view utf8)
{
    if (!GamePlatform::FileUtil::WriteAllBytes(path, reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size()))
        sr::Throw<sr::IOException>("The file \"" + path + "\" cannot be written");
}

} // namespace KolviProjectFiles
