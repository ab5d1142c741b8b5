#include "Host/Tween/ArgumentTween.h"

#include <algorithm>
#include <array>
#include <utility>

#include "ScriptAPI/Core/Logging.h"

namespace Tweening
{
namespace
{
constexpr std::array<std::pair<const char*, Ease>, 8> kEaseNames{{
    {"linear", Ease::Linear},
    {"easeInSine", Ease::InSine},
    {"easeOutSine", Ease::OutSine},
    {"easeInOutSine", Ease::InOutSine},
    {"easeInQuad", Ease::InQuad},
    {"easeOutQuad", Ease::OutQuad},
    {"easeInBack", Ease::InBack},
    {"easeOutBack", Ease::OutBack},
}};
// Loop counts of the loop names: once, or endless restarts or back and forth.
struct LoopName
{
    const char* name;
    int32_t loops;
    LoopType type;
};
constexpr std::array<LoopName, 3> kLoopNames{{
    {"none", 1, LoopType::Restart},
    {"loop", -1, LoopType::Restart},
    {"pingPong", -1, LoopType::Yoyo},
}};

sr::Ref<Tweener> Refuse(const std::string& why)
{
    KolviEngine::Debug::LogError(sr::Autorelease(sr::String::FromUtf8("ScaleBy: " + why)));
    return nullptr;
}
} // namespace

ArgumentTable ArgumentTable::Hash(std::initializer_list<std::pair<const char*, ArgumentValue>> pairs)
{
    ArgumentTable table;
    for (const auto& [key, value] : pairs)
        table.m_Entries[key] = value;
    return table;
}

sr::Ref<Tweener> ScaleBy(KolviEngine::GameObject* target, const ArgumentTable& arguments)
{
    if (!KolviEngine::Object::IsTruthy(target))
        return Refuse("no target");
    float amount = 1, seconds = 1;
    Ease ease = Ease::Linear;
    LoopName loop = kLoopNames[0];
    for (const auto& [key, value] : arguments.Entries())
    {
        const float* number = std::get_if<float>(&value);
        const std::string* name = std::get_if<std::string>(&value);
        if (key == ArgumentTable::kAmountKey && number)
            amount = *number;
        else if (key == ArgumentTable::kTimeKey && number && *number >= 0)
            seconds = *number;
        else if (key == ArgumentTable::kEaseKey && name)
        {
            const auto found = std::find_if(kEaseNames.begin(), kEaseNames.end(),
                                            [&](const auto& entry) { return *name == entry.first; });
            if (found == kEaseNames.end())
                return Refuse("unknown ease " + *name);
            ease = found->second;
        }
        else if (key == ArgumentTable::kLoopKey && name)
        {
            const auto found = std::find_if(kLoopNames.begin(), kLoopNames.end(),
                                            [&](const LoopName& entry) { return *name == entry.name; });
            if (found == kLoopNames.end())
                return Refuse("unknown loop " + *name);
            loop = *found;
        }
        else
            return Refuse("bad argument " + key);
    }
    const sr::Ref<KolviEngine::Transform> transform = target->get_transform();
    const KolviEngine::Vector3 start = transform->get_localScale();
    const sr::Ref<Tweener> tween = DOScale(transform.Get(), start * amount, seconds);
    tween->SetEase(ease);
    tween->SetLoops(loop.loops, loop.type);
    return tween;
}
} // namespace Tweening
