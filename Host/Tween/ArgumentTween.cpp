#include "Host/Tween/ArgumentTween.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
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

// The face's own ease numbers.
constexpr std::array<std::pair<int32_t, Ease>, 2> kEaseNumbers{{
    {0, Ease::Linear},
    {4, Ease::OutCubic},
}};

sr::Ref<Tweener> Refuse(const char* call, const std::string& why)
{
    KolviEngine::Debug::LogError(sr::Autorelease(sr::String::FromUtf8(std::string(call) + ": " + why)));
    return nullptr;
}

// The arguments of one call, read from its table with the defaults of the face.
struct Arguments
{
    float amount = 1;
    float seconds = 1;
    Ease ease = Ease::Linear;
    LoopName loop = kLoopNames[0];
    std::optional<KolviEngine::Vector3> to;
    bool local = false;
    std::string onComplete;
};

// The table's arguments, or the reason it is refused; `toKey` is the call's end value key (none
// for a scale).
std::variant<Arguments, std::string> Read(const char* call, const ArgumentTable& table, const char* toKey)
{
    Arguments read;
    for (const auto& [key, value] : table.Entries())
    {
        const float* number = std::get_if<float>(&value);
        const std::string* name = std::get_if<std::string>(&value);
        const KolviEngine::Vector3* vector = std::get_if<KolviEngine::Vector3>(&value);
        if (!toKey && key == ArgumentTable::kAmountKey && number)
            read.amount = *number;
        else if (toKey && key == toKey && vector)
            read.to = *vector;
        else if (toKey && key == ArgumentTable::kLocalKey && number)
            read.local = *number != 0;
        else if (toKey && key == ArgumentTable::kCompleteKey && name)
            read.onComplete = *name;
        else if (key == ArgumentTable::kTimeKey && number && *number >= 0)
            read.seconds = *number;
        else if (key == ArgumentTable::kEaseKey && name)
        {
            const auto found = std::find_if(kEaseNames.begin(), kEaseNames.end(),
                                            [&](const auto& entry) { return *name == entry.first; });
            if (found == kEaseNames.end())
                return "unknown ease " + *name;
            read.ease = found->second;
        }
        else if (key == ArgumentTable::kEaseKey && number)
        {
            const auto found = std::find_if(kEaseNumbers.begin(), kEaseNumbers.end(),
                                            [&](const auto& entry) { return float(entry.first) == *number; });
            if (found == kEaseNumbers.end())
                KolviEngine::Debug::LogWarning(sr::Autorelease(
                    sr::String::FromUtf8(std::string(call) + ": ease number " + std::to_string(*number) + " eases linearly")));
            read.ease = found == kEaseNumbers.end() ? Ease::Linear : found->second;
        }
        else if (key == ArgumentTable::kLoopKey && name)
        {
            const auto found = std::find_if(kLoopNames.begin(), kLoopNames.end(),
                                            [&](const LoopName& entry) { return *name == entry.name; });
            if (found == kLoopNames.end())
                return "unknown loop " + *name;
            read.loop = *found;
        }
        else
            return "bad argument " + key;
    }
    if (toKey && !read.to)
        return std::string("no ") + toKey;
    return read;
}

// The tween with the table's ease, loops and completion message to the object.
sr::Ref<Tweener> Configure(const sr::Ref<Tweener>& tween, const Arguments& read, KolviEngine::GameObject* target)
{
    tween->SetEase(read.ease);
    tween->SetLoops(read.loop.loops, read.loop.type);
    if (!read.onComplete.empty())
    {
        const sr::Ref<KolviEngine::GameObject> object(target);
        const sr::Ref<sr::String> method = sr::String::FromUtf8(read.onComplete);
        tween->OnComplete(TweenCallback::FromLambda([object, method] {
            if (KolviEngine::Object::IsTruthy(object.Get()))
                object->SendMessage(method.Get());
        }));
    }
    return tween;
}

// One call over its table: the checks, then the tween `make` builds on the object's transform.
template<class Make>
sr::Ref<Tweener> Build(const char* call, KolviEngine::GameObject* target, const ArgumentTable& table, const char* toKey,
                       Make&& make)
{
    if (!KolviEngine::Object::IsTruthy(target))
        return Refuse(call, "no target");
    std::variant<Arguments, std::string> read = Read(call, table, toKey);
    if (const std::string* why = std::get_if<std::string>(&read))
        return Refuse(call, *why);
    const Arguments& arguments = std::get<Arguments>(read);
    const sr::Ref<KolviEngine::Transform> transform = target->get_transform();
    return Configure(make(transform.Get(), arguments), arguments, target);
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
    return Build("ScaleBy", target, arguments, nullptr, [](KolviEngine::Transform* transform, const Arguments& read) {
        return DOScale(transform, transform->get_localScale() * read.amount, read.seconds);
    });
}

sr::Ref<Tweener> MoveTo(KolviEngine::GameObject* target, const ArgumentTable& arguments)
{
    return Build("MoveTo", target, arguments, ArgumentTable::kPositionKey,
                 [](KolviEngine::Transform* transform, const Arguments& read) {
                     const sr::Ref<KolviEngine::Transform> parent = transform->get_parent();
                     const KolviEngine::Vector3 end =
                         read.local || !parent ? *read.to : parent->InverseTransformPoint(*read.to);
                     return DOLocalMove(transform, end, read.seconds);
                 });
}

sr::Ref<Tweener> RotateTo(KolviEngine::GameObject* target, const ArgumentTable& arguments)
{
    return Build("RotateTo", target, arguments, ArgumentTable::kRotationKey,
                 [](KolviEngine::Transform* transform, const Arguments& read) {
                     const sr::Ref<KolviEngine::Transform> parent = transform->get_parent();
                     const KolviEngine::Vector3 end =
                         read.local || !parent ? *read.to
                                               : (KolviEngine::Quaternion::Inverse(parent->get_rotation()) *
                                                  KolviEngine::Quaternion::Euler(*read.to))
                                                     .get_eulerAngles();
                     return DOLocalRotate(transform, end, read.seconds);
                 });
}
} // namespace Tweening
