// The hall frame's prefabs as the content writer puts them in the built-in resources, loaded in the
// whole player: the test writes a bundle with them and the real shell runs it in this process. On
// the second drawn frame each prefab loads, logging no error, through `Resources.Load` by its path, every path its
// behaviours look up resolves under it, and what the widgets name (sprites, the font) loaded with
// it from the same file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Classes/DemoRunTestSupport.h"
#include "Classes/PresentedFrameTestSupport.h"
#include "Content/BuiltinShaderSet.h"
#include "Content/Demo/DemoScriptScene.h"
#include "Content/Hall/HallFrameTexts.h"
#include "Content/Hall/HallFramePrefabs.h"
#include "Content/Tool/BuiltinFont.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Runtime/Player/Initialization/StartupTestSupport.h"
#include "Testing/LogCapture.h"
#include "UI/Controls/Button.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

// A named namespace: the shell's tests compile in batches beside the other whole-player tests.
namespace playerhallframetest
{
namespace Names = GameHall::UI::Names;
using KolviEngine::GameObject;
using KolviEngine::Transform;

constexpr uint64_t kCheckedFrame = 2;

std::string WriteHallFrameBundle(const std::string& bundle)
{
    ObjectModelEnvironment environment(&RegisterPlayerClasses);
    ScopedScriptContentWriting scripts;
    PlayerDataDescription description = MinimalPlayerData();
    InitializeFastPropertyNames();
    ShaderLang::InitializeShaderLang();
    const std::string error = AddBuiltinShaderSet(description);
    ShaderLang::CleanupShaderLang();
    CleanupFastPropertyNames();
    if (!error.empty())
        return error;
    AddDefaultSpotCookie(description);
    AddBuiltinDefaultFont(description);
    HallContent::AddHallFramePrefabs(description);
    return WriteTestBundle(description, bundle);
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

// Each prefab and looked-up path to standard error; the count of those that resolved, or -1 when
// a widget's art is missing.
int CheckPrefabs()
{
    int resolved = 0;
    for (const Names::PrefabLookups& lookups : Names::kPrefabLookups)
    {
        const sr::Ref<sr::String> path = sr::String::FromUtf8(lookups.prefab);
        const sr::Ref<GameObject> prefab = KolviEngine::Resources::Load<GameObject>(path.Get());
        std::fprintf(stderr, "%s: %s\n", lookups.prefab, prefab ? "loaded" : "MISSING");
        if (!prefab)
            continue;
        ++resolved;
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
                     Child(*box, Names::kBoxOkButton)->GetComponent<KolviEngine::UI::Button>();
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
    if (const std::string error = WriteHallFrameBundle(bundle); !error.empty())
    {
        std::fprintf(stderr, "bundle: %s\n", error.c_str());
        return 2;
    }
    LogCapture log(true);
    int resolved = -2;
    size_t errors = 0;
    uint64_t drawnFrames = 0;
    SetDisplayLinkFrameObserver([&](const DisplayLinkFrameReport& report) {
        if (!report.drawn || ++drawnFrames != kCheckedFrame)
            return;
        // Only what loading the prefabs logs counts.
        log.Clear();
        resolved = CheckPrefabs();
        errors = CountErrors(log);
        uikit::RunLoop::Main().Stop();
    });
    if (!RunBundleInProcess(bundle))
        return 3;
    SetDisplayLinkFrameObserver(nullptr);
    size_t expected = 0;
    for (const Names::PrefabLookups& lookups : Names::kPrefabLookups)
        expected += 1 + lookups.paths.size();
    std::fprintf(stderr, "resolved %d of %zu, errors %zu\n", resolved, expected, errors);
    return resolved == int(expected) && errors == 0 ? 0 : 4;
}

[[noreturn]] void RunHallFrame(const std::string& folder)
{
    std::_Exit(RunHallFrameInFolder(folder));
}

TEST(KolviPlayerHallFrameDeathTest, EachHallFramePrefabLoadsByItsPathWithEveryPathItsBehavioursLookUp)
{
    TemporaryFolder folder("player-hall-frame");
    EXPECT_EXIT(RunHallFrame(folder.Path()), testing::ExitedWithCode(0), "resolved 12 of 12, errors 0");
}
} // namespace playerhallframetest
