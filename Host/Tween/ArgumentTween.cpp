/*
 * Builds scale, move and rotate tweens from tables of named arguments. Each public call gives
 * `Build` its name for the log, the key of its end value and a lambda that makes the tween.
 * `Build` checks the target, has `Read` turn the table into typed `Arguments`, runs the lambda on
 * the object's transform and lets `Configure` add ease, loops and completion message. The table is
 * read in full before the lambda runs, so a refused call logs one error, returns null and leaves
 * the object as it was.
 */
#include "Host/Tween/ArgumentTween.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
constexpr std::array<std::pair<int32_t, Ease>, 3> kEaseNumbers{{
    {0, Ease::Linear},
    {4, Ease::OutCubic},
    {21, Ease::Linear},
}};

// Returns a nullptr_t so that `Build` can turn it into whichever reference type the call returns.
std::nullptr_t Refuse(const char* call, const std::string& why)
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
    std::optional<std::vector<KolviEngine::Vector3>> path;
    std::optional<float> speed;
    bool moveToPath = true;
    bool local = false;
    std::string onComplete;
};

// The table's arguments, or the reason it is refused; `toKey` is the call's end value key (none
// for a scale).
std::variant<Arguments, std::string> Read(const char* call, const ArgumentTable& table, const char* toKey)
{
    Arguments read;
    // The entries come from a std::map, so they are visited in key order. With several bad
    // arguments the error names the first by key, not the first one written.
    for (const auto& [key, value] : table.Entries())
    {
        // Each pointer is null unless the value holds that kind. The branches below test key and
        // kind together, so a known key with the wrong kind, or one out of range such as a speed
        // of 0 or a negative time, falls through to "bad argument".
        const float* number = std::get_if<float>(&value);
        const std::string* name = std::get_if<std::string>(&value);
        const KolviEngine::Vector3* vector = std::get_if<KolviEngine::Vector3>(&value);
        const auto* nodes = std::get_if<std::vector<KolviEngine::Vector3>>(&value);
        // Compared as text through a string_view, since `==` on two char pointers would compare
        // addresses. Path, speed and "movetopath" are accepted for a move only.
        const bool isMove = toKey && std::string_view(toKey) == ArgumentTable::kPositionKey;
        if (!toKey && key == ArgumentTable::kAmountKey && number)
            read.amount = *number;
        else if (toKey && key == toKey && vector)
            read.to = *vector;
        else if (isMove && key == ArgumentTable::kPathKey && nodes && !nodes->empty())
            read.path = *nodes;
        else if (isMove && key == ArgumentTable::kSpeedKey && number && *number > 0)
            read.speed = *number;
        else if (isMove && key == ArgumentTable::kMoveToPathKey && number)
            read.moveToPath = *number != 0;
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
            // The table's numbers are floats, so the face's numbers are converted to compare: 4
            // finds its entry, while 4.5 finds none, warns and runs linearly. An unknown name, by
            // contrast, refuses the whole table.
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
    // Only a move can have a path, so past this check a rotation has `to` set, and a move has
    // `to`, a path or both. The lambdas read `to` without testing it again on the strength of
    // this.
    if (toKey && !read.to && !read.path)
        return std::string("no ") + toKey;
    return read;
}

// The tween with the table's ease, loops and completion message to the object.
template<class T>
sr::Ref<T> Configure(const sr::Ref<T>& tween, const Arguments& read, KolviEngine::GameObject* target)
{
    tween->SetEase(read.ease);
    tween->SetLoops(read.loop.loops, read.loop.type);
    if (!read.onComplete.empty())
    {
        // The callback runs long after this call, so it captures its own reference and method name
        // rather than `target` and `read`, which belong to the caller.
        const sr::Ref<KolviEngine::GameObject> object(target);
        const sr::Ref<sr::String> method = sr::String::FromUtf8(read.onComplete);
        // The object is tested when the tween completes, not here, as it may be destroyed while
        // the tween runs; the message is then dropped.
        tween->OnComplete(TweenCallback::FromLambda([object, method] {
            if (KolviEngine::Object::IsTruthy(object.Get()))
                object->SendMessage(method.Get());
        }));
    }
    return tween;
}

// One call over its table: the checks, then the tween `make` builds on the object's transform.
template<class Make>
auto Build(const char* call, KolviEngine::GameObject* target, const ArgumentTable& table, const char* toKey,
                       Make&& make)
{
    using Made = decltype(make(std::declval<KolviEngine::Transform*>(), std::declval<const Arguments&>()));
    // Has to come before the transform is fetched, which needs a live object. `Made` is the
    // lambda's own return type, so a refusal and a built tween leave by the same type.
    if (!KolviEngine::Object::IsTruthy(target))
        return Made(Refuse(call, "no target"));
    std::variant<Arguments, std::string> read = Read(call, table, toKey);
    if (const std::string* why = std::get_if<std::string>(&read))
        return Made(Refuse(call, *why));
    // A reference into `read`, which lives until the tween has been made and configured.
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
        // The end scale is fixed now from the present one: a scale of (1, 2, 1) with an amount of
        // 1.5 ends at (1.5, 3, 1.5). A call made while another scale tween runs multiplies
        // whatever scale that one has reached.
        return DOScale(transform, transform->get_localScale() * read.amount, read.seconds);
    });
}

sr::Ref<Tween> MoveTo(KolviEngine::GameObject* target, const ArgumentTable& arguments)
{
    return Build("MoveTo", target, arguments, ArgumentTable::kPositionKey,
                 [](KolviEngine::Transform* transform, const Arguments& read) -> sr::Ref<Tween> {
                     const sr::Ref<KolviEngine::Transform> parent = transform->get_parent();
                     // Points are converted once, when the tween is built, because the tween works
                     // on the local position. Under an unturned, unscaled parent at (10, 0, 0) the
                     // world point (12, 0, 0) becomes (2, 0, 0). If the parent moves later, the
                     // end point moves with it.
                     const auto inParent = [&](const KolviEngine::Vector3& point) {
                         return read.local || !parent ? point : parent->InverseTransformPoint(point);
                     };
                     // A path wins when the table has both. Without one, "speed" and "movetopath"
                     // have no effect.
                     if (!read.path)
                         return DOLocalMove(transform, inParent(*read.to), read.seconds);
                     std::vector<KolviEngine::Vector3> nodes;
                     for (const KolviEngine::Vector3& node : *read.path)
                         nodes.push_back(inParent(node));
                     // Happens at once and before the length is measured, so the first leg then
                     // counts as zero. `Read` refuses an empty path, so there is a front node.
                     if (!read.moveToPath)
                         transform->set_localPosition(nodes.front());
                     // At a speed the time is the path's length from where the object stands.
                     float length = 0.0f;
                     // The length is summed over straight legs in the parent's space. From the
                     // origin through (3, 0, 0) and (3, 4, 0) it is 3 + 4 = 7, so a speed of 2
                     // gives 3.5 seconds. Started on the first node it is 4, which gives 2
                     // seconds.
                     KolviEngine::Vector3 from = transform->get_localPosition();
                     for (const KolviEngine::Vector3& node : nodes)
                     {
                         length += KolviEngine::Vector3::Distance(from, node);
                         from = node;
                     }
                     const float seconds = read.speed ? length / *read.speed : read.seconds;
                     // The nodes are moved out here, so anything that reads them has to come
                     // earlier.
                     return DOLocalPath(transform, std::move(nodes), seconds);
                 });
}

sr::Ref<Tweener> RotateTo(KolviEngine::GameObject* target, const ArgumentTable& arguments)
{
    return Build("RotateTo", target, arguments, ArgumentTable::kRotationKey,
                 [](KolviEngine::Transform* transform, const Arguments& read) {
                     const sr::Ref<KolviEngine::Transform> parent = transform->get_parent();
                     // A world rotation is the parent's times the local one, so the inverse of the
                     // parent's goes on the left. With the parent turned 30 degrees about y, a
                     // world end of 90 about y is a local end of 60. Going through a quaternion
                     // drops full turns from the angles; the direct branch passes them on as
                     // given.
                     const KolviEngine::Vector3 end =
                         read.local || !parent ? *read.to
                                               : (KolviEngine::Quaternion::Inverse(parent->get_rotation()) *
                                                  KolviEngine::Quaternion::Euler(*read.to))
                                                     .get_eulerAngles();
                     return DOLocalRotate(transform, end, read.seconds);
                 });
}
} // namespace Tweening
