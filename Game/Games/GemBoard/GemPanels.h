#pragma once
// The gem table's small panels: the administration panel (a server value, a setup of position,
// count and kind, records and a number to send, and the player list), the five help pages, the
// sound switches and the exit button. Texts that do not parse as numbers send nothing (a tip or a
// line); rows come from the pool. Controls are set in the scene; a missing one is skipped. Main
// thread.
#include <cstdint>
#include <optional>
#include <string>

#include "Game/Core/Events/GameEvent.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/Dropdown.h"
#include "UI/Controls/InputField.h"
#include "UI/Controls/Toggle.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace GemBoard
{
// A typed number: an optional minus and decimal digits within the range; none otherwise.
enum class TypedNumber
{
    Empty,
    NotNumeric,
    OutOfRange,
    Number,
};
TypedNumber ParseTyped(const std::string& text, int64_t least, int64_t most, int64_t& value);

class AdminPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(AdminPanel, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kFirstKind = 2;
    static constexpr int32_t kFirstCount = 4;
    static constexpr int32_t kCountChoices = 5;
    static constexpr const char* kLabelNames[] = {"Id", "Name", "Flag", "Amount"};
    static constexpr const char* kRecordLabelNames[] = {"Id", "Flag", "Value", "Number"};

    void OnEnable();
    void OnDisable();
    // The dropdowns' options and the controls' actions, once.
    void Bind();
    void AddListeners();
    void RemoveListeners();
    void Refresh();
    void OnPositionEdited(sr::Ref<sr::String> text);
    void OnKindSelected(int32_t index);
    void OnCountSelected(int32_t index);
    void SendSetup();
    void SendValue();
    void SendRecord();
    void SendNumber();
    void Close();

    sr::Ref<KolviEngine::UI::Button> closeButton;
    sr::Ref<KolviEngine::UI::Text> valueText;
    sr::Ref<KolviEngine::UI::Button> valueButton;
    sr::Ref<KolviEngine::UI::InputField> valueInput;
    sr::Ref<KolviEngine::UI::Button> setupButton;
    sr::Ref<KolviEngine::UI::InputField> positionInput;
    sr::Ref<KolviEngine::UI::Dropdown> kindDropdown;
    sr::Ref<KolviEngine::UI::Dropdown> countDropdown;
    sr::Ref<KolviEngine::UI::InputField> idInput;
    sr::Ref<KolviEngine::UI::Toggle> flagToggle;
    sr::Ref<KolviEngine::UI::InputField> valueInput2;
    sr::Ref<KolviEngine::UI::InputField> numberInput;
    sr::Ref<KolviEngine::UI::Button> refreshButton;
    sr::Ref<KolviEngine::Transform> playerRowParent;
    sr::Ref<KolviEngine::GameObject> playerRowPrefab;
    sr::Ref<KolviEngine::Transform> recordRowParent;
    sr::Ref<KolviEngine::GameObject> recordRowPrefab;
    int32_t kind = kFirstKind;
    int32_t count = kFirstCount;
    int32_t position = -1;
    sr::Vector<sr::Ref<KolviEngine::Transform>> playerRows;
    sr::Vector<sr::Ref<KolviEngine::Transform>> recordRows;

private:
    template<class Visit>
    void ForEachListener(Visit visit);
    void OnAdminValue(sr::Ref<GameCore::GameEvent> event);
    void OnPlayerList(sr::Ref<GameCore::GameEvent> event);
    void OnAdminRecords(sr::Ref<GameCore::GameEvent> event);
    sr::Ref<KolviEngine::Transform> SpawnRow(KolviEngine::GameObject* prefab, KolviEngine::Transform* parent,
                                             const char* const (&names)[4], const std::string (&texts)[4]);

    bool m_Bound = false;
    bool m_Listening = false;
};

class HelpPages final : public KolviEngine::UserBehaviour
{
    KV_CLASS(HelpPages, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kPageCount = 5;

    void Start();
    void OnEnable() { Reset(); }
    void Reset();
    void Next();
    void Previous();
    void Close();

    sr::Ref<KolviEngine::GameObject> firstPage;
    sr::Ref<KolviEngine::UI::Text> pageText;
    sr::Ref<KolviEngine::UI::Image> pageImage;
    sr::Ref<KolviEngine::UI::Button> nextButton;
    sr::Ref<KolviEngine::UI::Button> previousButton;
    // Pages 2 to 5.
    sr::Ref<sr::List<sr::Ref<KolviEngine::Sprite>>> pageSprites = sr::New<sr::List<sr::Ref<KolviEngine::Sprite>>>();
    int32_t page = 1;

private:
    void ShowPageSprite();
    void UpdateButtons();
};

class SettingsPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(SettingsPanel, KolviEngine::UserBehaviour)
public:
    void Start();
    void SetMusic(bool on);
    void SetEffects(bool on);
    void Close();

    sr::Ref<KolviEngine::UI::Toggle> musicToggle;
    sr::Ref<KolviEngine::UI::Toggle> effectToggle;
    sr::Ref<KolviEngine::UI::Button> closeButton;
};

class ExitButton final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ExitButton, KolviEngine::UserBehaviour)
public:
    void Start();
    void Leave();
};
} // namespace GemBoard
