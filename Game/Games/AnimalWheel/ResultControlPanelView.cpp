#include "Game/Games/AnimalWheel/ResultControlPanelView.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/AnimalWheel/GameController.h"
#include "Game/Games/AnimalWheel/WheelResourcesView.h"
#include "Game/Games/AnimalWheel/WheelUtil.h"
#include "Game/Hall/Services/HallServices.h"
#include "Host/Tween/Tween.h"

namespace AnimalWheel::Scene
{
namespace
{
constexpr const char* kControlTag = "ResultControlPanel";

// The whole text as a number of the type; none when it is not one.
template<class T>
std::optional<T> ParseWhole(const sr::String* text)
{
    if (!text)
        return std::nullopt;
    const std::string digits = text->ToUtf8();
    T value{};
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty())
        return std::nullopt;
    return value;
}

void SetText(KolviEngine::UI::InputField* input, const std::string& text)
{
    if (input)
        input->set_text(sr::Autorelease(sr::String::FromUtf8(text)));
}
} // namespace

KV_REFLECT(ResultControlPanel, "Kolvi.Game.AnimalWheel", "ResultControlPanel", GameCore::kGameAssembly)
{
    KV_F(targetDropdown);
    KV_F(valueInput1);
    KV_F(valueInput2);
    KV_F(stockLabels);
    KV_F(modePanels);
    KV_F(submitButton);
    KV_F(optionToggles);
    KV_F(playerNames);
    KV_F(mode);
    KV_F(selectedResult);
    KV_F(selectedAnimal);
    KV_F(selectedColor);
    KV_F(optionIndex);
    KV_F(stockValue1);
    KV_F(stockValue2);
    KV_F(target);
    KV_F(targetChair);
    KV_M(Start);
    KV_M(OnDestroy);
    KV_M(Submit);
    KV_M(RefreshPlayers);
    KV_M(RefreshAll);
    KV_M(OnValue1Edited);
    KV_M(OnValue2Edited);
    KV_M(OnTargetChanged);
    KV_M(Hide);
    KV_M(Close);
}

std::array<uint8_t, 12> ResultControlPanel::EmptyList()
{
    std::array<uint8_t, 12> list;
    list.fill(ResultControlRecord::kNoEntry);
    return list;
}

void ResultControlPanel::Start()
{
    Install(this);
    Bind();
    InvokeRepeating(sr::Autorelease(sr::String::New(u"RefreshPlayers")), 1.0f, 1.0f);
}

void ResultControlPanel::OnDestroy()
{
    if (Instance() == this)
        Install(nullptr);
}

void ResultControlPanel::Bind()
{
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    targetDropdown = WheelResources::ChildComponent<KolviEngine::UI::Dropdown>(own.Get(), kTargetPath, kControlTag);
    valueInput1 = WheelResources::ChildComponent<KolviEngine::UI::InputField>(own.Get(), kValue1Path, kControlTag);
    valueInput2 = WheelResources::ChildComponent<KolviEngine::UI::InputField>(own.Get(), kValue2Path, kControlTag);
    stockLabels->Clear();
    for (int32_t k = 0; k < int32_t(kStockCount); ++k)
    {
        const sr::Ref<KolviEngine::UI::Text> label =
            WheelResources::ChildComponent<KolviEngine::UI::Text>(own.Get(), std::string(kStockPath) + "/" + kStockPath + std::to_string(k), kControlTag);
        if (label)
            label->set_text(sr::Autorelease(sr::String::New(u"")));
        stockLabels->Add(label);
    }
    modePanels->Clear();
    for (const char* name : kModeNames)
    {
        const sr::Ref<KolviEngine::Transform> panel =
            own->Find(sr::Autorelease(sr::String::FromUtf8(std::string(kModesPath) + "/" + name)));
        if (!panel)
            GameCore::Log(std::string("The control panel has no mode panel ") + name, kControlTag);
        modePanels->Add(panel ? panel->get_gameObject() : nullptr);
    }
    optionToggles->Clear();
    if (const sr::Ref<KolviEngine::Transform> options = own->Find(sr::Autorelease(sr::String::FromUtf8(kOptionsPath))))
        options->GetComponentsInChildren<KolviEngine::UI::Toggle>(true, optionToggles.Get());
    submitButton = WheelResources::ChildComponent<KolviEngine::UI::Button>(own.Get(), kSubmitPath, kControlTag);
    if (submitButton)
        submitButton->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<&ResultControlPanel::Submit>(this));
    WheelResources::SetChildClickAction<&ResultControlPanel::Close>(this, own.Get(), kClosePath, kControlTag);
}

void ResultControlPanel::SendPanel(uint8_t open)
{
    GameController::get_Instance()->Send(GameController::kPanelSubId, WheelPanelRecord{target, open});
}

void ResultControlPanel::Open()
{
    get_gameObject()->SetActive(true);
    Tweening::DOScale(get_transform().Get(), 1.0f, kScaleSeconds);
    if (submitButton)
        submitButton->set_interactable(true);
    SendPanel(1);
    InvokeRepeating(sr::Autorelease(sr::String::New(u"RefreshAll")), 1.0f, 0.2f);
}

void ResultControlPanel::Close()
{
    const sr::Ref<Tweening::Tweener> shrink = Tweening::DOScale(get_transform().Get(), 0.0f, kScaleSeconds);
    shrink->OnComplete(KolviEngine::EngineAction<>::Bind<&ResultControlPanel::Hide>(this));
    SendPanel(0);
}

void ResultControlPanel::StopRefresh() { CancelInvoke(sr::Autorelease(sr::String::New(u"RefreshAll"))); }

void ResultControlPanel::Hide() { get_gameObject()->SetActive(false); }

void ResultControlPanel::DisableSubmit()
{
    Hide();
    if (submitButton)
        submitButton->set_interactable(false);
}

sr::Ref<sr::List<sr::Ref<AnimalListedToggle>>> ResultControlPanel::LinesOf(int32_t tab)
{
    const sr::Ref<sr::List<sr::Ref<AnimalListedToggle>>> lines = sr::New<sr::List<sr::Ref<AnimalListedToggle>>>();
    if (tab >= 0 && tab < modePanels->Count() && (*modePanels)[tab])
        (*modePanels)[tab]->GetComponentsInChildren<AnimalListedToggle>(true, lines.Get());
    return lines;
}

void ResultControlPanel::ResetChoice(int32_t tab)
{
    switch (tab)
    {
    case 0: selectedResult = -1; break;
    case 1: selectedAnimal = 0; break;
    case 2: selectedColor = 0; break;
    default: resultList = EmptyList(); break;
    }
}

void ResultControlPanel::SelectMode(int32_t tab)
{
    if (tab < 0 || tab >= int32_t(std::size(kModes)))
    {
        GameCore::Log("Control panel tab " + std::to_string(tab) + " outside 0 to 3", kControlTag);
        return;
    }
    mode = kModes[tab];
    for (int32_t other = 0; other < modePanels->Count(); ++other)
    {
        KolviEngine::GameObject* panel = (*modePanels)[other].Get();
        if (!panel)
            continue;
        if (other == tab)
        {
            if (!panel->get_activeSelf())
                panel->SetActive(true);
            Tweening::DOScale(panel->get_transform().Get(), 1.0f, kScaleSeconds);
            continue;
        }
        const sr::Ref<sr::List<sr::Ref<KolviEngine::UI::Toggle>>> toggles = sr::New<sr::List<sr::Ref<KolviEngine::UI::Toggle>>>();
        panel->GetComponentsInChildren<KolviEngine::UI::Toggle>(true, toggles.Get());
        for (int32_t i = 0; i < toggles->Count(); ++i)
            (*toggles)[i]->set_isOn(false);
        ResetChoice(other);
        const sr::Ref<KolviEngine::GameObject> hidden(panel);
        Tweening::DOScale(panel->get_transform().Get(), 0.0f, kScaleSeconds)
            ->OnComplete(KolviEngine::EngineAction<>::FromLambda([hidden] { hidden->SetActive(false); }));
    }
}

void ResultControlPanel::OnToggleChanged(bool isOn, AnimalListedToggle* item)
{
    if (!isOn || !item)
        return;
    if (mode == 1)
        selectedResult = item->ResultIndex();
    else if (mode == 2)
        selectedAnimal = item->animal;
    else if (mode == 3)
        selectedColor = item->color;
    GameCore::Log("Control choice " + std::to_string(selectedResult) + " " + std::to_string(selectedAnimal) + " " +
                      std::to_string(selectedColor),
                  kControlTag);
}

void ResultControlPanel::OnListToggleChanged(bool isOn, AnimalListedToggle* item)
{
    const int32_t result = item ? item->ResultIndex() : -1;
    if (result < 0 || result >= int32_t(resultList.size()))
    {
        GameCore::Log("A list line without a result", kControlTag);
        return;
    }
    resultList[size_t(result)] = isOn ? uint8_t(result) : ResultControlRecord::kNoEntry;
}

void ResultControlPanel::ReadChoice()
{
    const int32_t tab = mode == 1 ? 0 : mode == 2 ? 1 : mode == 3 ? 2 : 3;
    const sr::Ref<sr::List<sr::Ref<AnimalListedToggle>>> lines = LinesOf(tab);
    for (int32_t i = 0; i < lines->Count(); ++i)
    {
        const AnimalListedToggle& line = *(*lines)[i];
        if (tab == 3)
        {
            const int32_t result = line.ResultIndex();
            if (result >= 0 && result < int32_t(resultList.size()))
                resultList[size_t(result)] = line.selected ? uint8_t(result) : ResultControlRecord::kNoEntry;
            continue;
        }
        if (!line.selected)
            continue;
        if (tab == 0)
            selectedResult = line.ResultIndex();
        else if (tab == 1)
            selectedAnimal = line.animal;
        else
            selectedColor = line.color;
    }
}

void ResultControlPanel::Submit()
{
    ResultControlRecord record{};
    record.Init();
    for (int32_t i = 0; i < optionToggles->Count(); ++i)
        if ((*optionToggles)[i] && (*optionToggles)[i]->get_isOn())
            optionIndex = uint8_t(i);
    record.optionIndex = optionIndex;
    record.mode = mode;
    GameCore::Log("Control mode " + std::to_string(mode), kControlTag);
    ReadChoice();
    switch (mode)
    {
    case 1: record.value = selectedResult < 0 ? 0 : uint8_t(selectedResult); break;
    case 2: record.value = selectedAnimal; break;
    case 3: record.value = selectedColor; break;
    default:
        std::copy(resultList.begin(), resultList.end(), std::begin(record.list));
        for (const uint8_t entry : resultList)
            if (entry != ResultControlRecord::kNoEntry)
                GameCore::Log("Control list entry " + std::to_string(entry), kControlTag);
        break;
    }
    GameController::get_Instance()->Send(GameController::kResultControlSubId, record);
}

void ResultControlPanel::ShowTip()
{
    GameHall::TipPanel::Show(sr::Autorelease(sr::String::FromUtf8(kBadNumberTip)), false, true, false, kTipSeconds);
}

void ResultControlPanel::OnValue1Edited(sr::String* text)
{
    if (const std::optional<int64_t> value = ParseWhole<int64_t>(text))
    {
        stockValue1 = *value;
        GameCore::Log("Stock value 1: " + std::to_string(stockValue1), kControlTag);
        return;
    }
    ShowTip();
    SetText(valueInput1.Get(), std::to_string(stockValue1));
}

void ResultControlPanel::OnValue2Edited(sr::String* text)
{
    if (const std::optional<int32_t> value = ParseWhole<int32_t>(text))
    {
        stockValue2 = *value;
        GameCore::Log("Stock value 2: " + std::to_string(stockValue2), kControlTag);
        return;
    }
    ShowTip();
    SetText(valueInput2.Get(), std::to_string(stockValue2));
}

void ResultControlPanel::SendStock()
{
    GameCore::Log("Stock values " + std::to_string(stockValue1) + " " + std::to_string(stockValue2), kControlTag);
    GameController::get_Instance()->Send(GameController::kStockSettingSubId, WheelStockSetting{stockValue1, stockValue2});
}

void ResultControlPanel::OnTargetChanged(int32_t index)
{
    const sr::Ref<sr::List<sr::Ref<KolviEngine::UI::OptionData>>> options =
        targetDropdown ? targetDropdown->get_options() : nullptr;
    if (!options || index < 0 || index >= options->Count())
    {
        GameCore::Log("Control target option " + std::to_string(index) + " outside the list", kControlTag);
        return;
    }
    const sr::Ref<sr::String> text = (*options)[index]->get_text();
    const std::string name = GameCore::Utf8(text.Get());
    GameCore::Log("Control target " + name, kControlTag);
    targetChair = 0;
    target = kOnePlayer;
    for (uint8_t i = 0; i < std::size(kTargetTexts); ++i)
        if (name == kTargetTexts[i])
            target = uint8_t(2 - i);
    if (target == kOnePlayer)
    {
        const int32_t chair = GameController::get_Instance()->FindChairByName(text.Get());
        targetChair = chair < 0 || chair > 254 ? uint8_t(GameCore::kNoChair) : uint8_t(chair);
    }
    GameController::get_Instance()->Send(GameController::kTargetSubId, WheelTargetRecord{target, targetChair});
}

void ResultControlPanel::RefreshPlayers()
{
    if (UpdatePlayerNames())
        RebuildTargetOptions();
}

bool ResultControlPanel::UpdatePlayerNames()
{
    const sr::Ref<GameController> game = GameController::get_Instance();
    bool added = false;
    for (int32_t chair = 0; chair < game->get_ChairCount(); ++chair)
    {
        const sr::Ref<sr::String> name = game->GetSeatObject(chair);
        // A player without a name cannot be told apart in the list.
        if (!name || name->View().empty())
            continue;
        bool known = false;
        for (int32_t i = 0; i < playerNames->Count() && !known; ++i)
            known = (*playerNames)[i]->View() == name->View();
        if (!known)
        {
            playerNames->Add(name);
            added = true;
        }
    }
    return added;
}

void ResultControlPanel::RebuildTargetOptions()
{
    if (!targetDropdown)
        return;
    targetDropdown->ClearOptions();
    const sr::Ref<sr::List<sr::Ref<sr::String>>> texts = sr::New<sr::List<sr::Ref<sr::String>>>();
    texts->Add(sr::String::FromUtf8(kTargetTexts[0]));
    for (int32_t i = 0; i < playerNames->Count(); ++i)
        texts->Add((*playerNames)[i]);
    targetDropdown->AddOptions(texts);
}

void ResultControlPanel::ShowValues()
{
    const WheelGameData& data = WheelGameData::Instance();
    SetText(valueInput1.Get(), std::to_string(data.stockValue1));
    SetText(valueInput2.Get(), std::to_string(data.stockValue2));
}

void ResultControlPanel::ShowStock()
{
    const WheelGameData& data = WheelGameData::Instance();
    for (size_t value = 0; value < kStockCount; ++value)
    {
        const int32_t k = kStockLabelOfValue[value];
        if (k < stockLabels->Count() && (*stockLabels)[k])
            (*stockLabels)[k]->set_text(sr::Autorelease(sr::String::FromUtf8(std::to_string(data.stock[value]))));
    }
}

void ResultControlPanel::RefreshAll()
{
    ShowValues();
    ShowStock();
}
} // namespace AnimalWheel::Scene
