#include "Content/PlayerDataDescriptionFile.h"

#include <charconv>
#include <memory>
#include <sstream>

#include "Runtime/Core/GameManagers/TagManager.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

namespace
{
// From version 8 on files name their target platform, which the player checks.
constexpr int32_t kOldestWrittenVersion = 8;

struct TagSettings
{
    std::vector<std::string> tags;
    std::vector<std::pair<int32_t, std::string>> layers;
    std::vector<SortingLayerEntry> sortingLayers;

    void ApplyTo(TagManager& manager) const
    {
        manager.RegisterUserTags(tags);
        for (const auto& [index, name] : layers)
            manager.RegisterDefaultLayer(index, name);
        if (!sortingLayers.empty())
            manager.SetSortingLayers(sortingLayers);
    }
};

// The words of one statement: the keyword, then fields taken one by one or as the line's rest.
class Statement
{
public:
    explicit Statement(const std::string& line) : m_Line(line) {}

    std::string Word()
    {
        SkipSpaces();
        const size_t start = m_Position;
        while (m_Position < m_Line.size() && !IsSpace(m_Line[m_Position]))
            ++m_Position;
        return m_Line.substr(start, m_Position - start);
    }
    bool Number(int64_t& value)
    {
        const std::string word = Word();
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        return !word.empty() && error == std::errc() && end == word.data() + word.size();
    }
    std::string Rest()
    {
        SkipSpaces();
        size_t end = m_Line.size();
        while (end > m_Position && IsSpace(m_Line[end - 1]))
            --end;
        const std::string rest = m_Line.substr(m_Position, end - m_Position);
        m_Position = m_Line.size();
        return rest;
    }
    bool AtEnd()
    {
        SkipSpaces();
        return m_Position == m_Line.size();
    }

private:
    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }
    void SkipSpaces()
    {
        while (m_Position < m_Line.size() && IsSpace(m_Line[m_Position]))
            ++m_Position;
    }

    const std::string& m_Line;
    size_t m_Position = 0;
};

std::vector<PlayerDataObject>* ObjectsOfFile(PlayerDataDescription& description, const std::string& file)
{
    if (file == kGlobalGameManagerAssetsFileName)
        return &description.globalAssets;
    if (file == kFirstLevelFileName)
        return &description.levelObjects;
    if (file == kFirstSharedAssetsFileName)
        return &description.sharedAssets;
    return nullptr;
}

// "" when the statement was taken.
std::string ParseStatement(Statement& statement, PlayerDataDescription& description, TagSettings& tags)
{
    const std::string keyword = statement.Word();
    int64_t number = 0;
    if (keyword == "version")
    {
        if (!statement.Number(number) || number < kOldestWrittenVersion || number > kSerializedFileCurrentVersion)
            return FormatString("the version must be a number from %d to %d", kOldestWrittenVersion,
                                kSerializedFileCurrentVersion);
        description.layout.version = int32_t(number);
    }
    else if (keyword == "no-type-trees")
        description.layout.typeTrees = false;
    else if (keyword == "startup-managers")
        description.AddStartupManagers();
    else if (keyword == "manager")
    {
        const std::string name = statement.Word();
        if (name.empty())
            return "a manager needs its class name";
        description.GlobalManager(name);
    }
    else if (keyword == "tag")
    {
        const std::string name = statement.Rest();
        if (name.empty())
            return "a tag needs its name";
        tags.tags.push_back(name);
    }
    else if (keyword == "layer")
    {
        if (!statement.Number(number) || number < TagManager::kFirstUserLayer || number >= TagManager::kLayerCount)
            return "a user layer needs its index from 8 to 31";
        const std::string name = statement.Rest();
        if (name.empty())
            return "a layer needs its name";
        tags.layers.emplace_back(int32_t(number), name);
    }
    else if (keyword == "sorting-layer")
    {
        if (!statement.Number(number) || number < 0 || number > int64_t(UINT32_MAX))
            return "a sorting layer needs its unique identifier";
        const std::string name = statement.Rest();
        if (name.empty())
            return "a sorting layer needs its name";
        tags.sortingLayers.push_back({name, uint32_t(number)});
    }
    else if (keyword == "object")
    {
        std::vector<PlayerDataObject>* objects = ObjectsOfFile(description, statement.Word());
        if (!objects)
            return FormatString("objects go to '%s', '%s' or '%s'", kGlobalGameManagerAssetsFileName,
                                kFirstLevelFileName, kFirstSharedAssetsFileName);
        if (!statement.Number(number) || number <= 0)
            return "an object needs a positive local identifier";
        const std::string className = statement.Word();
        if (className.empty())
            return "an object needs its class name";
        objects->push_back({className, number, nullptr});
    }
    else
        return FormatString("unknown statement '%s'", keyword.c_str());
    return statement.AtEnd() ? "" : "unexpected text at the end";
}
} // namespace

std::string ParsePlayerDataDescription(const std::string& text, PlayerDataDescription& description)
{
    auto tags = std::make_shared<TagSettings>();
    std::istringstream lines(text);
    std::string line;
    for (int32_t number = 1; std::getline(lines, line); ++number)
    {
        Statement statement(line);
        if (statement.AtEnd() || Statement(line).Word().starts_with('#'))
            continue;
        if (std::string error = ParseStatement(statement, description, *tags); !error.empty())
            return FormatString("line %d: %s", number, error.c_str());
    }
    if (!tags->tags.empty() || !tags->layers.empty() || !tags->sortingLayers.empty())
        description.GlobalManager(TagManager::kClassName).configure = [tags](Object& object) {
            if (TagManager* manager = dynamic_cast<TagManager*>(&object))
                tags->ApplyTo(*manager);
        };
    return "";
}
