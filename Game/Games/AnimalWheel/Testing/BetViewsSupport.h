/*
 * Builds the object tree the bet views look for and keeps handles to the parts that tests press or
 * read. The constructor wakes the round flow, creates the panels and area buttons, and runs one
 * frame, so a test starts with views that have had their first update. From there a test acts
 * through Raise or the button handles, and reads back texts with Shown and effects with Sounds.
 * The destructor takes down the flow and the game controller, so neither carries over into the
 * next test.
 */
#pragma once
// Test support of the wheel's bet views in the running engine: the bet panel with its texts, the
// info panel, the notice board and the fifteen area buttons with their children, a round flow
// whose betting the test opens, the recording views for the sounds, and presses, holds and
// slides through each button's pointer relay.
#include <string>
#include <vector>

#include "Game/Core/Common/ComponentUtil.h"
#include "Game/Games/AnimalWheel/BetButtonView.h"
#include "Game/Games/AnimalWheel/BetPanelView.h"
#include "Game/Games/AnimalWheel/GameController.h"
#include "Game/Games/AnimalWheel/RoundFlow.h"
#include "Game/Games/AnimalWheel/Testing/WheelSceneSupport.h"

namespace AnimalWheel::Testing
{
class BetViewsTest : public WheelSceneTest
{
protected:
    BetViewsTest()
    {
        BuildViews();
        RunFrames(1);
    }
    ~BetViewsTest() override
    {
        // The flow is a plain member, not a component on an object, so its Awake and OnDestroy are
        // called by hand. This body runs before the members and the base fixture are destroyed, so
        // the views and the scene still exist here.
        flow.OnDestroy();
        // The chips' sends made the table's controller.
        GameController::get_Instance()->Exit();
    }

private:
    // Each view component is added after the children named by its own constants, so they are
    // there by the time it wakes. Keep that order when adding a child.
    void BuildViews()
    {
        flow.Awake();
        KolviEngine::GameObject* panelObject = NewRectObject("WheelBetPanel");
        // Hidden until a settlement, as the scene has it.
        settlementPanel = sr::Ref<KolviEngine::GameObject>(NewRectObject(Scene::WheelBetPanel::kPanelName, panelObject));
        settlementPanel->SetActive(false);
        // The chip, cancel and all buttons are children of this object, while the optional and
        // exit buttons, the marker and the texts hang directly under the panel.
        KolviEngine::GameObject* areas = NewRectObject(Scene::WheelBetPanel::kAreasName, panelObject);
        areasObject = sr::Ref<KolviEngine::GameObject>(areas);
        NewRectObject(Scene::WheelBetPanel::kMarkerName, panelObject);
        optionalButton = NewRectObject(Scene::WheelBetPanel::kOptionalButtonName, panelObject)->AddComponent<KolviEngine::UI::Button>();
        chipButton = NewRectObject(Scene::WheelBetPanel::kChipButtonName, areas)->AddComponent<KolviEngine::UI::Button>();
        cancelButton = NewRectObject(Scene::WheelBetPanel::kCancelButtonName, areas)->AddComponent<KolviEngine::UI::Button>();
        allButton = NewRectObject(Scene::WheelBetPanel::kAllButtonName, areas)->AddComponent<KolviEngine::UI::Button>();
        countdown = NewGraphic<KolviEngine::UI::Text>(Scene::WheelBetPanel::kCountdownName, panelObject);
        NewGraphic<KolviEngine::UI::Text>(Scene::WheelBetPanel::kRoundName, panelObject);
        exitButton = NewRectObject(Scene::WheelBetPanel::kExitButtonName, panelObject)->AddComponent<KolviEngine::UI::Button>();
        panel = panelObject->AddComponent<Scene::WheelBetPanel>();
        // This text is handed to the panel directly, unlike the children above, which carry names
        // from the panel's constants.
        panel->chipText = NewGraphic<KolviEngine::UI::Text>("Chip", panelObject);

        KolviEngine::GameObject* infoObject = NewRectObject("WheelInfoPanel");
        for (const char* name : {Scene::WheelInfoPanel::kNamePath, Scene::WheelInfoPanel::kGoldPath,
                                 Scene::WheelInfoPanel::kShownGoldPath, Scene::WheelInfoPanel::kTotalBetPath,
                                 Scene::WheelInfoPanel::kValuePath})
            NewGraphic<KolviEngine::UI::Text>(name, infoObject);
        info = infoObject->AddComponent<Scene::WheelInfoPanel>();

        KolviEngine::GameObject* boardObject = NewRectObject("WheelNoticeBoard");
        for (const char* name : {Scene::WheelNoticeBoard::kFirstName, Scene::WheelNoticeBoard::kSecondName,
                                 Scene::WheelNoticeBoard::kThirdName})
            NewRectObject(name, boardObject);
        board = boardObject->AddComponent<Scene::WheelNoticeBoard>();

        for (int32_t area = 0; area < int32_t(kAreaCount); ++area)
        {
            // The temporary string lives until the end of the whole statement, so its characters
            // stay valid during the call.
            KolviEngine::GameObject* object = NewRectObject(("Area" + std::to_string(area)).c_str());
            NewGraphic<KolviEngine::UI::Text>(Scene::WheelBetButton::kOwnBetName, object);
            NewGraphic<KolviEngine::UI::Text>(Scene::WheelBetButton::kAreaTotalName, object);
            NewRectObject(Scene::WheelBetButton::kHighlightName, object);
            const sr::Ref<Scene::WheelBetButton> button = object->AddComponent<Scene::WheelBetButton>();
            // Set after the component is added but before the constructor runs its first frame.
            // Buttons are appended in area order, so buttons[n] has areaIndex n, which Raise
            // relies on.
            button->areaIndex = area;
            buttons.push_back(button);
        }
    }

protected:
    // The button's pointer notifications, as the event system raises them.
    void Raise(int32_t area, GameCore::PointerEventRelay::Slot slot)
    {
        // Uses the relay already on the button's object, or adds one if there is none.
        const sr::Ref<GameCore::PointerEventRelay> relay = GameCore::ComponentUtil::GetOrAddComponent(buttons[size_t(area)]->get_gameObject().Get());
        const sr::Ref<GameCore::ObjectCallback> callback = relay->Callback(slot);
        // A slot without a callback is passed over, so raising it has no effect. The callback gets
        // the button's own object as its argument.
        if (callback)
            callback->Invoke(buttons[size_t(area)]->get_gameObject());
    }
    // Picks the effect calls out of all recorded ones by their prefix, so a test can compare
    // sounds without listing the other view calls.
    std::vector<std::string> Sounds() const { return views.CallsStartingWith("WheelResources.PlayEffect"); }
    static std::string Shown(KolviEngine::UI::Text* text) { return text->get_text()->ToUtf8(); }

    // Declared before `flow`, so the recording views are constructed before it and destroyed after
    // it.
    RecordingWheelViews views;
    RoundFlow flow;
    sr::Ref<Scene::WheelBetPanel> panel;
    // The bet panel's settlement panel and its betting controls' object.
    sr::Ref<KolviEngine::GameObject> settlementPanel;
    sr::Ref<KolviEngine::GameObject> areasObject;
    sr::Ref<KolviEngine::UI::Text> countdown;
    sr::Ref<KolviEngine::UI::Button> exitButton;
    sr::Ref<KolviEngine::UI::Button> chipButton;
    sr::Ref<KolviEngine::UI::Button> optionalButton;
    sr::Ref<KolviEngine::UI::Button> cancelButton;
    sr::Ref<KolviEngine::UI::Button> allButton;
    sr::Ref<Scene::WheelInfoPanel> info;
    sr::Ref<Scene::WheelNoticeBoard> board;
    sr::Vector<sr::Ref<Scene::WheelBetButton>> buttons;
};
} // namespace AnimalWheel::Testing
