/*
 * Builds and takes apart path names purely as text, so "." and ".." get no special treatment. The
 * functions that return a string take views and hand back a new one, so a result never points into
 * its input. SkipPathPrefix instead returns a pointer into the caller's text, and
 * ConvertBackslashes rewrites its buffer.
 */
#include "Runtime/Core/Utilities/PathUtilities.h"

#include <cstring>

namespace
{
bool BeginsWithSlash(std::string_view text)
{
    return !text.empty() && text.front() == '/';
}

std::string Concat(std::string_view a, std::string_view separator, std::string_view b)
{
    std::string result;
    result.reserve(a.size() + separator.size() + b.size());
    result.append(a).append(separator).append(b);
    return result;
}
} // namespace

std::string JoinPath(std::string_view a, std::string_view b)
{
    if (a.empty())
        return std::string(b);
    if (b.empty())
        return std::string(a);
    // At most one slash is taken off b: "a/" and "/b" give "a/b", while "x/" and "//y" keep a
    // double slash as "x//y".
    if (a.back() == '/')
        return Concat(a, "", BeginsWithSlash(b) ? b.substr(1) : b);
    return Concat(a, BeginsWithSlash(b) ? "" : "/", b);
}

std::string AppendExtension(std::string_view path, std::string_view extension)
{
    if (extension.empty())
        return std::string(path);
    return Concat(path, ".", extension);
}

std::string GetExtension(std::string_view path)
{
    // Searching for both characters at once finds whichever comes last. In "a.b/c" that is the
    // slash, so the dot belongs to a directory and there is no extension.
    const size_t position = path.find_last_of("./");
    if (position == std::string_view::npos || path[position] == '/')
        return std::string();
    return std::string(path.substr(position + 1));
}

std::string RemoveExtension(std::string_view path)
{
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    // A dot before the last slash is part of a directory name. A leading dot counts as an
    // extension, so ".profile" becomes empty.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && slash > dot))
        return std::string(path);
    return std::string(path.substr(0, dot));
}

std::string ParentPath(std::string_view path)
{
    // Trailing slashes are passed over first, so "a/b/" is treated as "a/b" and its parent is "a".
    const size_t lastKept = path.find_last_not_of('/');
    if (lastKept == std::string_view::npos)
        return std::string();
    const size_t separator = path.rfind('/', lastKept);
    if (separator == std::string_view::npos)
        return std::string();
    // A run of slashes before the last component is dropped whole: "a//b" gives "a". If nothing
    // but slashes precedes it, as in "//a", the parent is the root.
    const size_t parentEnd = path.find_last_not_of('/', separator);
    if (parentEnd == std::string_view::npos)
        return std::string("/");
    return std::string(path.substr(0, parentEnd + 1));
}

std::string LastPathComponent(std::string_view path)
{
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string PathAfterFirstSlash(std::string_view path)
{
    const size_t slash = path.find('/');
    return std::string(slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1));
}

std::string StripLeadingSlash(std::string_view path)
{
    // The size test comes first because path[1] is read after it.
    if (path.size() > 1 && path[0] == '/' && path[1] != '/')
        return std::string(path.substr(1));
    return std::string(path);
}

void ConvertBackslashes(char* text)
{
    if (!text)
        return;
    for (; *text; ++text)
        if (*text == '\\')
            *text = '/';
}

const char* SkipPathPrefix(const char* text, const char* prefix, size_t prefixLength, bool atStart)
{
    if (!text || !prefix)
        return text;
    const std::string_view whole(text);
    // strnlen stops at the prefix's terminator, so wanted can be shorter than prefixLength; the
    // match at the start then fails.
    const std::string_view wanted(prefix, strnlen(prefix, prefixLength));
    const char* position = text;
    if (atStart)
    {
        if (whole.starts_with(wanted) && wanted.size() == prefixLength)
            position = text + prefixLength;
    }
    else if (const size_t found = whole.find(wanted); found != std::string_view::npos)
    {
        position = text + found + wanted.size();
    }
    // This runs without a match too, so "//abc" comes back as "abc".
    while (*position == '/')
        ++position;
    return position;
}

std::vector<std::string> SplitNonEmpty(const char* text, size_t length, char separator)
{
    std::vector<std::string> pieces;
    if (!text)
        return pieces;
    const std::string_view range(text, length);
    size_t start = 0;
    // The last piece sets start to size + 1, which ends the loop; a start equal to size yields
    // only an empty piece.
    while (start <= range.size())
    {
        size_t end = range.find(separator, start);
        if (end == std::string_view::npos)
            end = range.size();
        if (end > start)
            pieces.emplace_back(range.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}
