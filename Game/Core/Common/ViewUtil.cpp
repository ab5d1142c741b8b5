/*
 * Finds children by path, writes texts, plays effects, spawns prefabs, fills and empties lists and
 * sets the quality level, keeping no state between calls. FindChildLogged is the base of the
 * lookups: the object and component variants, AddTextRow and RowNumber go through it, so a missing
 * child is logged in one place. Spawning runs from a path to an asset name, to the loader, to
 * PlacePrefabCopy, which callers with a prefab in hand can use directly.
 */
#include "Game/Core/Common/ViewUtil.h"

#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "ScriptAPI/Application.h"
#include "ScriptAPI/Core/Logging.h"
#include "ScriptAPI/Rendering/Settings.h"
#include "ScriptAPI/Core/Services.h"
#include "UI/Events/EventData.h"
#include "UI/Events/EventSystem.h"
#include "UI/Events/Raycasters.h"

namespace GameCore
{
// A null parent is handled like a missing child: null comes back and the error line is written, so
// callers need no line of their own.
sr::Ref<KolviEngine::Transform> FindChildLogged(KolviEngine::Transform* parent, const std::string& path,
                                                std::string_view owner)
{
    sr::Ref<KolviEngine::Transform> found = parent ? parent->Find(sr::Autorelease(sr::String::FromUtf8(path))) : nullptr;
    if (!found)
        KolviEngine::Debug::LogError(
            sr::Autorelease(sr::String::FromUtf8(std::string(owner) + ": no child " + path)));
    return found;
}

void LogMissingComponent(const std::string& path, std::string_view owner)
{
    KolviEngine::Debug::LogError(sr::Autorelease(sr::String::FromUtf8(std::string(owner) + ": no component on " + path)));
}

sr::Ref<KolviEngine::GameObject> FindChildObjectLogged(KolviEngine::Transform* parent, const std::string& path,
                                                       std::string_view owner)
{
    const sr::Ref<KolviEngine::Transform> found = FindChildLogged(parent, path, owner);
    return found ? found->get_gameObject() : nullptr;
}

void SetActiveIfDifferent(KolviEngine::GameObject* object, bool active)
{
    // activeSelf is the object's own flag, so an inactive parent does not count as a difference
    // here.
    if (object && object->get_activeSelf() != active)
        object->SetActive(active);
}

void ShowText(KolviEngine::UI::Text* text, const std::string& wording)
{
    if (text)
        text->set_text(sr::Autorelease(sr::String::FromUtf8(wording)));
}

void ShowNumber(KolviEngine::UI::Text* text, int64_t value)
{
    ShowText(text, std::to_string(value));
}

void Replay(KolviEngine::GameObject* object)
{
    if (!object)
        return;
    SetActiveIfDifferent(object, false);
    object->SetActive(true);
}

void PlayEffect(KolviEngine::AudioClip* clip, float volume)
{
    if (const sr::Ref<GameSoundManager> sounds = GamePlatform::BehaviourSingleton<GameSoundManager>::get_Instance())
        sounds->PlayEffect(clip, false, volume);
}

std::string AssetNameOf(std::string_view path)
{
    // A path without a separator is the name itself: "icon" stays "icon". For "icons/" the cut
    // starts at the string's end, which substr allows, and gives an empty name.
    const size_t separator = path.rfind('/');
    return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

namespace
{
// The game's own bundle ("games/<id>/extra").
constexpr int32_t kGameBundle = 0;
} // namespace

sr::Ref<KolviEngine::AudioClip> LoadGameClip(std::string_view path)
{
    // Only the last component reaches the loader, so "a/hit" and "b/hit" ask for the same clip.
    return ResourceLoader::get_Instance().LoadAudioClip(AssetNameOf(path), kGameBundle);
}

sr::Ref<KolviEngine::GameObject> SpawnGamePrefab(std::string_view path, KolviEngine::Transform* parent,
                                                 std::string_view missingPrefix)
{
    const std::string name = AssetNameOf(path);
    const sr::Ref<KolviEngine::GameObject> prefab = ResourceLoader::get_Instance().LoadPrefab(name, kGameBundle);
    if (!prefab)
    {
        KolviEngine::Debug::LogError(sr::Autorelease(sr::String::FromUtf8(std::string(missingPrefix) + name)));
        return nullptr;
    }
    return PlacePrefabCopy(prefab.Get(), name, parent);
}

sr::Ref<KolviEngine::GameObject> PlacePrefabCopy(KolviEngine::GameObject* prefab, std::string_view name,
                                                 KolviEngine::Transform* parent)
{
    const sr::Ref<KolviEngine::GameObject> clone = KolviEngine::Object::Instantiate<KolviEngine::GameObject>(prefab);
    clone->set_name(sr::Autorelease(sr::String::FromUtf8(std::string(name))));
    const sr::Ref<KolviEngine::Transform> transform = clone->get_transform();
    transform->set_parent(parent);
    if (parent)
    {
        // These values are relative to the parent, so they are written after it is set. The
        // rotation is left alone.
        transform->set_localPosition({0, 0, 0});
        transform->set_localScale({1, 1, 1});
    }
    return clone;
}

bool IsPointerOverUi()
{
    const sr::Ref<KolviEngine::UI::EventSystem> events = KolviEngine::UI::EventSystem::get_current();
    if (!events)
        return false;
    // The event and the result list are made anew on each call, so hits of an earlier call are not
    // counted. Only x and y of the mouse position are used.
    const sr::Ref<KolviEngine::UI::PointerEventData> pointer = sr::New<KolviEngine::UI::PointerEventData>(events);
    const KolviEngine::Vector3 position = KolviEngine::Input::get_mousePosition();
    pointer->set_position({position.x, position.y});
    const sr::Ref<sr::List<KolviEngine::UI::RaycastResult>> results = sr::New<sr::List<KolviEngine::UI::RaycastResult>>();
    events->RaycastAll(pointer.Get(), results.Get());
    return results->Count() > 0;
}

bool SelectQualityNamed(const std::string& name)
{
    const sr::Ref<sr::Array<sr::Ref<sr::String>>> names = KolviEngine::QualitySettings::get_names();
    if (!names)
        return false;
    const sr::Ref<sr::String> wanted = sr::String::FromUtf8(name);
    for (int32_t level = 0; level < int32_t(names->Length()); ++level)
        if ((*names)[level] && (*names)[level]->Equals(wanted.Get()))
        {
            KolviEngine::QualitySettings::SetQualityLevel(level, true);
            return true;
        }
    return false;
}

void SetQualityByName(const std::string& name, bool antiAliasing)
{
    constexpr int32_t kIPhonePlatform = 8;
    constexpr int32_t kSamples = 2;
    // The order of the tests matters: the level is selected whatever the flag and platform are,
    // and an unknown name leaves anti-aliasing as it was.
    if (SelectQualityNamed(name) && antiAliasing && KolviEngine::Application::get_platform() == kIPhonePlatform)
        KolviEngine::QualitySettings::set_antiAliasing(kSamples);
}

void ClearRows(KolviEngine::Transform* parent, KolviEngine::GameObject* keep)
{
    if (!parent)
        return;
    // DestroyImmediate takes a row out of the parent at once and the later ones move down. Going
    // from the end, with 4 children as 3, 2, 1, 0, keeps the indices still to visit right. A null
    // `keep` spares none.
    for (int32_t index = parent->get_childCount() - 1; index >= 0; --index)
    {
        const sr::Ref<KolviEngine::GameObject> row = parent->GetChild(index)->get_gameObject();
        if (row.Get() != keep)
            KolviEngine::Object::DestroyImmediate(row.Get());
    }
}

sr::Ref<KolviEngine::Transform> AddTextRow(KolviEngine::GameObject* rowTemplate, KolviEngine::Transform* parent,
                                           std::span<const char* const> names, std::span<const std::string> texts,
                                           std::string_view owner)
{
    if (!rowTemplate || !parent)
        return nullptr;
    const sr::Ref<KolviEngine::GameObject> row = KolviEngine::Object::Instantiate<KolviEngine::GameObject>(rowTemplate);
    const sr::Ref<KolviEngine::Transform> transform = row->get_transform();
    // Stops at the shorter span: with 3 names and 2 texts the third child keeps the template's
    // wording. The row is activated last, so a copy of an inactive template appears with its texts
    // in place.
    for (size_t text = 0; text < texts.size() && text < names.size(); ++text)
        ShowText(FindChildComponentLogged<KolviEngine::UI::Text>(transform.Get(), names[text], owner).Get(), texts[text]);
    transform->SetParent(parent, false);
    transform->set_localScale(KolviEngine::Vector3(1.0f, 1.0f, 1.0f));
    row->SetActive(true);
    return transform;
}

std::optional<int32_t> RowNumber(KolviEngine::Transform* element, const char* column, std::string_view tag)
{
    const sr::Ref<KolviEngine::Transform> row = element ? element->get_parent() : nullptr;
    const sr::Ref<KolviEngine::UI::Text> text = row ? FindChildComponentLogged<KolviEngine::UI::Text>(row.Get(), column, tag) : nullptr;
    // The whole text has to parse: "12" gives 12, while " 12", "12a" and "2147483648" (past the
    // int32 range) give none. A missing element, row, column or text ends in the same none, so the
    // line below follows the lookup's own.
    const std::optional<int32_t> number = text && text->get_text() ? ParseWhole<int32_t>(text->get_text()->View()) : std::nullopt;
    if (!number)
        LogWithStack(std::string("A row whose ") + column + " is no number: nothing picked", tag);
    return number;
}

void MoveHighlight(sr::Ref<KolviEngine::Transform>& kept, KolviEngine::Transform* highlight)
{
    // The reference can outlive its object, for instance after ClearRows destroyed the row, hence
    // the second test. Hiding comes before showing, so passing the kept highlight again leaves it
    // active. `highlight` itself must not be null.
    if (kept && KolviEngine::Object::IsTruthy(kept.Get()))
        kept->get_gameObject()->SetActive(false);
    highlight->get_gameObject()->SetActive(true);
    kept = highlight;
}
} // namespace GameCore
