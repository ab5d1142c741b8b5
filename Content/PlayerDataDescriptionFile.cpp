/*
 * Fills a player data description from text, one statement a line. A cursor hands out the line's
 * words, the keyword picks a branch, and that branch checks its fields before it changes the
 * description. Errors travel up as strings, "" meaning success, and the first one ends the parse
 * with its line number in front. Manager fields are queued as configure steps, while tag and layer
 * lines are gathered in one record that becomes a single step after the last line.
 */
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

// Gathers the tag, layer and sorting layer lines in file order until the tag manager exists.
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
        // The sorting layers are handed over as one whole list; with none given, the manager keeps
        // those it has.
        if (!sortingLayers.empty())
            manager.SetSortingLayers(sortingLayers);
    }
};

// The words of one statement: the keyword, then fields taken one by one or as the line's rest.
class Statement
{
public:
    explicit Statement(const std::string& line) : m_Line(line) {}

    // Returns "" at the end of the line, which callers take as a missing field. The position moves
    // past the word, so the order of calls is the order of the fields.
    std::string Word()
    {
        SkipSpaces();
        const size_t start = m_Position;
        while (m_Position < m_Line.size() && !IsSpace(m_Line[m_Position]))
            ++m_Position;
        return m_Line.substr(start, m_Position - start);
    }
    // The whole word has to be a number that fits 64 bits: "12" and "-3" pass, while "12x", "+5"
    // and a missing word fail. Use value only when this returns true, since "12x" still stores 12
    // in it.
    bool Number(int64_t& value)
    {
        const std::string word = Word();
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        return !word.empty() && error == std::errc() && end == word.data() + word.size();
    }
    // Keeps inner spaces and drops outer ones, so "  My Tag " gives "My Tag". It uses up the line,
    // so nothing can be read after it.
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
    // std::getline leaves the carriage return of a "\r\n" line end in place; counting it as a
    // space keeps it out of words and names.
    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }
    void SkipSpaces()
    {
        while (m_Position < m_Line.size() && IsSpace(m_Line[m_Position]))
            ++m_Position;
    }

    // A reference, not a copy: the line has to outlive the statement and stay unchanged while it
    // is read.
    const std::string& m_Line;
    size_t m_Position = 0;
};

// Points into the description itself, so pushing to the result adds the object there; null for a
// file name that takes no objects.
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

// Gives one part more than there are commas and keeps empty parts: "A,,B" gives "A", "" and "B".
std::vector<std::string> SplitCommas(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        parts.push_back(text.substr(start, comma - start));
    parts.push_back(text.substr(start));
    return parts;
}

// One value of the field from a word; "" when it fits.
std::string ParseValue(const PlayerDataField& field, const std::string& word, const std::string& fieldName,
                       PlayerDataValue& value)
{
    switch (field.kind)
    {
    case PlayerDataValueKind::kInteger:
    {
        int64_t number = 0;
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
        // Both limits are allowed values: with a range of 0 to 31, "0" and "31" pass and "32" is
        // refused. The end check also refuses a number with trailing characters.
        if (word.empty() || error != std::errc() || end != word.data() + word.size() || number < field.minimum ||
            number > field.maximum)
            return FormatString("'%s' takes whole numbers from %lld to %lld", fieldName.c_str(),
                                (long long)field.minimum, (long long)field.maximum);
        value = number;
        return "";
    }
    case PlayerDataValueKind::kBoolean:
        // Exact, lower-case words only: "True" and "1" are refused.
        if (word != "true" && word != "false")
            return FormatString("'%s' takes true or false", fieldName.c_str());
        value = word == "true";
        return "";
    case PlayerDataValueKind::kText:
        value = word;
        return "";
    }
    return "";
}

// set <class> <field> <values>: the field's values, checked now, applied when the manager is
// written.
std::string ParseSetStatement(Statement& statement, PlayerDataDescription& description,
                              const PlayerDataFieldTable& fields)
{
    const std::string className = statement.Word();
    const std::string fieldName = statement.Word();
    if (className.empty() || fieldName.empty())
        return "a set statement needs a class, a field and its value";
    const auto ofClass = fields.find(className);
    if (ofClass == fields.end())
        return FormatString("no field of '%s' can be set", className.c_str());
    const auto found = ofClass->second.find(fieldName);
    if (found == ofClass->second.end())
        return FormatString("'%s' has no field '%s' that can be set", className.c_str(), fieldName.c_str());
    const PlayerDataField& field = found->second;

    std::vector<std::string> words;
    // A list takes words up to the end of the line and may be empty. A single text takes the rest
    // of the line with its spaces, so "My Game" is one value there but two in a list.
    if (field.list)
        for (std::string word = statement.Word(); !word.empty(); word = statement.Word())
            words.push_back(word);
    else
        words.push_back(field.kind == PlayerDataValueKind::kText ? statement.Rest() : statement.Word());
    // A field that is not a list has exactly one entry in words, so words[0] exists.
    if (!field.list && words[0].empty())
        return FormatString("'%s' needs a value", fieldName.c_str());
    std::vector<PlayerDataValue> values(words.size());
    // Every value is checked before the step is added, so a refused set statement leaves the
    // description as it was.
    for (size_t index = 0; index < words.size(); ++index)
        if (std::string error = ParseValue(field, words[index], fieldName, values[index]); !error.empty())
            return error;
    // The step holds its own copies of the apply function and the values, so it doesn't depend on
    // the field table or this call's locals when it runs.
    description.GlobalManager(className).AddConfigureStep(
        [apply = field.apply, values = std::move(values)](Object& object) { apply(object, values); });
    return "";
}

// "" when the statement was taken.
std::string ParseStatement(Statement& statement, PlayerDataDescription& description, TagSettings& tags,
                           const PlayerDataFieldTable& fields)
{
    const std::string keyword = statement.Word();
    int64_t number = 0;
    if (keyword == "version")
    {
        // Compared as 64 bits before the cast, so a huge number is refused instead of wrapping
        // into the range.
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
        // The limits are those of uint32_t, so the cast below loses nothing: 4294967295 is taken
        // and 4294967296 is refused.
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
        // No configure function: the description carries only the object's class and identifier.
        objects->push_back({className, number, nullptr});
    }
    else if (keyword == "game-object")
    {
        if (statement.Word() != kFirstLevelFileName)
            return FormatString("game objects go to '%s'", kFirstLevelFileName);
        if (!statement.Number(number) || number <= 0)
            return "a game object needs a positive local identifier";
        const std::string components = statement.Word();
        // The components are one word joined by commas and the name is what follows:
        // "Transform,Camera Main Camera" gives two components and the name "Main Camera".
        const std::string name = statement.Rest();
        if (components.empty() || name.empty())
            return "a game object needs its components and its name";
        description.levelGameObjects.push_back({number, name, SplitCommas(components), nullptr});
    }
    else if (keyword == "set")
    {
        if (std::string error = ParseSetStatement(statement, description, fields); !error.empty())
            return error;
    }
    else
        return FormatString("unknown statement '%s'", keyword.c_str());
    // Catches extra words after a complete statement, such as a second number after the version.
    // The statement has already taken effect here, so a caller that gets an error holds a partly
    // filled description.
    return statement.AtEnd() ? "" : "unexpected text at the end";
}
} // namespace

std::string ParsePlayerDataDescription(const std::string& text, PlayerDataDescription& description,
                                       const PlayerDataFieldTable& fields)
{
    // Shared with the configure step below, which runs after this function has returned.
    auto tags = std::make_shared<TagSettings>();
    std::istringstream lines(text);
    std::string line;
    // Blank and comment lines count too, so the number in an error is the line's place in the
    // text.
    for (int32_t number = 1; std::getline(lines, line); ++number)
    {
        Statement statement(line);
        // The second Statement reads the first word without moving the one that is parsed next.
        // Only a "#" at the start of a line's first word makes a comment; elsewhere it is ordinary
        // text.
        if (statement.AtEnd() || Statement(line).Word().starts_with('#'))
            continue;
        if (std::string error = ParseStatement(statement, description, *tags, fields); !error.empty())
            return FormatString("line %d: %s", number, error.c_str());
    }
    // Queued after the whole text is read, so these lines may stand anywhere in it. A text without
    // them doesn't ask for the tag manager here.
    if (!tags->tags.empty() || !tags->layers.empty() || !tags->sortingLayers.empty())
        description.GlobalManager(TagManager::kClassName).AddConfigureStep([tags](Object& object) {
            // For an object of another class the cast gives null and the step does nothing.
            if (TagManager* manager = dynamic_cast<TagManager*>(&object))
                tags->ApplyTo(*manager);
        });
    return "";
}
