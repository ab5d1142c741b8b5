#pragma once
// Paths of the hall's prefabs as the writer takes them: a child's path under the prefab's root.
#include <string>

namespace HallContent
{
// The last part of a path: a prefab's own name, or a child's.
inline std::string LastPart(const char* path)
{
    const std::string full = path;
    return full.substr(full.rfind('/') + 1);
}

// The path of the child's parent under the prefab's root, given the root's path.
inline std::string ParentOf(const std::string& root, const char* childPath)
{
    const std::string child = childPath;
    const size_t slash = child.rfind('/');
    return slash == std::string::npos ? root : root + "/" + child.substr(0, slash);
}
} // namespace HallContent
