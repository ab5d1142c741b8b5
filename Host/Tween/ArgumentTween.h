#pragma once
// The kit's table-driven face: a tween described by a table of named arguments, as scripts
// written against table-driven tween calls pass it. One tween: `ScaleBy`, the object's local
// scale multiplied by "amount" over "time" seconds, with the ease "easetype" and the loop
// "looptype". Unknown keys, wrong value kinds and unknown names are refused with an error line.
#include <initializer_list>
#include <map>
#include <string>
#include <variant>

#include "Host/Tween/Tween.h"

namespace Tweening
{
using ArgumentValue = std::variant<float, std::string>;

class ArgumentTable
{
public:
    static constexpr const char* kAmountKey = "amount";
    static constexpr const char* kEaseKey = "easetype";
    static constexpr const char* kLoopKey = "looptype";
    static constexpr const char* kTimeKey = "time";

    // The table of the pairs; a later pair of a key replaces the earlier.
    static ArgumentTable Hash(std::initializer_list<std::pair<const char*, ArgumentValue>> pairs);

    const std::map<std::string, ArgumentValue>& Entries() const { return m_Entries; }

private:
    std::map<std::string, ArgumentValue> m_Entries;
};

// Null, with one error line, for a table the kit refuses.
sr::Ref<Tweener> ScaleBy(KolviEngine::GameObject* target, const ArgumentTable& arguments);
} // namespace Tweening
