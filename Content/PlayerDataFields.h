#pragma once
// The fields of global managers that a player data description may set, by class and field
// name. The content library knows no manager's fields: the program that links the manager
// classes (the content tool) hands the table of those it can set to the description parser.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

class Object;

using PlayerDataValue = std::variant<int64_t, bool, std::string>;

enum class PlayerDataValueKind
{
    kInteger,
    kBoolean,
    kText,
};

struct PlayerDataField
{
    PlayerDataValueKind kind = PlayerDataValueKind::kInteger;
    // A list takes each word of the statement as one element (none empties it); a single text
    // takes the rest of the line, a single number or boolean one word.
    bool list = false;
    // The integers accepted, both ends included.
    int64_t minimum = INT32_MIN;
    int64_t maximum = INT32_MAX;
    // Gives the object, of the field's class, the parsed values: exactly one for a single field.
    std::function<void(Object&, const std::vector<PlayerDataValue>&)> apply;
};

// Class name -> field name -> field.
using PlayerDataFieldTable = std::map<std::string, std::map<std::string, PlayerDataField>>;
