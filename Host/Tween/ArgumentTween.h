#pragma once
// The kit's table-driven face: a tween described by a table of named arguments, as scripts
// written against table-driven tween calls pass it. `ScaleBy` multiplies the object's local
// scale by "amount"; `MoveTo` and `RotateTo` take it to "position" or "rotation" (Euler degrees),
// in its parent's space with "islocal" non-zero, else in the world's, and then send "oncomplete"
// (a method name) to the object. Each runs over "time" seconds with the ease "easetype" and the
// loop "looptype". An ease is a name or a number of the face's own table (0 and 21 linear, 4
// out-cubic);
// an unknown number eases linearly with one warning line. Unknown keys, wrong value kinds and
// unknown names are refused with an error line.
#include <initializer_list>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "Host/Tween/Tween.h"

namespace Tweening
{
using ArgumentValue = std::variant<float, std::string, KolviEngine::Vector3, std::vector<KolviEngine::Vector3>>;

class ArgumentTable
{
public:
    static constexpr const char* kAmountKey = "amount";
    static constexpr const char* kEaseKey = "easetype";
    static constexpr const char* kLoopKey = "looptype";
    static constexpr const char* kTimeKey = "time";
    static constexpr const char* kPositionKey = "position";
    static constexpr const char* kRotationKey = "rotation";
    static constexpr const char* kLocalKey = "islocal";
    static constexpr const char* kCompleteKey = "oncomplete";
    // A move along "path" (its nodes, see `TweenPath`) in place of "position", at "speed" units a
    // second in place of "time"; with "movetopath" zero it starts on the first node, else it
    // moves onto the path from where the object stands.
    static constexpr const char* kPathKey = "path";
    static constexpr const char* kSpeedKey = "speed";
    static constexpr const char* kMoveToPathKey = "movetopath";

    // The table of the pairs; a later pair of a key replaces the earlier.
    static ArgumentTable Hash(std::initializer_list<std::pair<const char*, ArgumentValue>> pairs);

    const std::map<std::string, ArgumentValue>& Entries() const { return m_Entries; }

private:
    std::map<std::string, ArgumentValue> m_Entries;
};

// Each is null, with one error line, for a table the kit refuses.
sr::Ref<Tweener> ScaleBy(KolviEngine::GameObject* target, const ArgumentTable& arguments);
sr::Ref<Tween> MoveTo(KolviEngine::GameObject* target, const ArgumentTable& arguments);
sr::Ref<Tweener> RotateTo(KolviEngine::GameObject* target, const ArgumentTable& arguments);
} // namespace Tweening
