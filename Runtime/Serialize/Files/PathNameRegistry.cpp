/*
 * Maps paths to small indices and redirects paths to other places. The registry looks up a
 * lower-case key in a map and keeps the first spelling in a vector under the same index. The remap
 * table is a sorted vector searched by halves, so its insertions and lookups must share one
 * ordering.
 */
#include "Runtime/Serialize/Files/PathNameRegistry.h"

#include <algorithm>

#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Files/FileSystem.h"

std::string ToLowerASCII(const std::string& text)
{
    std::string lower = text;
    for (char& c : lower)
    {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return lower;
}

int32_t PathNameRegistry::InsertPathName(const std::string& path, bool create)
{
    const std::string key = ToLowerASCII(path);
    const auto found = m_IndexByPath.find(key);
    if (found != m_IndexByPath.end())
        return found->second;
    if (!create)
        return -1;
    // The new index is the vector's size before the push, so the map entry and the vector position
    // agree. Paths are never removed, which keeps indices valid.
    const int32_t index = int32_t(m_Paths.size());
    m_IndexByPath.emplace(key, index);
    m_Paths.push_back(path);
    return index;
}

const std::string& PathNameRegistry::IndexToPathName(int32_t index) const
{
    // The result is a reference, so the empty answer needs a string that outlives the call.
    static const std::string kNone;
    return index >= 0 && size_t(index) < m_Paths.size() ? m_Paths[size_t(index)] : kNone;
}

FileIdentifier PathNameRegistry::IndexToFileIdentifier(int32_t index) const
{
    FileIdentifier identifier;
    identifier.pathName = IndexToPathName(index);
    return identifier;
}

namespace
{
// Orders by the same comparison that later tests for equality; a different one here would make the
// search miss existing pairs.
bool SourceLess(const std::pair<std::string, std::string>& pair, const std::string& from)
{
    return StrICmp(pair.first.c_str(), from.c_str()) < 0;
}
} // namespace

void PathRemapTable::SetPathRemap(const std::string& from, const std::string& to)
{
    // Gives the pair itself or the place where it belongs, so inserting there keeps the vector
    // sorted. To change a target, a caller must first remove the pair with an empty one.
    const auto found = std::lower_bound(m_Remaps.begin(), m_Remaps.end(), from, SourceLess);
    const bool present = found != m_Remaps.end() && StrICmp(found->first.c_str(), from.c_str()) == 0;
    if (to.empty())
    {
        if (present)
            m_Remaps.erase(found);
    }
    else if (!present)
    {
        m_Remaps.insert(found, {from, to});
    }
}

std::string PathRemapTable::RemapPath(const std::string& path) const
{
    const auto found = std::lower_bound(m_Remaps.begin(), m_Remaps.end(), path, SourceLess);
    if (found != m_Remaps.end() && StrICmp(found->first.c_str(), path.c_str()) == 0)
        return found->second;
    return GetFileSystem().ToAbsolutePath(path.c_str());
}
