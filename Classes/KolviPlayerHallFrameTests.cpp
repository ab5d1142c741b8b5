// The hall frame's prefabs as the content writer puts them in the built-in resources, loaded in the
// whole player: the test writes a bundle with them and the real shell runs it in this process. On
// the second drawn frame each prefab loads, logging no error, through `Resources.Load` by its path, every path its
// behaviours look up resolves under it, and what the widgets name (sprites, the font) loaded with
// it from the same file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Classes/DemoRunTestSupport.h"
#include "Classes/PresentedFrameTestSupport.h"
#include "Content/BuiltinShaderSet.h"
#include "Content/Demo/DemoScriptScene.h"
#include "Content/Demo/UiSceneWriter.h"
#include "Content/Hall/HallFrameTexts.h"
#include "Content/Hall/HallFramePrefabs.h"
#include "Content/Hall/LoadingScreenPrefab.h"
#include "Content/Hall/LobbyPopupPrefabs.h"
#include "Content/Hall/ProfilePrefabs.h"
// The account popups.
#include "Content/Hall/AccountPrefabs.h"
// The room entries and the private table popup.
#include "Content/Hall/PrivateTablePrefabs.h"
#include "Content/Hall/RoomPrefabs.h"
// The coin reward popups.
#include "Content/Hall/RewardPrefabs.h"
#include "Content/Tool/BuiltinFont.h"
#include "Game/Core/Common/ComponentUtil.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Hall/UI/AppRoot.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Hall/UI/Lobby/BankPanel.h"
#include "Runtime/Files/ApplicationFolders.h"
#include "Game/Hall/UI/Lobby/BankPanelNames.h"
#include "Game/Hall/UI/Lobby/HallView.h"
#include "Game/Hall/UI/Lobby/NoticeBoardNames.h"
#include "Game/Hall/UI/Lobby/PayPanel.h"
#include "Game/Hall/UI/Lobby/PopupHost.h"
#include "Game/Hall/UI/Lobby/PrizeItemView.h"
#include "Game/Hall/UI/Lobby/PrizeShopNames.h"
// The account popups.
#include "Game/Hall/UI/Lobby/LoginPasswordPanel.h"
#include "Game/Hall/UI/Lobby/PersonalPanel.h"
#include "Game/Hall/UI/Lobby/HallView.h"
#include "Game/Core/Data/GameCatalog.h"
// The demo games' icons in the lobby's carousel.
#include "Classes/HallCarouselTestSupport.h"
#include "Content/Hall/DemoGames.h"
#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Bundles/VersionManager.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "Game/Hall/UI/Lobby/GameCarousel.h"
#include "Game/Hall/UI/Lobby/GameIcon.h"
#include "Game/Hall/UI/Lobby/RoomEntryView.h"
#include "Game/Hall/UI/Lobby/RoomView.h"
#include "Game/Hall/UI/Lobby/TableItem.h"
#include "Game/Hall/UI/Lobby/TableListView.h"
#include "Game/Core/Data/RoomList.h"
#include "Runtime/Files/ApplicationFolders.h"
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
// The room entries and the private table popup.
#include "Game/Hall/UI/Lobby/PrivateTablePanel.h"
// The coin reward popups.
#include "Game/Hall/UI/Lobby/LuckyWheel.h"
#include "Game/Hall/UI/Lobby/RewardClaimPanel.h"
#include "Game/Hall/UI/MessageBox.h"
#include "Game/Hall/UI/TipPanel.h"
#include "Game/Hall/UI/UiRoot.h"
#include "Game/Platform/Threads/HostBehaviours.h"
#include "Host/Tween/Tween.h"
#include "Host/UIKit/Screen.h"
#include "Host/UIKit/Application.h"
#include "Host/UIKit/Window.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Host/TouchDriver/TouchDriver.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Canvas/Canvas.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Player/Initialization/PlayerInitialization.h"
#include "Runtime/Player/Initialization/StartupTestSupport.h"
#include "Testing/GoldenImage/GoldenImage.h"
#include "Testing/LogCapture.h"
#include "Runtime/Player/iOS/ShellFunctions.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/InputField.h"
#include "UI/Events/EventSystem.h"
#include "UI/Events/InputModules.h"
#include "UI/Controls/Slider.h"
#include "UI/Controls/Toggle.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

// A named namespace: the shell's tests compile in batches beside the other whole-player tests.
namespace playerhallframetest
{
namespace Names = GameHall::UI::Names;
using KolviEngine::GameObject;
using KolviEngine::Transform;

constexpr uint64_t kCheckedFrame = 2;
constexpr uint32_t kSolidColorClear = 2;
constexpr const char* kBusyTipFileName = "busy-tip.png";
constexpr const char* kBankOverviewFileName = "bank-overview.png";
constexpr const char* kLobbyHomeFileName = "lobby-home.png";
constexpr const char* kApplicationFileName = "application-panel.png";

// The assemblies of the hall's behaviours beyond the engine's and the widgets'.
const char* const kHallScriptAssemblies[] = {GamePlatform::kPlatformAssembly, GameCore::kGameAssembly,
                                             Tweening::kTweenAssembly};

// The bundle of the hall frame's prefabs; `withHallScripts` also names the game's, the platform's
// and the tween kit's assemblies, so the hall's behaviours run. `addToScene` writes more into the
// first scene after its camera.
std::string WriteHallFrameBundle(const std::string& bundle, bool withHallScripts,
                                 const std::function<void(PlayerDataDescription&)>& addToScene = nullptr)
{
    ObjectModelEnvironment environment(&RegisterPlayerClasses);
    ScopedScriptContentWriting scripts;
    // The claim popup's prefab carries a hall behaviour: its class is found in the hall's assemblies.
    std::vector<std::string> writing = GetAssemblyManager().GetAssemblyNames();
    writing.insert(writing.end(), std::begin(kHallScriptAssemblies), std::end(kHallScriptAssemblies));
    GetAssemblyManager().LoadAssemblies(std::move(writing));
    PlayerDataDescription description = MinimalPlayerData();
    if (const std::string error = AddBuiltinWidgetResources(description); !error.empty())
        return error;
    HallContent::AddHallFramePrefabs(description);
    // What the overlay canvas draws over: a camera clearing to slate blue.
    description.levelGameObjects.push_back({1, "Main Camera", {"Transform", "Camera"}, [](Kolvi::GameObject& object) {
                                                Camera& camera = *object.QueryComponent<Camera>();
                                                camera.SetClearFlags(kSolidColorClear);
                                                camera.SetBackgroundColor(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
                                            }});
    if (addToScene)
        addToScene(description);
    if (withHallScripts)
        description.GlobalManager("AssemblyManager").AddConfigureStep([](Object& object) {
            auto& assemblies = static_cast<AssemblyManager&>(object);
            std::vector<std::string> names = assemblies.GetAssemblyNames();
            names.insert(names.end(), std::begin(kHallScriptAssemblies), std::end(kHallScriptAssemblies));
            assemblies.SetAssemblyNames(std::move(names));
        });
    return WriteTestBundle(description, bundle);
}

uikit::Window& ShellWindow()
{
    return *static_cast<KolviAppController&>(uikit::Application::Shared()->Delegate()).window();
}

sr::Ref<Transform> Child(GameObject& prefab, const char* path)
{
    const sr::Ref<sr::String> name = sr::String::FromUtf8(path);
    return prefab.get_transform()->FindChild(name.Get());
}

// What a widget of the prefab shows holds: an image's sprite and a text's font and words, each
// loaded from the built-in resources.
bool HoldsItsArt(GameObject& prefab, const char* path, const char* text)
{
    const sr::Ref<Transform> child = Child(prefab, path);
    if (!child)
        return false;
    if (text)
    {
        const sr::Ref<KolviEngine::UI::Text> label = child->GetComponent<KolviEngine::UI::Text>();
        return label && KolviEngine::Object::IsTruthy(label->get_font().Get()) && label->get_text()->ToUtf8() == text;
    }
    const sr::Ref<KolviEngine::UI::Image> image = child->GetComponent<KolviEngine::UI::Image>();
    return image && KolviEngine::Object::IsTruthy(image->get_sprite().Get());
}

// The frame's prefabs and the loading screen's, each with the paths looked up under it.
const Names::PrefabLookups kLintedPrefabs[] = {
    Names::kPrefabLookups[0], Names::kPrefabLookups[1], Names::kPrefabLookups[2], Names::kPrefabLookups[3],
    Names::kPrefabLookups[4],
    {HallContent::kLoadingScreenPrefab, HallContent::kLoadingScreenLookups},
    Names::kBankPrefabLookups[0], Names::kBankPrefabLookups[1],
    // The lobby's.
    Names::kLobbyPrefabLookups[0], Names::kLobbyPrefabLookups[1], Names::kLobbyPrefabLookups[2],
    Names::kPayPrefabLookups[0], Names::kPayPrefabLookups[1], Names::kPayPrefabLookups[2],
    // The lobby's popups.
    HallContent::kLobbyPopupLookups[0], HallContent::kLobbyPopupLookups[1], HallContent::kLobbyPopupLookups[2],
    HallContent::kLobbyPopupLookups[3], HallContent::kLobbyPopupLookups[4],
    // The profile popups and the record row.
    {HallContent::kWebFormPrefab, HallContent::kWebFormLookups},
    {HallContent::kContactPrefab, HallContent::kContactLookups},
    {HallContent::kApplicationPrefab, HallContent::kApplicationLookups},
    {HallContent::kRecordRowPrefab, HallContent::kRecordRowLookups},
    // The notice board's and the prize shop's.
    GameHall::UI::NoticeBoardNames::kPrefabLookups[0], GameHall::UI::NoticeBoardNames::kPrefabLookups[1],
    GameHall::UI::PrizeShopNames::kPrefabLookups[0],
    // The account popups.
    HallContent::kAccountLookups[0], HallContent::kAccountLookups[1], HallContent::kAccountLookups[2],
    // The room entries and the private table popup.
    HallContent::kRoomEntryPrefabLookups[0], HallContent::kRoomEntryPrefabLookups[1],
    {HallContent::kPrivateTablePrefab, HallContent::kPrivateTableLookups},
    // The coin reward popups.
    HallContent::kRewardLookups[0], HallContent::kRewardLookups[1], HallContent::kRewardLookups[2],
};
static_assert(std::size(Names::kLobbyPrefabLookups) == 3, "every prefab of the lobby is linted");
static_assert(std::size(HallContent::kLobbyPopupLookups) == 5, "every lobby popup is linted");
// The account popups.
static_assert(std::size(HallContent::kAccountLookups) == 3, "every account popup is linted");
// The room entries.
static_assert(std::size(HallContent::kRoomEntryPrefabLookups) == 2, "every room entry is linted");
// The coin reward popups.
static_assert(std::size(HallContent::kRewardLookups) == 3, "every coin reward popup is linted");
static_assert(std::size(Names::kPrefabLookups) == 5, "every prefab of the frame is linted");

// The loading screen's bar refers to its own fill child, written after it, and takes no touches.
bool BarFillsItsChild()
{
    const sr::Ref<sr::String> path = sr::String::FromUtf8(HallContent::kLoadingScreenPrefab);
    const sr::Ref<GameObject> screen = KolviEngine::Resources::Load<GameObject>(path.Get());
    const sr::Ref<Transform> bar = screen ? Child(*screen, Names::kLoadingBar) : nullptr;
    const sr::Ref<KolviEngine::UI::Slider> slider = bar ? bar->GetComponent<KolviEngine::UI::Slider>() : nullptr;
    const sr::Ref<Transform> fill = Child(*screen, HallContent::kLoadingFillPath);
    return slider && fill && KolviEngine::Object::IsTruthy(slider->get_fillRect().Get()) &&
           slider->get_fillRect()->Equals(fill.Get()) && !slider->get_interactable();
}

// The path of the widget under the prefab's root.
std::string PathUnder(GameObject& prefab, Transform* widget)
{
    std::string path;
    for (sr::Ref<Transform> at(widget); at && at.Get() != prefab.get_transform().Get(); at = at->get_parent())
        path = at->get_name()->ToUtf8() + (path.empty() ? "" : "/" + path);
    return path;
}

// A selectable's target graphic: its own, or the graphic on its object it takes when it wakes.
bool HasTargetGraphic(KolviEngine::UI::Selectable& selectable)
{
    return KolviEngine::Object::IsTruthy(selectable.get_targetGraphic().Get()) ||
           selectable.GetComponent<KolviEngine::UI::Graphic>();
}

// Each widget of the prefab that cannot work as written, to standard error, named: an input field
// without its text graphic or, when it takes typing, its hint; a toggle without its check
// graphic; a button or a toggle without a graphic to tap. Gives how many.
int WidgetFaults(GameObject& prefab, const char* name)
{
    int faults = 0;
    const auto fault = [&](Transform* widget, const char* what) {
        std::fprintf(stderr, "  widget %s/%s: %s\n", name, PathUnder(prefab, widget).c_str(), what);
        ++faults;
    };
    const auto fields = prefab.GetComponentsInChildren<KolviEngine::UI::InputField>(true);
    for (size_t i = 0; fields && i < fields->Length(); ++i)
    {
        KolviEngine::UI::InputField& field = *(*fields)[i];
        if (!KolviEngine::Object::IsTruthy(field.get_textComponent().Get()))
            fault(field.get_transform().Get(), "an input field without its text graphic");
        if (field.get_interactable() && !KolviEngine::Object::IsTruthy(field.get_placeholder().Get()))
            fault(field.get_transform().Get(), "an input field without its hint");
    }
    const auto toggles = prefab.GetComponentsInChildren<KolviEngine::UI::Toggle>(true);
    for (size_t i = 0; toggles && i < toggles->Length(); ++i)
    {
        KolviEngine::UI::Toggle& toggle = *(*toggles)[i];
        if (!KolviEngine::Object::IsTruthy(toggle.m_Graphic.Get()))
            fault(toggle.get_transform().Get(), "a toggle without its check graphic");
        if (!HasTargetGraphic(toggle))
            fault(toggle.get_transform().Get(), "a toggle without a graphic to tap");
    }
    const auto buttons = prefab.GetComponentsInChildren<KolviEngine::UI::Button>(true);
    for (size_t i = 0; buttons && i < buttons->Length(); ++i)
        if (!HasTargetGraphic(*(*buttons)[i]))
            fault((*buttons)[i]->get_transform().Get(), "a button without a graphic to tap");
    return faults;
}

// Each lobby popup the host makes from a prefab offers a way back: a button named as a closer
// ("Close", "Return" or "Cancel" in its name), or a back button on its body itself (a back button
// deeper down leaves a page of it, as the notice board's detail's does). Gives how many do not,
// each named.
int PopupsWithoutACloser()
{
    int faults = 0;
    for (const GameHall::UI::PopupSlot& slot : GameHall::UI::HallPopupHost::Slots())
    {
        if (!slot.prefab)
            continue;
        const sr::Ref<sr::String> path = sr::String::FromUtf8(slot.prefab);
        const sr::Ref<GameObject> prefab = KolviEngine::Resources::Load<GameObject>(path.Get());
        if (!prefab)
            continue;
        bool closes = false;
        const auto buttons = prefab->GetComponentsInChildren<KolviEngine::UI::Button>(true);
        for (size_t i = 0; buttons && i < buttons->Length() && !closes; ++i)
        {
            const std::string name = (*buttons)[i]->get_gameObject()->get_name()->ToUtf8();
            for (const char* closer : {"Close", "Return", "Cancel"})
                closes = closes || name.find(closer) != std::string::npos;
            const std::string under = PathUnder(*prefab, (*buttons)[i]->get_transform().Get());
            closes = closes || (name.find("Back") != std::string::npos && std::count(under.begin(), under.end(), '/') <= 1);
        }
        if (!closes)
        {
            std::fprintf(stderr, "  popup %d (%s): no way to close it\n", slot.slot, slot.prefab);
            ++faults;
        }
    }
    return faults;
}

// Each prefab and looked-up path to standard error; the count of those that resolved, or -1 when
// a widget's art is missing. The widgets' faults are added up in `widgetFaults`.
int CheckPrefabs(int& widgetFaults)
{
    int resolved = 0;
    for (const Names::PrefabLookups& lookups : kLintedPrefabs)
    {
        const sr::Ref<sr::String> path = sr::String::FromUtf8(lookups.prefab);
        const sr::Ref<GameObject> prefab = KolviEngine::Resources::Load<GameObject>(path.Get());
        std::fprintf(stderr, "%s: %s\n", lookups.prefab, prefab ? "loaded" : "MISSING");
        if (!prefab)
            continue;
        ++resolved;
        widgetFaults += WidgetFaults(*prefab, lookups.prefab);
        for (const char* child : lookups.paths)
        {
            const bool found = bool(Child(*prefab, child));
            std::fprintf(stderr, "  %s: %s\n", child, found ? "found" : "MISSING");
            resolved += found;
        }
    }
    const auto& texts = HallContent::kHallFrameTexts;
    const sr::Ref<sr::String> tipPath = sr::String::FromUtf8(Names::kTipLayerPrefab);
    const sr::Ref<sr::String> boxPath = sr::String::FromUtf8(Names::kMessageLayerPrefab);
    const sr::Ref<GameObject> tip = KolviEngine::Resources::Load<GameObject>(tipPath.Get());
    const sr::Ref<GameObject> box = KolviEngine::Resources::Load<GameObject>(boxPath.Get());
    const std::string ok = std::string(Names::kBoxOkButton) + "/Label";
    const std::string cancel = std::string(Names::kBoxCancelButton) + "/Label";
    const bool art = tip && box && HoldsItsArt(*tip, Names::kTipFrame, nullptr) &&
                     HoldsItsArt(*tip, Names::kTipBusyIcon, nullptr) && HoldsItsArt(*tip, Names::kTipBlocker, nullptr) &&
                     HoldsItsArt(*tip, Names::kTipMessage, texts.tipMessage) &&
                     HoldsItsArt(*box, Names::kBoxMessage, texts.boxMessage) &&
                     HoldsItsArt(*box, ok.c_str(), texts.okLabel) && HoldsItsArt(*box, cancel.c_str(), texts.cancelLabel) &&
                     Child(*box, Names::kBoxOkButton)->GetComponent<KolviEngine::UI::Button>() && BarFillsItsChild();
    std::fprintf(stderr, "art %s\n", art ? "loaded" : "MISSING");
    return art ? resolved : -1;
}

// The errors and exceptions logged, each to standard error.
size_t CountErrors(const LogCapture& log)
{
    size_t errors = 0;
    for (const CapturedLogMessage& message : log.GetMessages())
        if (message.type != kLogTypeWarning && message.type != kLogTypeLog)
        {
            std::fprintf(stderr, "error: %s\n", message.message.c_str());
            ++errors;
        }
    return errors;
}

int RunHallFrameInFolder(const std::string& folder)
{
    const std::string bundle = folder + "/Bundle";
    // The hall's scripts are named: the claim popup's prefab carries its panel.
    if (const std::string error = WriteHallFrameBundle(bundle, true); !error.empty())
    {
        std::fprintf(stderr, "bundle: %s\n", error.c_str());
        return 2;
    }
    LogCapture log(true);
    int resolved = -2;
    int widgetFaults = 0;
    size_t errors = 0;
    uint64_t drawnFrames = 0;
    SetDisplayLinkFrameObserver([&](const DisplayLinkFrameReport& report) {
        if (!report.drawn || ++drawnFrames != kCheckedFrame)
            return;
        // Only what loading the prefabs logs counts.
        log.Clear();
        resolved = CheckPrefabs(widgetFaults);
        widgetFaults += PopupsWithoutACloser();
        errors = CountErrors(log);
        uikit::RunLoop::Main().Stop();
    });
    if (!RunBundleInProcess(bundle))
        return 3;
    SetDisplayLinkFrameObserver(nullptr);
    size_t expected = 0;
    for (const Names::PrefabLookups& lookups : kLintedPrefabs)
        expected += 1 + lookups.paths.size();
    std::fprintf(stderr, "resolved %d of %zu, errors %zu, widget faults %d\n", resolved, expected, errors, widgetFaults);
    return resolved == int(expected) && errors == 0 && widgetFaults == 0 ? 0 : 4;
}

[[noreturn]] void RunHallFrame(const std::string& folder)
{
    std::_Exit(RunHallFrameInFolder(folder));
}

void Fail(std::string& failure, const std::string& what)
{
    if (failure.empty())
        failure = what;
    uikit::RunLoop::Main().Stop();
}

sr::Ref<Transform> LayerChild(int index)
{
    const sr::Ref<GameHall::UI::UiRoot> root = GameHall::UI::UiRoot::get_Instance();
    return root && root->layer && root->layer->get_childCount() > index ? root->layer->GetChild(index) : nullptr;
}

sr::Ref<sr::String> Words(const std::string& text)
{
    return sr::String::FromUtf8(text);
}

// One question of the run: shown, tapped on its OK once its box stands at full size, then checked.
struct Question
{
    const char* what;
    // Shows it; gives the box's object, whose scale is watched (null when what it shows is wrong).
    std::function<Transform*()> show;
    // The OK button's path as `GameObject.Find` takes it.
    std::string okPath;
    // After the tap, with the finger that tapped: true when it held.
    std::function<bool(const TouchDriver&)> held;
};

constexpr const char* kSharedBoxPath = "UiRoot(Clone)/Layer/MessageLayer(Clone)";
constexpr const char* kLocalBoxPath = "UiRoot(Clone)/Layer/LocalBox";

// The questions, on the shared box and on a local box made from the same prefab; `ran` counts
// the actions that ran by name.
std::vector<Question> Questions(std::map<std::string, int>& ran)
{
    using GameHall::UI::MessageBox;
    const auto record = [&ran](const char* name) { return [&ran, name] { ++ran[name]; }; };
    const auto shared = [] { return MessageBox::get_instance(); };
    const auto closed = [shared] {
        return !shared()->IsShown() && shared()->get_transform()->get_localScale().x == 0.0f;
    };
    const std::string sharedOk = std::string(kSharedBoxPath) + "/" + Names::kBoxOkButton;
    return {
        {"OK runs only the second question's action",
         [=] {
             shared()->Show(Words("first").Get(), record("first"), nullptr, false);
             shared()->Show(Words("second").Get(), record("second"), nullptr, false);
             return shared()->get_transform().Get();
         },
         sharedOk, [=, &ran](const TouchDriver&) { return ran == std::map<std::string, int>{{"second", 1}} && closed(); }},
        {"the box an OK action shows is hidden by the close after it",
         [=] {
             shared()->Show(Words("outer").Get(), [=] {
                 shared()->Show(Words("inner").Get(), nullptr, nullptr, true);
                 record("inner")();
             }, nullptr, false);
             return shared()->get_transform().Get();
         },
         sharedOk, [=, &ran](const TouchDriver&) { return ran["inner"] == 1 && closed(); }},
        {"a@b@c shows three lines and a single closing button",
         [=] {
             shared()->Show(Words("a@b@c").Get(), nullptr, nullptr, true);
             const bool shown = shared()->message->get_text()->ToUtf8() == "a\nb\nc\n" &&
                                !shared()->cancelButton->get_gameObject()->get_activeSelf() &&
                                shared()->okButton->get_gameObject()->get_activeSelf();
             return shown ? shared()->get_transform().Get() : nullptr;
         },
         sharedOk, [=](const TouchDriver&) { return closed(); }},
        {"a local box leaves the shared instance and its OK deactivates it",
         [=] {
             const sr::Ref<GameObject> prefab =
                 KolviEngine::Resources::Load<GameObject>(Words(Names::kMessageLayerPrefab).Get());
             const sr::Ref<GameObject> local = KolviEngine::Object::Instantiate<GameObject>(prefab.Get());
             const std::string path = kLocalBoxPath;
             local->set_name(Words(path.substr(path.rfind('/') + 1)).Get());
             // Placed as the root places its layers.
             local->get_transform()->SetParent(GameHall::UI::UiRoot::get_Instance()->layer.Get(), true);
             local->get_transform()->set_localPosition(KolviEngine::Vector3::get_zero());
             local->AddComponent<GameHall::UI::LocalMessageBox>()->Show(Words("local").Get(), record("local"),
                                                                        nullptr, true);
             return local->get_transform().Get();
         },
         std::string(kLocalBoxPath) + "/" + Names::kBoxOkButton, [=, &ran](const TouchDriver& fingers) {
             const sr::Ref<Transform> local = LayerChild(3);
             // The driver offers no centre for the closed box's button.
             return ran == std::map<std::string, int>{{"local", 1}} && local && !local->get_gameObject()->get_activeSelf() &&
                    shared() && shared()->get_transform().Get() == LayerChild(1).Get() &&
                    !fingers.WidgetCentre(std::string(kLocalBoxPath) + "/" + Names::kBoxOkButton);
         }},
    };
}

// The root made from the written prefabs on frame 2 starts by frame 4 with its three layers, the
// tip panel and the message box bound to every child they look up; then each question is shown,
// a finger through the shell's window taps its OK button, and what it promises holds. 0 when all
// of it holds.
int RunHallRootInFolder(const std::string& folder)
{
    const std::string bundle = folder + "/Bundle";
    SetLibraryFolderPath(folder + "/Library"); // the shell's log and stored files stay in the run's folder
    if (const std::string error = WriteHallFrameBundle(bundle, true); !error.empty())
    {
        std::fprintf(stderr, "bundle: %s\n", error.c_str());
        return 2;
    }
    LogCapture log(true);
    std::string failure;
    std::optional<TouchDriver> fingers;
    std::map<std::string, int> ran;
    const std::vector<Question> questions = Questions(ran);
    size_t asked = 0;
    Transform* box = nullptr;
    bool tapped = false;
    uint64_t drawnFrames = 0, tappedAt = 0;
    SetDisplayLinkFrameObserver([&](const DisplayLinkFrameReport& report) {
        if (!report.drawn)
            return;
        ++drawnFrames;
        if (!fingers)
            fingers.emplace(ShellWindow());
        if (drawnFrames == 2)
        {
            log.Clear();
            GameHall::UI::UiRoot::EnsureCreated();
        }
        if (drawnFrames == 4)
        {
            const sr::Ref<GameHall::UI::UiRoot> root = GameHall::UI::UiRoot::get_Instance();
            if (!root || !root->IsStarted() || root->layer->get_childCount() != 3)
                return Fail(failure, "the root did not start with three layers");
            const sr::Ref<GameHall::UI::TipPanel> tip = GameHall::UI::TipPanel::get_instance();
            const sr::Ref<GameHall::UI::MessageBox> shared = GameHall::UI::MessageBox::get_instance();
            if (!tip || tip->get_transform().Get() != LayerChild(0).Get() || !shared ||
                shared->get_transform().Get() != LayerChild(1).Get())
                return Fail(failure, "the tip panel and the message box are not the first two layers");
            if (!tip->message || !tip->frame || !tip->busyIcon || !tip->blocker || !shared->message ||
                !shared->okButton || !shared->cancelButton)
                return Fail(failure, "a looked-up child is unbound");
            if (CountErrors(log) != 0)
                return Fail(failure, "making the root logged errors");
        }
        if (drawnFrames >= 4 && !box && asked < questions.size())
        {
            ran.clear();
            box = questions[asked].show();
            if (!box)
                return Fail(failure, questions[asked].what);
        }
        // Tapped once the box has sprung to its full size.
        if (box && !tapped && box->get_localScale().x == 1.0f)
        {
            const std::optional<uikit::Point> ok = fingers->WidgetCentre(questions[asked].okPath);
            if (!ok)
                return Fail(failure, std::string("no OK button on the screen: ") + questions[asked].what);
            fingers->Tap(*ok);
            tapped = true;
            tappedAt = drawnFrames;
        }
        fingers->Step(double(drawnFrames) / 30.0);
        if (tapped && fingers->Idle() && drawnFrames >= tappedAt + 4)
        {
            const bool held = questions[asked].held(*fingers);
            std::fprintf(stderr, "%s: %s\n", questions[asked].what, held ? "held" : "FAILED");
            if (!held)
                return Fail(failure, questions[asked].what);
            box = nullptr;
            tapped = false;
            if (++asked == questions.size())
                uikit::RunLoop::Main().Stop();
        }
        if (drawnFrames == 600)
            Fail(failure, "the questions did not finish");
    });
    if (!RunBundleInProcess(bundle))
        return 3;
    SetDisplayLinkFrameObserver(nullptr);
    std::fprintf(stderr, "hall root: %s\n", failure.empty() ? "held" : failure.c_str());
    return asked == questions.size() && failure.empty() ? 0 : 4;
}

[[noreturn]] void RunHallRoot(const std::string& folder)
{
    std::_Exit(RunHallRootInFolder(folder));
}

TEST(KolviPlayerHallFrameDeathTest, TheRootMadeFromTheWrittenPrefabsBindsItsLayersAndTappedQuestionsKeepTheirPromises)
{
    TemporaryFolder folder("player-hall-root");
    EXPECT_EXIT(RunHallRoot(folder.Path()), testing::ExitedWithCode(0), "hall root: held");
}

// The shell's quit request reaching the application root made from the written exit dialog: in the
// lobby it is held and the dialog springs open, and its continue button, tapped, hides it; on the
// login screen the next request goes through and the shell ends the process (status 0).
int RunQuitRequestsInFolder(const std::string& folder)
{
    const std::string bundle = folder + "/Bundle";
    SetLibraryFolderPath(folder + "/Library"); // the shell's log and stored files stay in the run's folder
    if (const std::string error = WriteHallFrameBundle(bundle, true); !error.empty())
    {
        std::fprintf(stderr, "bundle: %s\n", error.c_str());
        return 2;
    }
    using GameHall::UI::AppRoot;
    using GameHall::UI::AppState;
    std::string failure;
    std::optional<TouchDriver> fingers;
    bool tapped = false;
    uint64_t drawnFrames = 0, tappedAt = 0;
    const std::string continuePath = std::string("UiRoot(Clone)/Layer/ExitLayer(Clone)/") + Names::kExitLobbyPanel + "/" +
                                     Names::kExitContinueButton;
    SetDisplayLinkFrameObserver([&](const DisplayLinkFrameReport& report) {
        if (!report.drawn || !failure.empty())
            return;
        ++drawnFrames;
        if (!fingers)
            fingers.emplace(ShellWindow());
        if (drawnFrames == 2)
            GameHall::UI::UiRoot::EnsureCreated();
        const sr::Ref<AppRoot> root = AppRoot::get_Instance();
        if (drawnFrames == 4)
        {
            if (!root)
                return Fail(failure, "no application root on the exit layer");
            AppRoot::SetState(AppState::LobbyHome);
            const bool quits = RequestQuit(false);
            std::fprintf(stderr, "lobby quit: %s, dialog %s\n", quits ? "passed" : "held", root->IsDialogShown() ? "shown" : "hidden");
            if (quits || !root->IsDialogShown())
                return Fail(failure, "the quit in the lobby was not held by the dialog");
        }
        if (drawnFrames > 4 && !tapped && root && root->get_transform()->get_localScale().x == 1.0f &&
            !root->IsDialogAnimating())
        {
            const std::optional<uikit::Point> button = fingers->WidgetCentre(continuePath);
            if (!button)
                return Fail(failure, "no continue button on the screen");
            fingers->Tap(*button);
            tapped = true;
            tappedAt = drawnFrames;
        }
        fingers->Step(double(drawnFrames) / 30.0);
        if (tapped && fingers->Idle() && drawnFrames >= tappedAt + 4)
        {
            if (root->IsDialogShown() || root->get_transform()->get_localScale().x != 0.0f)
                return Fail(failure, "the continue button did not hide the dialog");
            std::fprintf(stderr, "dialog hidden by its continue button\n");
            AppRoot::SetState(AppState::Login);
            if (!RequestQuit(false) || !AppRoot::IsClosed())
                return Fail(failure, "the quit on the login screen was held or released nothing");
            std::fprintf(stderr, "login quit: passed\n");
            // The quit passed; the shell's own exit is the window test's. Ending here keeps the
            // widget pools' script objects, which the exit handlers do not free, out of the leak
            // check of the sanitizer build.
            std::fflush(stderr);
            std::_Exit(0);
        }
        if (drawnFrames == 300)
            Fail(failure, "the dialog never settled");
    });
    RunBundleInProcess(bundle);
    SetDisplayLinkFrameObserver(nullptr);
    std::fprintf(stderr, "quit requests: %s\n", failure.empty() ? "the shell went on" : failure.c_str());
    return 4;
}

[[noreturn]] void RunQuitRequests(const std::string& folder)
{
    std::_Exit(RunQuitRequestsInFolder(folder));
}

TEST(KolviPlayerHallFrameDeathTest, TheShellsQuitIsHeldInTheLobbyByTheWrittenExitDialogAndPassesOnTheLoginScreen)
{
    TemporaryFolder folder("player-hall-quit");
    EXPECT_EXIT(RunQuitRequests(folder.Path()), testing::ExitedWithCode(0),
                "lobby quit: held, dialog shown\n.*dialog hidden by its continue button\n.*login quit: passed");
}

// Runs the hall frame's bundle with the hall's scripts at the scaler's reference size, calls
// `step` on each drawn frame before `captureFrame` (it may report a failure) and writes the frame
// drawn then as a PNG in the folder; the line "<label>: taken, 1440x810" tells it went well.
int CaptureHallFrame(const std::string& folder, const char* fileName, const char* label, uint64_t captureFrame,
                     const std::function<void(uint64_t, std::string&)>& step)
{
    const std::string bundle = folder + "/Bundle";
    SetLibraryFolderPath(folder + "/Library"); // the shell's log and stored files stay in the run's folder
    if (const std::string error = WriteHallFrameBundle(bundle, true); !error.empty())
    {
        std::fprintf(stderr, "bundle: %s\n", error.c_str());
        return 2;
    }
    uikit::Screen::SetMain({720, 405}, 2);
    EAGLPresentedImage taken;
    std::string failure;
    uint64_t drawnFrames = 0;
    SetDisplayLinkFrameObserver([&](const DisplayLinkFrameReport& report) {
        if (!report.drawn)
            return;
        ++drawnFrames;
        if (drawnFrames < captureFrame)
            return step(drawnFrames, failure);
        if (drawnFrames == captureFrame)
        {
            DisplayConnection* main = DisplayManager::Instance().mainDisplay();
            if (!main || !main->surfaceGLES())
                return Fail(failure, "no main display");
            taken = main->surfaceGLES()->layer->GetPresentedImage();
            uikit::RunLoop::Main().Stop();
        }
    });
    if (!RunBundleInProcess(bundle))
        return 3;
    SetDisplayLinkFrameObserver(nullptr);
    std::fprintf(stderr, "%s: %s, %dx%d\n", label, failure.empty() ? "taken" : failure.c_str(), taken.width,
                 taken.height);
    if (!failure.empty() || taken.width != 1440 || taken.height != 810)
        return 4;
    return WritePNG(folder + "/" + fileName, GoldenImage{taken.width, taken.height, taken.rgba}).empty() ? 0 : 5;
}

// The root made on the second frame and `place` run once on the fourth, once the root has drawn.
int CaptureOnRoot(const std::string& folder, const char* fileName, const char* label, uint64_t captureFrame,
                  const std::function<void(std::string&)>& place)
{
    return CaptureHallFrame(folder, fileName, label, captureFrame, [&place](uint64_t frame, std::string& failure) {
        if (frame == 2)
            GameHall::UI::UiRoot::EnsureCreated();
        if (frame == 4)
            place(failure);
    });
}

// The root's tip panel, if it has come up, out of the picture.
void HideTip()
{
    if (const sr::Ref<GameHall::UI::TipPanel> tip = GameHall::UI::TipPanel::get_instance())
        tip->Hide();
}

// A copy of the written prefab under the root's layer, as the popup host makes it (`inactive`: held
// inactive until its behaviour is added); null, with the failure said, without the root or prefab.
sr::Ref<GameObject> CopyOnRootLayer(const char* prefabPath, bool inactive, std::string& failure)
{
    const sr::Ref<GameHall::UI::UiRoot> root = GameHall::UI::UiRoot::get_Instance();
    const sr::Ref<sr::String> path = sr::String::FromUtf8(prefabPath);
    const sr::Ref<GameObject> prefab = KolviEngine::Resources::Load<GameObject>(path.Get());
    if (!root || !root->layer || !prefab)
    {
        Fail(failure, std::string("no root, layer or prefab ") + prefabPath);
        return nullptr;
    }
    const sr::Ref<GameObject> copy = KolviEngine::Object::Instantiate<GameObject>(prefab.Get());
    if (inactive)
        copy->SetActive(false);
    copy->get_transform()->SetParent(root->layer.Get(), false);
    return copy;
}

// The prefab's copy on the root's layer given the panel `Panel` while inactive, then shown, as the
// popup host opens it; null (with the failure said) when the root or prefab is missing.
template <class Panel>
sr::Ref<Panel> OpenOnRootLayer(const char* prefabPath, std::string& failure)
{
    const sr::Ref<GameObject> popup = CopyOnRootLayer(prefabPath, true, failure);
    if (!popup)
        return nullptr;
    const sr::Ref<Panel> panel = popup->AddComponent<Panel>();
    popup->SetActive(true);
    return panel;
}

// Runs `run` (a CaptureHallFrame user) in a child process and compares the frame it wrote with the
// golden of that name.
void ExpectHallFrameMatchesGolden(int (*run)(const std::string&), const char* fileName, const char* label,
                                  const char* golden, const std::string& before = "")
{
    TemporaryFolder folder(std::string("player-") + label);
    EXPECT_EXIT(std::_Exit(run(folder.Path())), testing::ExitedWithCode(0), before + label + ": taken, 1440x810");
    ExpectPNGMatchesGolden(golden, folder.Path() + "/" + fileName);
}

// On a 720 x 405 point screen at scale 2 (1440 x 810 pixels, the scaler's reference), the busy
// tip shown on frame 4 without passing touches: the blocker darkens the camera's blue, the sliced
// panel holds the ring and the text. Its ring stopped at a quarter turn on frame 20, frame 24 is
// written as a PNG. 0 when the frame was taken.
int RunBusyTipInFolder(const std::string& folder)
{
    return CaptureHallFrame(folder, kBusyTipFileName, "busy tip", 24, [](uint64_t frame, std::string& failure) {
        if (frame == 2)
            GameHall::UI::UiRoot::EnsureCreated();
        const sr::Ref<GameHall::UI::TipPanel> tip = GameHall::UI::TipPanel::get_instance();
        if (frame == 4)
        {
            if (!tip)
                return Fail(failure, "no tip panel");
            const sr::Ref<sr::String> text = sr::String::FromUtf8(HallContent::kHallFrameTexts.tipMessage);
            tip->Show(text.Get(), true, false, false, 3);
        }
        if (frame == 20 && tip && tip->busyIcon)
        {
            Transform* ring = tip->busyIcon->get_transform().Get();
            Tweening::DOKill(ring);
            ring->set_localEulerAngles(KolviEngine::Vector3(0, 0, 90));
        }
    });
}

// The application form's prefab copied under the root's layer on frame 4, at the scaler's
// reference size; frame 8 is written as a PNG. 0 when the frame was taken.
int RunApplicationPanelInFolder(const std::string& folder)
{
    return CaptureOnRoot(folder, kApplicationFileName, "application panel", 8, [](std::string& failure) {
        CopyOnRootLayer(HallContent::kApplicationPrefab, false, failure);
    });
}

TEST(KolviPlayerHallFrameDeathTest, TheApplicationFormsPrefabMatchesItsGolden)
{
    ExpectHallFrameMatchesGolden(&RunApplicationPanelInFolder, kApplicationFileName, "application panel", "PlayerHallApplicationPanel");
}

TEST(KolviPlayerHallFrameDeathTest, TheBusyTipAtTheScalersReferenceSizeMatchesItsGolden)
{
    ExpectHallFrameMatchesGolden(&RunBusyTipInFolder, kBusyTipFileName, "busy tip", "PlayerHallBusyTip");
}

// The bank dialog as the popup host opens it: its prefab's copy under the root's layer with its
// behaviour, opened over a signed-in user's balances, its body's tween ended at full size.
int RunBankOverviewInFolder(const std::string& folder)
{
    return CaptureOnRoot(folder, kBankOverviewFileName, "bank overview", 8, [](std::string& failure) {
        GameCore::UserRecord me{};
        me.userId = 4242;
        me.balance = 1'234'567;
        me.secondBalance = 5'000'000'123;
        GameCore::CurrentUser::get_Instance()->set_UserData(GameCore::UserData::FromUserRecord(me));
        const sr::Ref<GameObject> dialog = CopyOnRootLayer(Names::kBankPanelPrefab, false, failure);
        if (!dialog)
            return;
        const sr::Ref<GameHall::UI::BankPanel> panel = dialog->AddComponent<GameHall::UI::BankPanel>();
        dialog->SetActive(true);
        // The written toggles keep their check mark and group.
        if (!panel->byIdToggle || !KolviEngine::Object::IsTruthy(panel->byIdToggle->get_group().Get()) ||
            !KolviEngine::Object::IsTruthy(panel->byIdToggle->m_Graphic.Get()))
            return Fail(failure, "the mode toggle lost its check mark");
        Tweening::DOKill(panel->root.Get());
        panel->root->set_localScale(KolviEngine::Vector3::get_one());
        // Only the dialog shows: no tip of the frame's behind it.
        HideTip();
    });
}

TEST(KolviPlayerHallFrameDeathTest, TheBankDialogsOverviewOverTheUsersBalancesMatchesItsGolden)
{
    ExpectHallFrameMatchesGolden(&RunBankOverviewInFolder, kBankOverviewFileName, "bank overview", "PlayerHallBankOverview");
}

// The demo games as the hall knows them after a first start: listed by the hall and enabled in the
// device's version data as the content's version file lists them; of each game, the bundle that
// `bundleOf` names is stored as the content server offers it (with the manifest bundle) and
// loaded, recorded downloaded; so are the further bundles. Gives those bundles' names.
std::vector<std::string> StoreAndLoadDemoBundles(std::string (*bundleOf)(int32_t gameId), std::string& failure,
                                                 const std::vector<std::string>& further = {})
{
    // The file reads end on the main thread through the dispatcher, which its host pumps.
    GamePlatform::MainThreadDispatcher::Shared().EnsureHost();
    GameCore::BundleLoader& loader = GameCore::BundleLoader::get_Instance();
    std::ifstream file(std::string(KOLVI_HALL_CONTENT_PATH) + "/content/" + GameCore::BundleNames::kVersionFileName);
    std::stringstream text;
    text << file.rdbuf();
    loader.LocalVersions = std::make_shared<GameCore::VersionManager>();
    loader.LocalVersions->LoadXml(text.str());
    loader.LocalVersions->BuildIndex();
    loader.LocalVersions->RebuildGameLists();
    // A bundle waits for the manifest bundle, which names its dependencies.
    const auto store = [&failure](const std::string& name) {
        const std::filesystem::path stored = GameCore::BundlePaths::GetLocalPath(name);
        std::error_code failed;
        std::filesystem::create_directories(stored.parent_path(), failed);
        std::filesystem::copy_file(std::string(KOLVI_HALL_CONTENT_PATH) + "/content/ios/" + name, stored,
                                   std::filesystem::copy_options::overwrite_existing, failed);
        if (failed)
            Fail(failure, "cannot store " + name + ": " + failed.message());
    };
    store(GameCore::BundleNames::GetManifestBundleName());
    loader.LoadManifestBundle();
    std::vector<std::string> names;
    for (const HallContent::DemoGame& game : HallContent::kDemoGames)
    {
        GameCore::GameEntryRecord record{};
        record.kindId = 1;
        record.gameId = game.id;
        std::copy(game.name, game.name + std::strlen(game.name), record.gameName);
        GameCore::GameCatalog::get_Instance()->AddGame(GameCore::GameInfo::FromRecord(record));
        const std::string name = bundleOf(game.id);
        store(name);
        loader.LocalVersions->SetDownloaded(name, true);
        GameCore::ResourceLoader::LoadBundle(name, nullptr);
        names.push_back(name);
    }
    for (const std::string& name : further)
    {
        store(name);
        GameCore::ResourceLoader::LoadBundle(name, nullptr);
        names.push_back(name);
    }
    return names;
}

// The lobby as its scene makes it, in the home mode: the lobby prefab's copy under the root's layer
// with the hall view, over a signed-in user with a bound phone and the demo's gold. Null, with the
// failure said, when it lacks one of its own objects.
sr::Ref<GameHall::UI::HallView> MakeLobbyHome(std::string& failure)
{
    GameCore::UserRecord me{};
    me.userId = 10001;
    me.balance = 123'456'789;
    GameCore::CurrentUser::get_Instance()->set_UserData(GameCore::UserData::FromUserRecord(me));
    const sr::Ref<GameCore::AccountDetails> details = sr::New<GameCore::AccountDetails>();
    details->SetFlag(GameHall::UI::HallView::kPhoneConfirmedFlag, 1);
    GameCore::CurrentUser::get_Instance()->set_AccountDetails(details);
    const sr::Ref<GameObject> lobby = CopyOnRootLayer(Names::kLobbyPrefab, false, failure);
    if (!lobby)
        return nullptr;
    const sr::Ref<GameHall::UI::HallView> view = lobby->AddComponent<GameHall::UI::HallView>();
    view->ShowHome();
    if (!view->carousel || !view->carousel->OnGameChosen || !view->marquee || !view->webForm || !view->contact)
    {
        Fail(failure, "the lobby lacks one of its own objects");
        return nullptr;
    }
    return view;
}

// The lobby's home as its scene makes it: the lobby prefab's copy under the root's layer with the
// hall view, over a signed-in user with a bound phone and the demo's gold; the home mode shows the
// bars, the badge's gold, the decoration with its six buttons, the marquee's strip and the
// carousel with the three demo games' icons from their main bundles, greyed (their other bundles
// are not downloaded): the stored choice (none: the first game) centred on the middle pose (2),
// the others beside it on poses 1 and 3, the last one wrapped round to the left.
int RunLobbyHomeInFolder(const std::string& folder)
{
    SetLibraryFolderPath(folder + "/Library");
    return CaptureHallFrame(folder, kLobbyHomeFileName, "lobby home", 120, [](uint64_t frame, std::string& failure) {
        static std::vector<std::string> mainBundles;
        static bool lobbyMade = false;
        if (frame == 2)
        {
            GameHall::UI::UiRoot::EnsureCreated();
            mainBundles = StoreAndLoadDemoBundles(&GameCore::BundlePaths::GetBundlePathA, failure);
        }
        if (std::string missing; frame == 110 && !ReportCarousel(missing))
            return Fail(failure, missing);
        if (frame < 3 || lobbyMade)
            return;
        for (const std::string& name : mainBundles)
            if (!GameCore::BundleLoader::get_Instance().IsLoaded(name))
                return frame == 80 ? Fail(failure, name + " did not load") : void();
        lobbyMade = true;
        if (MakeLobbyHome(failure))
            if (const sr::Ref<GameHall::UI::TipPanel> tip = GameHall::UI::TipPanel::get_instance())
                tip->Hide();
    });
}

TEST(KolviPlayerHallFrameDeathTest, TheLobbysHomeModeMatchesItsGolden)
{
    ExpectHallFrameMatchesGolden(&RunLobbyHomeInFolder, kLobbyHomeFileName, "lobby home", "PlayerHallLobbyHome",
                                 "icon of game 111 at x -300 scale 0.8 greyed\n"
                                 "icon of game 101 at x 0 scale 1.0 greyed\nicon of game 102 at x 300 scale 0.8 greyed\n"
                                 "icon of game 103 at x 600 scale 0.6 greyed\ncentre: game 101\n(.|\n)*");
}

constexpr const char* kRoomModeFileName = "room-mode.png";

// The lobby's room mode (state 3) for the second demo game's room (4 chairs a table): the entry
// "RoomEntryB" from "hall/shared" over the game's room art from its rooms' bundle, as the content
// server offers both; the return button at the top inset 20.
int RunRoomModeInFolder(const std::string& folder)
{
    SetLibraryFolderPath(folder + "/Library");
    return CaptureHallFrame(folder, kRoomModeFileName, "room mode", 240, [](uint64_t frame, std::string& failure) {
        static std::vector<std::string> roomBundles;
        static sr::Ref<GameHall::UI::HallView> view;
        static uint64_t lobbyFrame = 0;
        if (frame == 2)
        {
            GameHall::UI::UiRoot::EnsureCreated();
            roomBundles = StoreAndLoadDemoBundles(&GameCore::BundlePaths::GetBundlePath, failure,
                                                  {GameCore::BundleNames::kSharedBundleName});
        }
        // Whatever tip the room's entry showed goes before the frame is taken.
        if (frame == 220)
            if (const sr::Ref<GameHall::UI::TipPanel> tip = GameHall::UI::TipPanel::get_instance())
                tip->Hide();
        if (frame == 230)
        {
            const sr::Ref<GameHall::UI::RoomView> rooms =
                view && view->roomView ? view->roomView->GetComponent<GameHall::UI::RoomView>() : nullptr;
            const sr::Ref<GameHall::UI::RoomEntryView> entry = rooms ? rooms->entryView : nullptr;
            if (!entry)
                return Fail(failure, "no room entry");
            const sr::Ref<KolviEngine::Sprite> banner = entry->art[0];
            const KolviEngine::Vector2 returnAt =
                sr::As<KolviEngine::RectTransform>(view->returnButton->get_transform().Get())->get_anchoredPosition();
            std::fprintf(stderr, "room mode: state %d, entry %s, banner %s, return button at y %.0f\n",
                         int(GameHall::UI::AppRoot::GetState()), entry->get_gameObject()->get_name()->ToUtf8().c_str(),
                         banner ? banner->get_name()->ToUtf8().c_str() : "none", returnAt.y);
            view = nullptr;
            return;
        }
        if (frame < 3 || (view && frame != lobbyFrame + 5))
            return;
        if (!view)
        {
            for (const std::string& name : roomBundles)
                if (!GameCore::BundleLoader::get_Instance().IsLoaded(name))
                    return frame == 80 ? Fail(failure, name + " did not load") : void();
            view = MakeLobbyHome(failure);
            lobbyFrame = frame;
            return;
        }
        GameCore::RoomRecord room{};
        room.gameId = HallContent::kDemoGames[1].id;
        room.roomId = 2;
        room.chairCount = HallContent::kDemoGames[1].chairs;
        room.tableCount = 20;
        const sr::Ref<GameCore::RoomInfo> info = GameCore::RoomInfo::FromRecord(room);
        GameCore::RoomList::get_Instance()->Update(info);
        view->set_SelectedRoom(info);
        view->LoadRoomView();
        HideTip();
    });
}

// The entry's intro and the banner's art are still on the move at any fixed frame, so the frame
// is not compared with a golden: what the mode holds is.
TEST(KolviPlayerHallFrameDeathTest, TheRoomModeOfADemoGamesRoomShowsItsEntryOverTheGamesRoomArt)
{
    TemporaryFolder folder("player-room-mode");
    EXPECT_EXIT(std::_Exit(RunRoomModeInFolder(folder.Path())), testing::ExitedWithCode(0),
                "room mode: state 3, entry RoomEntryB\\(Clone\\), banner 102_banner, return button at y -55\n"
                "(.|\n)*room mode: taken, 1440x810");
}

constexpr const char* kTableListFileName = "table-list.png";

// The lobby's table mode (state 4) for a room of the first demo game (8 chairs a table, 10
// tables): its tables' bundle as the content server offers it gives the game's table item prefab
// and sprites; an 8-chair room pages one table at a time (10 pages), the first item "prefix00"
// with its number and its ring of eight numbered chairs.
int RunTableListInFolder(const std::string& folder)
{
    SetLibraryFolderPath(folder + "/Library");
    return CaptureHallFrame(folder, kTableListFileName, "table list", 120, [](uint64_t frame, std::string& failure) {
        static std::vector<std::string> tableBundles;
        static sr::Ref<GameHall::UI::HallView> view;
        static uint64_t lobbyFrame = 0;
        if (frame == 2)
        {
            GameHall::UI::UiRoot::EnsureCreated();
            tableBundles = StoreAndLoadDemoBundles(&GameCore::BundlePaths::GetBundlePathB, failure);
        }
        if (frame == 110)
        {
            const sr::Ref<GameHall::UI::TableListView> tables =
                view && view->tableView ? view->tableView->GetComponent<GameHall::UI::TableListView>() : nullptr;
            if (!tables)
                return Fail(failure, "no table view");

            std::fprintf(stderr, "table mode: state %d, %d tables, %d a page, %d pages, first item %s\n",
                         int(GameHall::UI::AppRoot::GetState()), tables->itemCount, tables->perPage, tables->pageCount,
                         tables->FindItem(0) ? tables->FindItem(0)->get_gameObject()->get_name()->ToUtf8().c_str() : "none");
            view = nullptr;
            return;
        }
        if (frame < 3 || (view && frame != lobbyFrame + 5))
            return;
        if (!view)
        {
            for (const std::string& name : tableBundles)
                if (!GameCore::BundleLoader::get_Instance().IsLoaded(name))
                    return frame == 80 ? Fail(failure, name + " did not load") : void();
            view = MakeLobbyHome(failure);
            lobbyFrame = frame;
            return;
        }
        // The lobby has started: a room of the game is chosen and its tables shown.
        GameCore::RoomRecord room{};
        room.gameId = HallContent::kDemoGames[0].id;
        room.roomId = 1;
        room.chairCount = HallContent::kDemoGames[0].chairs;
        room.tableCount = 10;
        for (int32_t table = 0; table < room.tableCount; ++table)
            GameCore::TableStates::get_Instance()->Add(GameCore::TableState::Free);
        view->set_SelectedRoom(GameCore::RoomInfo::FromRecord(room));
        view->LoadTableView();
        HideTip();
    });
}

TEST(KolviPlayerHallFrameDeathTest, TheTableModeOfADemoGamesRoomMatchesItsGolden)
{
    ExpectHallFrameMatchesGolden(&RunTableListInFolder, kTableListFileName, "table list", "PlayerHallTableList",
                                 "table mode: state 4, 10 tables, 1 a page, 10 pages, first item prefix00\n(.|\n)*");
}

constexpr const char* kPayChannelsFileName = "pay-channels.png";

// The payment dialog's channel page: its prefab copied onto the root's layer and opened as the
// popup host opens it, with this build's channels (WeChat Pay, Alipay, point card) and a player's gold.
int RunPayChannelsInFolder(const std::string& folder)
{
    // Captured once the body has grown to full size (0.5 s at 60 frames a second).
    return CaptureOnRoot(folder, kPayChannelsFileName, "pay channels", 50, [](std::string& failure) {
        const sr::Ref<GameCore::UserData> user = sr::New<GameCore::UserData>();
        user->set_Balance(123456);
        GameCore::CurrentUser::get_Instance()->set_UserData(user);
        OpenOnRootLayer<GameHall::UI::PayPanel>(Names::kPayPanelPrefab, failure);
    });
}

TEST(KolviPlayerHallFrameDeathTest, ThePaymentDialogsChannelPageMatchesItsGolden)
{
    ExpectHallFrameMatchesGolden(&RunPayChannelsInFolder, kPayChannelsFileName, "pay channels", "PlayerHallPayChannels");
}

// The account popups.
constexpr const char* kLoginPasswordFileName = "login-password.png";

// The login password dialog as the popup host opens it on the root's layer, grown to full size.
int RunLoginPasswordInFolder(const std::string& folder)
{
    return CaptureOnRoot(folder, kLoginPasswordFileName, "login password", 50, [](std::string& failure) {
        OpenOnRootLayer<GameHall::UI::LoginPasswordPanel>(Names::kLoginPasswordPanelPrefab, failure);
    });
}

TEST(KolviPlayerHallFrameDeathTest, TheLoginPasswordDialogMatchesItsGolden)
{
    ExpectHallFrameMatchesGolden(&RunLoginPasswordInFolder, kLoginPasswordFileName, "login password", "PlayerHallLoginPassword");
}

constexpr const char* kPersonalFileName = "personal.png";

// The personal popup as the popup host opens it on the root's layer, grown to full size, for a
// player with a bound phone: the account's texts, the unbind button and the grid of twelve items
// laid out by its grid layout (the frame loads no shared bundle, so the items keep no picture).
int RunPersonalInFolder(const std::string& folder)
{
    return CaptureOnRoot(folder, kPersonalFileName, "personal", 50, [](std::string& failure) {
        const sr::Ref<GameCore::UserData> user = sr::New<GameCore::UserData>();
        user->set_UserId(10086);
        user->set_AccountName(sr::String::FromUtf8("player_01"));
        user->set_NickName(sr::String::FromUtf8("Player1"));
        user->set_Balance(123456);
        user->set_SecondBalance(789);
        GameCore::CurrentUser::get_Instance()->set_UserData(user);
        const sr::Ref<GameCore::AccountDetails> details = sr::New<GameCore::AccountDetails>();
        details->SetFlag(GameHall::UI::HallView::kPhoneConfirmedFlag, 1);
        details->SetText(GameHall::UI::HallView::kPhoneTextIndex, sr::String::FromUtf8("13800000000"));
        GameCore::CurrentUser::get_Instance()->set_AccountDetails(details);
        OpenOnRootLayer<GameHall::UI::PersonalPanel>(Names::kPersonalPanelPrefab, failure);
    });
}

TEST(KolviPlayerHallFrameDeathTest, ThePersonalPopupMatchesItsGolden)
{
    ExpectHallFrameMatchesGolden(&RunPersonalInFolder, kPersonalFileName, "personal", "PlayerHallPersonal");
}

constexpr const char* kFormFieldPath = "Form/Field";
constexpr const char* kTypedText = "abc";

// An overlay canvas with an event system and an input field whose hint and text are its children,
// written after it in the first scene.
void AddInputFieldForm(PlayerDataDescription& description)
{
    namespace ui = KolviEngine::UI;
    using namespace UiContent;
    UiSceneWriter writer(description, UiFile::FirstScene, 100);
    writer.AddScripts({&ui::EventSystem::Class(), &ui::StandaloneInputModule::Class(), &ui::Text::Class(),
                       &ui::InputField::Class()});
    writer.AddFont();
    const std::string form = writer.AddGameObject("Form", "", {"RectTransform", "Canvas"}, {}, [](Kolvi::GameObject& object) {
        object.QueryComponent<::Canvas>()->SetRenderMode(::Canvas::kRenderModeOverlay);
    });
    writer.AddGameObject("EventSystem", "", {"Transform"}, {Behave<ui::EventSystem>(), Behave<ui::StandaloneInputModule>()});
    const std::string field = form + "/Field";
    const UiBehaviour input = Behave<ui::InputField>(nullptr, [field](ui::InputField& input, UiWriting& writing) {
        UiWriting::StoreReference(input, "m_TextComponent", writing.BehaviourOf<ui::Text>(field + "/Text"));
        UiWriting::StoreReference(input, "m_Placeholder", writing.BehaviourOf<ui::Text>(field + "/Placeholder"));
    });
    writer.AddGameObject("Field", form, kWidget, {input}, Centred({0, 0, 400, 60}));
    writer.AddGameObject("Placeholder", field, kWidget, {TextOf("hint", 24)}, &Stretch);
    writer.AddGameObject("Text", field, kWidget, {TextOf("", 24)}, &Stretch);
}

// The written field, focused on frame 2, opens the keyboard; what the user leaves in the keyboard
// is what its text graphic shows, and the hint hides. 0 when it holds.
int RunTypedInputFieldInFolder(const std::string& folder)
{
    const std::string bundle = folder + "/Bundle";
    if (const std::string error = WriteHallFrameBundle(bundle, false, &AddInputFieldForm); !error.empty())
    {
        std::fprintf(stderr, "bundle: %s\n", error.c_str());
        return 2;
    }
    std::string failure, shown;
    uint64_t drawnFrames = 0, typedAt = 0;
    sr::Ref<KolviEngine::UI::InputField> input;
    SetDisplayLinkFrameObserver([&](const DisplayLinkFrameReport& report) {
        if (!report.drawn || !failure.empty())
            return;
        ++drawnFrames;
        if (drawnFrames == 2)
        {
            const sr::Ref<GameObject> field = GameObject::Find(Words(kFormFieldPath).Get());
            input = field ? field->GetComponent<KolviEngine::UI::InputField>() : nullptr;
            if (!input || !KolviEngine::Object::IsTruthy(input->get_textComponent().Get()) ||
                !KolviEngine::Object::IsTruthy(input->get_placeholder().Get()))
                return Fail(failure, "the written field lost its text graphic or its hint");
            input->ActivateInputField();
        }
        if (drawnFrames > 2 && !typedAt && ShellKeyboardIsActive())
        {
            ShellKeyboardSetText(kTypedText);
            typedAt = drawnFrames;
        }
        if (typedAt && drawnFrames == typedAt + 3)
        {
            shown = input->get_textComponent()->get_text()->ToUtf8();
            if (shown != kTypedText || input->get_placeholder()->get_enabled())
                return Fail(failure, "the typed text is not shown over a hidden hint");
            uikit::RunLoop::Main().Stop();
        }
        if (drawnFrames == 120)
            Fail(failure, "the keyboard never opened");
    });
    if (!RunBundleInProcess(bundle))
        return 3;
    SetDisplayLinkFrameObserver(nullptr);
    std::fprintf(stderr, "typed field: %s, shows \"%s\"\n", failure.empty() ? "held" : failure.c_str(), shown.c_str());
    return failure.empty() && typedAt ? 0 : 4;
}

[[noreturn]] void RunTypedInputField(const std::string& folder)
{
    std::_Exit(RunTypedInputFieldInFolder(folder));
}

TEST(KolviPlayerHallFrameDeathTest, AWrittenInputFieldShowsWhatIsTypedInItsTextGraphicWrittenAfterIt)
{
    TemporaryFolder folder("player-typed-field");
    EXPECT_EXIT(RunTypedInputField(folder.Path()), testing::ExitedWithCode(0), "typed field: held, shows \"abc\"");
}

constexpr const char* kPrizeShopFileName = "prize-shop.png";

// The prize shop's catalogue page as written, on the root's layer: its template tile given a
// prize (no picture: the placeholder stays) and the player's points shown. Widgets only: the
// shop's own behaviour would ask the web service.
int RunPrizeShopInFolder(const std::string& folder)
{
    return CaptureOnRoot(folder, kPrizeShopFileName, "prize shop", 8, [](std::string& failure) {
        namespace Shop = GameHall::UI::PrizeShopNames;
        const sr::Ref<GameObject> shop = CopyOnRootLayer(Shop::kPrefab, false, failure);
        if (!shop)
            return;
        for (const char* page : {Shop::kForm, Shop::kRecords})
            if (const sr::Ref<Transform> hidden = Child(*shop, page))
                hidden->get_gameObject()->SetActive(false);
        const sr::Ref<Transform> tile = Child(*shop, "Catalogue/Content/Tile");
        const sr::Ref<Transform> points = Child(*shop, Shop::kPoints);
        if (!tile || !points)
            return Fail(failure, "the shop has no tile or points");
        GameHall::UI::PrizeInfo prize;
        prize.name = u"\u6c34\u676f";
        prize.cost = 1200;
        tile->get_gameObject()->AddComponent<GameHall::UI::PrizeItemView>()->SetPrize(prize);
        points->GetComponent<KolviEngine::UI::Text>()->set_text(sr::String::FromUtf8("3500").Get());
        HideTip();
    });
}

TEST(KolviPlayerHallFrameDeathTest, ThePrizeShopsCatalogueWithItsTileMatchesItsGolden)
{
    ExpectHallFrameMatchesGolden(&RunPrizeShopInFolder, kPrizeShopFileName, "prize shop", "PlayerHallPrizeShop");
}

// The room entries and the private table popup.
constexpr const char* kRoomEntryFileName = "room-entry.png";
constexpr const char* kPrivateTableJoinFileName = "private-table-join.png";

// The first room entry as the room view places it, its texts set as for a room of 100 gold and
// before the game's art arrives; frame 8 is written as a PNG. 0 when the frame was taken.
int RunRoomEntryInFolder(const std::string& folder)
{
    return CaptureOnRoot(folder, kRoomEntryFileName, "room entry", 8, [](std::string& failure) {
        const sr::Ref<GameObject> entry = CopyOnRootLayer(HallContent::kRoomEntryPrefabs[0], false, failure);
        if (!entry)
            return;
        const struct
        {
            const char* path;
            const char* text;
        } texts[] = {{"Badge/HitArea/Name", "Room1"}, {"Badge/HitArea/Amount", "100 金币入场"}};
        for (const auto& text : texts)
            if (const sr::Ref<Transform> child = Child(*entry, text.path))
                child->GetComponent<KolviEngine::UI::Text>()->set_text(sr::String::FromUtf8(text.text).Get());
    });
}

TEST(KolviPlayerHallFrameDeathTest, TheFirstRoomEntryMatchesItsGolden)
{
    ExpectHallFrameMatchesGolden(&RunRoomEntryInFolder, kRoomEntryFileName, "room entry", "PlayerHallRoomEntry");
}

// The private table popup as slot 21 makes it (its panel added while it is held inactive), its
// join view opened and three digits typed through the pad keys' relays; frame 8 is written as a
// PNG.
int RunPrivateTableJoinInFolder(const std::string& folder)
{
    return CaptureOnRoot(folder, kPrivateTableJoinFileName, "private table join", 8, [](std::string& failure) {
        using GameHall::UI::PrivateTablePanel;
        const auto panel = OpenOnRootLayer<PrivateTablePanel>(Names::kPrivateTablePrefab, failure);
        if (!panel)
            return;
        panel->OpenJoinView();
        for (const char* key : {"Join/Pad/4", "Join/Pad/0", "Join/Pad/7"})
            if (const sr::Ref<Transform> pad = Child(*panel->get_gameObject(), key))
                if (const sr::Ref<GameCore::PointerEventRelay> relay = pad->GetComponent<GameCore::PointerEventRelay>())
                    relay->OnPointerClick(nullptr);
        if (panel->get_CodeLength() != 3)
            Fail(failure, "the pad keys typed " + std::to_string(panel->get_CodeLength()) + " digits");
    });
}

TEST(KolviPlayerHallFrameDeathTest, ThePrivateTablesJoinViewWithThreeDigitsMatchesItsGolden)
{
    ExpectHallFrameMatchesGolden(&RunPrivateTableJoinInFolder, kPrivateTableJoinFileName, "private table join",
                                 "PlayerHallPrivateTableJoin");
}

// The coin reward popups.
constexpr const char* kLuckyWheelFileName = "lucky-wheel.png";
constexpr const char* kRewardClaimFileName = "reward-claim.png";

// The lucky wheel as the popup host makes it on the root's layer, its labels showing a prize of
// 2,350 on sector 3 by the wheel's own rule (the sector the spin aims at is random, so it is set
// here), at rest before any pull.
int RunLuckyWheelInFolder(const std::string& folder)
{
    return CaptureOnRoot(folder, kLuckyWheelFileName, "lucky wheel", 8, [](std::string& failure) {
        using GameHall::UI::LuckyWheel;
        const sr::Ref<LuckyWheel> wheel = OpenOnRootLayer<LuckyWheel>(HallContent::kLuckyWheelPrefab, failure);
        if (!wheel)
            return;
        if (wheel->Labels().size() != GameHall::UI::LuckyWheel::kSectorWidths.size())
            return Fail(failure, "the wheel found " + std::to_string(wheel->Labels().size()) + " labels");
        constexpr int32_t kTarget = 3;
        constexpr int32_t kPrize = 2350;
        for (size_t i = 0; i < wheel->Labels().size(); ++i)
            wheel->Labels()[i]->set_text(
                sr::String::FromUtf8(std::to_string(GameHall::UI::LuckyWheel::LabelAmount(int32_t(i), kTarget, kPrize))).Get());
        HideTip();
    });
}

TEST(KolviPlayerHallFrameDeathTest, TheLuckyWheelWithItsSectorLabelsMatchesItsGolden)
{
    ExpectHallFrameMatchesGolden(&RunLuckyWheelInFolder, kLuckyWheelFileName, "lucky wheel", "PlayerHallLuckyWheel");
}

// The reward claim popup as the popup host makes it on the root's layer (with the panel its prefab
// carries), showing an amount of 2,350 to claim.
int RunRewardClaimInFolder(const std::string& folder)
{
    return CaptureOnRoot(folder, kRewardClaimFileName, "reward claim", 8, [](std::string& failure) {
        const sr::Ref<GameObject> popup = CopyOnRootLayer(HallContent::kRewardClaimPrefab, true, failure);
        if (!popup)
            return;
        // The prefab carries its panel with the lobby's kind and mode.
        const sr::Ref<GameHall::UI::RewardClaimPanel> panel = popup->GetComponent<GameHall::UI::RewardClaimPanel>();
        if (!panel || panel->kind != HallContent::kLobbyClaimKind || panel->mode != HallContent::kLobbyClaimMode)
            return Fail(failure, "the claim popup carries no panel of kind 3 and mode 2");
        popup->SetActive(true);
        panel->ShowAmount(2350);
        HideTip();
    });
}

TEST(KolviPlayerHallFrameDeathTest, TheRewardClaimPopupWithItsAmountMatchesItsGolden)
{
    ExpectHallFrameMatchesGolden(&RunRewardClaimInFolder, kRewardClaimFileName, "reward claim", "PlayerHallRewardClaim");
}

TEST(KolviPlayerHallFrameDeathTest, EachHallFramePrefabLoadsByItsPathWithEveryPathItsBehavioursLookUp)
{
    TemporaryFolder folder("player-hall-frame");
    // The four prefabs and the 17 paths looked up under them (the exit dialog's nine among them),
    // the loading screen with its 4, the bank dialog with its 44, the gold exchange with its 9,
    // the lobby's three prefabs with their 64 (its own objects' six and the match view's 13 among
    // them), the payment dialog with its 13 and its two rows with three each, the login panel with
    // its 32 (the phone registration's six among them), the lobby popups' five with their 32, the
    // profile popups' four prefabs with their 30, the notice board with its 6 and its row with 2,
    // the prize shop with its 28, the account popups' three with their 29, the two room entries
    // with 9 each, the private table popup with its 24 and the coin reward popups' three with
    // their 37.
    // Every widget of them works as written (a failing one is named above the count).
    EXPECT_EXIT(RunHallFrame(folder.Path()), testing::ExitedWithCode(0),
                "resolved 427 of 427, errors 0, widget faults 0");
}
} // namespace playerhallframetest
