#pragma once
// Pure string functions on path names. The separator is always "/"; backslashes are turned
// into slashes once, with ConvertBackslashes, when a file entry is built. Nothing here touches
// the file system.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// a and b with exactly one "/" between them; only one duplicate slash is removed, so
// ("x/", "//y") gives "x//y". An empty side gives the other side unchanged.
std::string JoinPath(std::string_view a, std::string_view b);

// path + "." + extension, or path when the extension is empty.
std::string AppendExtension(std::string_view path, std::string_view extension);

// The text after the last "." of the last component, or empty when that component has none.
std::string GetExtension(std::string_view path);

// The path without the extension of its last component.
std::string RemoveExtension(std::string_view path);

// The path without its last component: "a/b/" gives "a", "/a" gives "/", "a" and "/" give "".
std::string ParentPath(std::string_view path);

// The text after the last "/" (the whole path when it has none, empty when it ends with "/").
std::string LastPathComponent(std::string_view path);

// The text after the first "/", or empty when there is none.
std::string PathAfterFirstSlash(std::string_view path);

// Drops one leading "/" unless the path is "/" itself or begins with "//".
std::string StripLeadingSlash(std::string_view path);

// Turns every backslash of a NUL-terminated text into "/", in place.
void ConvertBackslashes(char* text);

// Skips the prefix (compared over prefixLength characters) at the start of the text, or with
// atStart false its first occurrence anywhere, then every "/" that follows. Without a match the
// text is returned unchanged. Used to turn a full path into a path below a file system's root.
const char* SkipPathPrefix(const char* text, const char* prefix, size_t prefixLength, bool atStart);

// The non-empty pieces of the byte range between separators, in order.
std::vector<std::string> SplitNonEmpty(const char* text, size_t length, char separator);
