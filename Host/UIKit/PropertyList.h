#pragma once
// The application's property list in a plain text form, one entry a line:
//   # a comment line
//   CFBundleIdentifier = com.example.game
//   UIStatusBarHidden = true
//   UISupportedInterfaceOrientations = [UIInterfaceOrientationLandscapeRight, UIInterfaceOrientationLandscapeLeft]
// Keys are one word (no blanks, no '=' or '#'); a value is the rest of the line without the
// surrounding blanks, or, in brackets, a comma-separated list of such texts ("[]" is empty).
// Values are texts; the typed readers interpret them and answer nothing for a value of another
// form, so a wrong value reads as absent, never as a guess.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace uikit
{

class PropertyList
{
public:
    using Array = std::vector<std::string>;
    using Value = std::variant<std::string, Array>;

    // Null, with `error` naming the source and the line, for malformed text.
    static std::optional<PropertyList> Parse(std::string_view text, const std::string& sourceName, std::string& error);

    bool Contains(const std::string& key) const { return m_Values.count(key) != 0; }
    // Every key, in sorted order.
    std::vector<std::string> GetKeys() const;
    std::optional<std::string> GetString(const std::string& key) const;
    // "true", "YES", "1" and "false", "NO", "0".
    std::optional<bool> GetBool(const std::string& key) const;
    // A whole decimal number, optionally signed, that fits 64 bits.
    std::optional<int64_t> GetInteger(const std::string& key) const;
    std::optional<Array> GetArray(const std::string& key) const;

    void Set(const std::string& key, Value value) { m_Values[key] = std::move(value); }

private:
    std::map<std::string, Value> m_Values;
};

} // namespace uikit
