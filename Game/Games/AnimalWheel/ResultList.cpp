#include "Game/Games/AnimalWheel/ResultList.h"

#include <algorithm>
#include <iterator>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/AnimalWheel/GameController.h"
#include "Game/Games/AnimalWheel/WheelUtil.h"
#include "ScriptAPI/Application.h"
#include "ScriptAPI/Attributes.h"
#include "ScriptAPI/Core/Services.h"
#include "UI/Controls/Toggle.h"
#include "Tools/Samples/Input/VirtualInputRegistry.h"

namespace AnimalWheel
{
namespace
{
constexpr const char* kNamespace = "Kolvi.Game.AnimalWheel";
constexpr const char* kListTag = "ResultList";

sr::StaticRef<ResultListPanel>& LivePanel()
{
    static sr::StaticRef<ResultListPanel> instance;
    return instance;
}
} // namespace

KV_REFLECT(ResultListPanel, kNamespace, "ResultListPanel", GameCore::kGameAssembly)
{
    KV_F(items);
    KV_M(Awake);
    KV_M(Submit);
    KV_M(Hide);
    KV_M(OnDestroy);
}

KV_REFLECT(AnimalListedToggle, kNamespace, "AnimalListedToggle", GameCore::kGameAssembly)
{
    b.Attr<KolviEngine::RequiredComponentsAttribute>(sr::TypeOf<KolviEngine::UI::Toggle>());
    KV_F(selected);
    KV_F(animal);
    KV_F(color);
    KV_M(Start);
    KV_M(SetSelected);
}

// Any object may hold the reloader: it needs nothing of its own object beyond its place.
KV_REFLECT(SceneReloader, kNamespace, "SceneReloader", GameCore::kGameAssembly)
{
    b.Attr<KolviEngine::RequiredComponentsAttribute>(sr::TypeOf<KolviEngine::Transform>());
    KV_M(Update);
}

sr::Ref<ResultListPanel> ResultListPanel::get_Instance()
{
    ResultListPanel* panel = LivePanel().Get();
    return KolviEngine::Object::IsTruthy(panel) ? sr::Ref<ResultListPanel>(panel) : nullptr;
}

void ResultListPanel::Awake()
{
    LivePanel() = this;
}

void ResultListPanel::OnDestroy()
{
    if (LivePanel().Get() == this)
        LivePanel() = nullptr;
}

void ResultListPanel::Add(AnimalListedToggle* line)
{
    const sr::Ref<AnimalListedToggle> entry(line);
    if (items->Contains(entry))
    {
        GameCore::Log("Result list: " + line->get_gameObject()->get_name()->ToUtf8() + " is listed already", kListTag);
        return;
    }
    items->Add(entry);
}

void AnimalListedToggle::Start()
{
    if (const sr::Ref<ResultListPanel> panel = ResultListPanel::get_Instance())
        panel->Add(this);
    else
        GameCore::LogWithStack("Result list: no panel for " + get_gameObject()->get_name()->ToUtf8(), kListTag);
    if (const sr::Ref<KolviEngine::UI::Toggle> toggle = GetComponent<KolviEngine::UI::Toggle>())
        toggle->m_OnValueChanged->AddListener(KolviEngine::EngineAction<bool>::Bind<&AnimalListedToggle::SetSelected>(this));
    else
        GameCore::LogWithStack("Result list: no toggle on " + get_gameObject()->get_name()->ToUtf8(), kListTag);
}

void SceneReloader::Update()
{
    const sr::Ref<sr::String> button = sr::String::FromUtf8(kReloadButton);
    if (!KolviSamples::VirtualInputRegistry::GetButtonDown(button.Get()))
        return;
    const sr::Ref<sr::String> scene = KolviEngine::Application::get_loadedLevelName();
    KolviEngine::Application::LoadLevelAsync(scene.Get());
}
} // namespace AnimalWheel

namespace AnimalWheel
{
int32_t AnimalListedToggle::ResultIndex() const { return WheelUtil::Instance().ResultOf(animal, color); }

void ResultListPanel::Submit()
{
    WheelResultList record{};
    std::fill(std::begin(record.results), std::end(record.results), ResultControlRecord::kNoEntry);
    size_t next = 0;
    for (int32_t i = 0; i < items->Count() && next < std::size(record.results); ++i)
    {
        const AnimalListedToggle& line = *(*items)[i];
        const int32_t result = line.ResultIndex();
        if (line.selected && result >= 0)
            record.results[next++] = uint8_t(result);
    }
    GameController::get_Instance()->Send(GameController::kResultControlSubId, record);
    Hide();
}
} // namespace AnimalWheel
