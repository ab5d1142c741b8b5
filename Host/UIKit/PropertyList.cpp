#include "Host/UIKit/PropertyList.h"

#include <charconv>

namespace uikit
{

namespace
{
constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view text)
{
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Splits "[a, b]" into its items; null when an item is empty.
std::optional<PropertyList::Array> ParseArray(std::string_view inside)
{
    PropertyList::Array items;
    if (Trim(inside).empty())
        return items;
    while (true)
    {
        const size_t comma = inside.find(',');
        const std::string_view item = Trim(inside.substr(0, comma));
        if (item.empty())
            return std::nullopt;
        items.emplace_back(item);
        if (comma == std::string_view::npos)
            return items;
        inside.remove_prefix(comma + 1);
    }
}
} // namespace

std::optional<PropertyList> PropertyList::Parse(std::string_view text, const std::string& sourceName, std::string& error)
{
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    PropertyList list;
    size_t lineNumber = 0;
    while (!text.empty())
    {
        ++lineNumber;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);

        const auto fail = [&](const std::string& what) {
            error = sourceName + ":" + std::to_string(lineNumber) + ": " + what;
            return std::nullopt;
        };
        if (line.find('\0') != std::string_view::npos)
            return fail("unexpected NUL character");
        line = Trim(line);
        if (line.empty() || line.front() == '#')
            continue;
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return fail("expected 'key = value'");
        const std::string key(Trim(line.substr(0, equals)));
        if (key.empty())
            return fail("missing key before '='");
        if (key.find_first_of(" \t#") != std::string::npos)
            return fail("key '" + key + "' contains a blank or '#'");
        if (list.Contains(key))
            return fail("key '" + key + "' appears twice");
        const std::string_view value = Trim(line.substr(equals + 1));
        if (!value.starts_with('['))
        {
            list.m_Values.emplace(key, std::string(value));
            continue;
        }
        if (!value.ends_with(']'))
            return fail("array of key '" + key + "' has no closing ']'");
        auto items = ParseArray(value.substr(1, value.size() - 2));
        if (!items)
            return fail("array of key '" + key + "' has an empty item");
        list.m_Values.emplace(key, std::move(*items));
    }
    return list;
}

std::vector<std::string> PropertyList::GetKeys() const
{
    std::vector<std::string> keys;
    for (const auto& entry : m_Values)
        keys.push_back(entry.first);
    return keys;
}

std::optional<std::string> PropertyList::GetString(const std::string& key) const
{
    const auto found = m_Values.find(key);
    if (found == m_Values.end() || !std::holds_alternative<std::string>(found->second))
        return std::nullopt;
    return std::get<std::string>(found->second);
}

std::optional<bool> PropertyList::GetBool(const std::string& key) const
{
    const auto text = GetString(key);
    if (!text)
        return std::nullopt;
    if (*text == "true" || *text == "YES" || *text == "1")
        return true;
    if (*text == "false" || *text == "NO" || *text == "0")
        return false;
    return std::nullopt;
}

std::optional<int64_t> PropertyList::GetInteger(const std::string& key) const
{
    const auto text = GetString(key);
    if (!text || text->empty())
        return std::nullopt;
    const bool plus = text->front() == '+';
    if (plus && text->starts_with("+-"))
        return std::nullopt;
    const char* begin = text->data() + (plus ? 1 : 0);
    const char* end = text->data() + text->size();
    int64_t value = 0;
    const auto [stop, status] = std::from_chars(begin, end, value);
    if (status != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

std::optional<PropertyList::Array> PropertyList::GetArray(const std::string& key) const
{
    const auto found = m_Values.find(key);
    if (found == m_Values.end() || !std::holds_alternative<Array>(found->second))
        return std::nullopt;
    return std::get<Array>(found->second);
}

} // namespace uikit
