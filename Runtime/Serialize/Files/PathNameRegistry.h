#pragma once
// The registry that gives every serialized file the engine knows a small dense index, and the
// table that redirects registered paths to where the files really lie. The persistent manager
// keeps both and opens files through RemapPath. Paths are keyed ignoring ASCII letter case; the
// spelling registered first is the one kept.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Serialize/Files/SerializedFile.h"

class PathNameRegistry
{
public:
    // The path's index; a new one when create is set and the path is unknown, else -1.
    int32_t InsertPathName(const std::string& path, bool create);
    // Only the path counts; the GUID and type are ignored.
    int32_t InsertFileIdentifier(const FileIdentifier& identifier, bool create)
    {
        return InsertPathName(identifier.pathName, create);
    }
    // "" for an index that was never handed out.
    const std::string& IndexToPathName(int32_t index) const;
    // The path with a zero GUID and type 0.
    FileIdentifier IndexToFileIdentifier(int32_t index) const;
    int32_t GetPathCount() const { return int32_t(m_Paths.size()); }

private:
    std::map<std::string, int32_t> m_IndexByPath;
    std::vector<std::string> m_Paths;
};

class PathRemapTable
{
public:
    // An empty target removes the pair of from; an existing pair is kept unchanged.
    void SetPathRemap(const std::string& from, const std::string& to);
    // The target of the pair whose source equals the path ignoring case, else the file
    // system's absolute form of the path.
    std::string RemapPath(const std::string& path) const;

private:
    // Sorted by source under case-insensitive comparison.
    std::vector<std::pair<std::string, std::string>> m_Remaps;
};

// ASCII A-Z turned into a-z; other bytes unchanged.
std::string ToLowerASCII(const std::string& text);
