#pragma once
// Paths of the hall's prefabs as the writer takes them (a child's path under the prefab's root),
// and the plain tint of their buttons.
#include <string>

#include "Content/Demo/UiSceneWriter.h"

namespace HallContent
{
// The last part of a path: a prefab's own name, or a child's.
inline std::string LastPart(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

// The path of the child's parent under the prefab's root, given the root's path.
inline std::string ParentOf(const std::string& root, const std::string& childPath)
{
    const size_t slash = childPath.rfind('/');
    return slash == std::string::npos ? root : root + "/" + childPath.substr(0, slash);
}
// A button with nothing to confirm or cancel.
inline const KolviEngine::Color kPlainTint = UiContent::ScriptColor(0.9f, 0.9f, 0.9f);
} // namespace HallContent
