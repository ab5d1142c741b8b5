#pragma once
// Small helpers the table views share: children by name with one error line when missing, the
// views' rule of changing an object's active state only when it differs, replaying an object,
// effects on the sound manager, binding a button's clicks, whether the pointer is over the UI and
// reading a whole number from a text, the quality level by name, and list rows cloned from a
// template row. Main thread.
#include <charconv>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Button.h"
#include "UI/Graphics/Text.h"

namespace GameCore
{
// The child at the path under the transform; a missing one is one error line naming the owner.
sr::Ref<KolviEngine::Transform> FindChildLogged(KolviEngine::Transform* parent, const std::string& path,
                                                std::string_view owner);
// The child's object, or its component of type T, each null with the child's line when missing;
// a child without the component is a line of its own.
sr::Ref<KolviEngine::GameObject> FindChildObjectLogged(KolviEngine::Transform* parent, const std::string& path,
                                                       std::string_view owner);
void LogMissingComponent(const std::string& path, std::string_view owner);
template<class T>
sr::Ref<T> FindChildComponentLogged(KolviEngine::Transform* parent, const std::string& path, std::string_view owner)
{
    const sr::Ref<KolviEngine::Transform> found = FindChildLogged(parent, path, owner);
    if (!found)
        return nullptr;
    sr::Ref<T> component = found->GetComponent<T>();
    if (!component)
        LogMissingComponent(path, owner);
    return component;
}
void SetActiveIfDifferent(KolviEngine::GameObject* object, bool active);
// The wording on the text; no text, nothing.
void ShowText(KolviEngine::UI::Text* text, const std::string& wording);
// The number as a decimal text; no text, nothing.
void ShowNumber(KolviEngine::UI::Text* text, int64_t value);
// Deactivates the object when active and activates it again, so its appearing animation restarts.
void Replay(KolviEngine::GameObject* object);
// Once at the scale of the effect volume; without a sound manager nothing plays.
void PlayEffect(KolviEngine::AudioClip* clip, float volume);
// Whether a UI raycast at the mouse position finds anything; without an event system, no.
bool IsPointerOverUi();
// The asset a bundle path names: its last component ("a/b/c" is "c"); a path ending in the
// separator names the empty asset.
std::string AssetNameOf(std::string_view path);
// A copy of the prefab named `name` under the parent at local zero with unit scale (without a
// parent, where the prefab stands).
sr::Ref<KolviEngine::GameObject> PlacePrefabCopy(KolviEngine::GameObject* prefab, std::string_view name,
                                                 KolviEngine::Transform* parent);
// The copy of the prefab of the game's own bundle that the path names, placed as above; a missing
// prefab is one error line, `missingPrefix` and the name, and null.
sr::Ref<KolviEngine::GameObject> SpawnGamePrefab(std::string_view path, KolviEngine::Transform* parent,
                                                 std::string_view missingPrefix);
// The clip of the game's own bundle that the path names; null (and no line) when it has none.
sr::Ref<KolviEngine::AudioClip> LoadGameClip(std::string_view path);
// Destroys every child of the parent but `keep` (a list's template row). No parent, nothing.
void ClearRows(KolviEngine::Transform* parent, KolviEngine::GameObject* keep);
// A copy of the template row under the parent at unit scale, active, each text written into the
// child of the same place in `names` (a missing child or text is one line naming the owner); null
// without a template or a parent.
sr::Ref<KolviEngine::Transform> AddTextRow(KolviEngine::GameObject* rowTemplate, KolviEngine::Transform* parent,
                                           std::span<const char* const> names, std::span<const std::string> texts,
                                           std::string_view owner);
// Selects the first quality level of the name, applying expensive changes; false when none has it.
bool SelectQualityNamed(const std::string& name);
// The level of the name; then, on the iPhone player and when asked, two anti-aliasing samples.
void SetQualityByName(const std::string& name, bool antiAliasing);
// Makes each click of the button run `Action` on the view, in place of any earlier listener. No
// button, nothing.
template<auto Action, class View>
void BindButton(KolviEngine::UI::Button* button, View* view)
{
    if (!button)
        return;
    button->get_onClick()->RemoveAllListeners();
    button->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<Action>(view));
}
// The same for the object's button. No object, nothing (its line was written where it was looked
// up); an object without a button is one line.
template<auto Action, class View>
void BindClick(KolviEngine::GameObject* object, View* view, std::string_view owner)
{
    if (!object)
        return;
    const sr::Ref<KolviEngine::UI::Button> button = object->GetComponent<KolviEngine::UI::Button>();
    if (!button)
        return LogMissingComponent(object->get_name()->ToUtf8(), owner);
    BindButton<Action>(button.Get(), view);
}

// A whole decimal of the type's range (ASCII digits, an optional leading minus), none otherwise.
template<class T>
std::optional<T> ParseWhole(std::u16string_view text)
{
    std::string ascii;
    for (const char16_t c : text)
    {
        if (c > 0x7f)
            return std::nullopt;
        ascii.push_back(static_cast<char>(c));
    }
    T value{};
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (ascii.empty() || error != std::errc() || end != ascii.data() + ascii.size())
        return std::nullopt;
    return value;
}

// A list row's own number: the whole number in the named column of the row the element (a row's
// pick or highlight) is a child of; none is one error line under the tag.
std::optional<int32_t> RowNumber(KolviEngine::Transform* element, const char* column, std::string_view tag);
// Moves a list's one highlight: hides the kept one (when it still lives), shows this one and keeps it.
void MoveHighlight(sr::Ref<KolviEngine::Transform>& kept, KolviEngine::Transform* highlight);
} // namespace GameCore
