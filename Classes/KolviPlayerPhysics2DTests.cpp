// The whole player running 2D physics: the test writes a bundle whose level0 holds an orthographic
// camera, a sprite ground with a box collider, five sprite boxes side by side and a sprite ball
// with rigidbodies, each body holding the demo's collision counter, the first box also its click
// counter, and the camera a 2D raycaster beside an event system. The real shell runs it in this
// process with every frame one fixed step (0.02 s) long on the machine clock: frames 1 (falling),
// 40 (first impacts) and 150 (all at rest) match their goldens, each body heard exactly one
// collision enter, with the ground, a tap on the sky clicks nothing and one on the resting first box
// reaches its click handler once,
// and a second run presents the same frames byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Classes/PresentedFrameTestSupport.h"
#include "Classes/KolviAppController.h"
#include "Content/Demo/DemoScriptScene.h"
#include "Content/Demo/UiSceneWriter.h"
#include "Content/Physics2DSceneWriter.h"
#include "Host/TouchDriver/TouchDriver.h"
#include "Host/UIKit/Application.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Math/MathUtility.h"
#include "Runtime/Physics2D/Box2D/Box2DBody.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/BuoyancyEffector2D.h"
#include "Runtime/Physics2D/EffectorScenePathTestSupport.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/SurfaceEffector2D.h"
#include "Runtime/Player/Initialization/StartupTestSupport.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Testing/FakeMachineClock.h"
#include "Testing/LogCapture.h"
#include "Testing/GoldenImage/GoldenImage.h"
#include "ScriptAPI/Rendering/Settings.h"
#include "ScriptAPI/ScriptTypes.h"
#include "Tools/DemoScripts/DemoBehaviours.h"
#include "Tools/DemoScripts/Panel/DemoBodyClickCounter.h"
#include "UI/Events/EventSystem.h"
#include "UI/Events/InputModules.h"
#include "UI/Events/Raycasters.h"

// A named namespace: the shell's tests compile in batches beside the other whole-player tests.
namespace playerphysics2dtest
{
constexpr double kFrameSeconds = 0.02;
const std::vector<uint64_t> kPileFrames = {1, 40, 150};
constexpr const char* kPileScene = "pile";
constexpr const char* kGroundName = "Ground";
constexpr int32_t kFallingBodies = 6;
constexpr const char* kClickedBoxName = "Box 1";
constexpr uint64_t kSkyTapFrame = 100;
constexpr uint64_t kTapFrame = 120;
// The built-in tag "MainCamera", which the main camera's look-up asks for.
constexpr uint16_t kMainCameraTag = 5;
namespace ui = KolviEngine::UI;

// The player's managers with the 2D settings, and the sprites at identifiers 3 to 6.
PlayerDataDescription Physics2DLevelData(const std::shared_ptr<Physics2DSprites>& sprites)
{
    PlayerDataDescription description = MinimalPlayerData();
    description.GlobalManager("Physics2DSettings");
    AddPhysics2DSprites(description, 3, sprites);
    return description;
}

// The main camera (tagged so) looking along +z from z -10, orthographic around the centre.
std::function<void(Kolvi::GameObject&)> SceneCamera(const Vector2f& centre, float size)
{
    return [centre, size](Kolvi::GameObject& object) {
        object.SetTag(kMainCameraTag);
        object.QueryTransform()->SetPosition(Vector3f(centre.x, centre.y, -10.0f));
        Camera& camera = *object.QueryComponent<Camera>();
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(size);
        camera.SetBackgroundColor(ColorRGBAf(0.1f, 0.1f, 0.15f, 1.0f));
    };
}

std::string WritePileBundle(const std::string& bundle)
{
    ObjectModelEnvironment environment(&RegisterPlayerClasses);
    ScopedScriptContentWriting scripts;
    auto sprites = std::make_shared<Physics2DSprites>();
    PlayerDataDescription description = Physics2DLevelData(sprites);
    UiContent::UiSceneWriter writer(description, UiContent::UiFile::FirstScene, 10);
    writer.AddScripts({&ui::Physics2DRaycaster::Class(), &ui::EventSystem::Class(),
                       &ui::StandaloneInputModule::Class(), &KolviDemo::DemoCollisionCounter::Class(),
                       &KolviDemo::DemoBodyClickCounter::Class()});
    writer.AddGameObject("Main Camera", "", {"Transform", "Camera"}, {UiContent::Behave<ui::Physics2DRaycaster>()},
                         SceneCamera(Vector2f(0.0f, 3.5f), 5.5f));
    writer.AddGameObject("EventSystem", "", {"Transform"},
                         {UiContent::Behave<ui::EventSystem>(), UiContent::Behave<ui::StandaloneInputModule>()});
    // Through the writer, which makes each body's behaviours after its own components.
    const auto addBody = [&](const Physics2DSpriteBody& body, std::vector<UiContent::UiBehaviour> behaviours) {
        const PlayerDataGameObject object = Physics2DSpriteBodyGameObject(description, body, sprites);
        writer.AddGameObject(object.name, "", object.componentClassNames, std::move(behaviours), object.configure);
    };
    Physics2DSpriteBody ground;
    ground.name = kGroundName;
    ground.position = Vector2f(0.0f, -0.5f);
    ground.size = Vector2f(12.0f, 1.0f);
    ground.tint = ColorRGBAf(0.45f, 0.35f, 0.25f, 1.0f);
    addBody(ground, {});
    for (int32_t i = 0; i < kFallingBodies - 1; ++i)
    {
        const float shade = 0.2f * float(i);
        Physics2DSpriteBody box;
        box.name = "Box " + std::to_string(i + 1);
        box.moving = true;
        box.position = Vector2f(-4.5f + 1.6f * float(i), 1.5f + 0.6f * float(i));
        box.tint = ColorRGBAf(0.9f - shade, 0.4f + shade, 0.3f, 1.0f);
        std::vector<UiContent::UiBehaviour> behaviours = {UiContent::Behave<KolviDemo::DemoCollisionCounter>()};
        if (box.name == kClickedBoxName)
            behaviours.push_back(UiContent::Behave<KolviDemo::DemoBodyClickCounter>());
        addBody(box, std::move(behaviours));
    }
    Physics2DSpriteBody ball;
    ball.name = "Ball";
    ball.shape = Physics2DBodyShape::kCircle;
    ball.moving = true;
    ball.position = Vector2f(4.0f, 5.0f);
    ball.tint = ColorRGBAf(0.9f, 0.9f, 0.2f, 1.0f);
    addBody(ball, {UiContent::Behave<KolviDemo::DemoCollisionCounter>()});
    return WriteTestBundle(description, bundle);
}

uikit::Window& ShellWindow()
{
    return *static_cast<KolviAppController&>(uikit::Application::Shared()->Delegate()).window();
}

// The window point (down from the upper left) that the main camera shows the world point at.
std::optional<uikit::Point> WindowPointOf(const uikit::Window& window, const Vector3f& world)
{
    const sr::Ref<KolviEngine::Camera> camera = KolviEngine::Camera::get_main();
    const double width = KolviEngine::Screen::get_width(), height = KolviEngine::Screen::get_height();
    if (!camera || width <= 0 || height <= 0)
        return std::nullopt;
    const KolviEngine::Vector3 screen = camera->WorldToScreenPoint(KolviEngine::Vector3(world.x, world.y, world.z));
    const uikit::Rect bounds = window.Bounds();
    return uikit::Point{screen.x * bounds.size.width / width, bounds.size.height - screen.y * bounds.size.height / height};
}

EAGLPresentedImage PresentedImage()
{
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    return main && main->surfaceGLES() ? main->surfaceGLES()->layer->GetPresentedImage() : EAGLPresentedImage{};
}

std::string FrameFile(const std::string& scene, uint64_t frame)
{
    return scene + "-" + std::to_string(frame) + ".png";
}

// Writes the bundle into the folder's "Bundle" with writeBundle ("" on success), runs it with
// every frame one fixed step long on the machine clock until lastFrame, calling eachFrame with
// every drawn frame's number, and writes the presented images of the shown frames into the folder
// (`FrameFile`). 0, else what failed as an exit code: 2 the bundle, 3 fewer frames drawn, 4 no
// image, 5 the PNG.
int RunSceneAndWriteFrames(const std::string& folder, const std::function<std::string(const std::string&)>& writeBundle,
                           const std::string& scene, const std::vector<uint64_t>& shown, uint64_t lastFrame,
                           const std::function<void(uint64_t)>& eachFrame)
{
    const std::string bundle = folder + "/Bundle";
    if (const std::string error = writeBundle(bundle); !error.empty())
    {
        std::fprintf(stderr, "bundle: %s\n", error.c_str());
        return 2;
    }
    FakeClock clock(1.0);
    FakeMachineClock machineClock(clock);
    std::vector<EAGLPresentedImage> images;
    EAGLPresentedImage last;
    const std::optional<uint64_t> drawn = RunBundleUntilDrawnFrame(
        bundle, lastFrame,
        [&](uint64_t frame) {
            clock.Advance(kFrameSeconds);
            eachFrame(frame);
            if (std::find(shown.begin(), shown.end(), frame) != shown.end())
                images.push_back(PresentedImage());
        },
        last);
    if (!drawn || *drawn != lastFrame)
        return 3;
    for (size_t i = 0; i < images.size(); ++i)
    {
        if (images[i].width <= 2 || images[i].height <= 2)
            return 4;
        if (!WritePNG(folder + "/" + FrameFile(scene, shown[i]), GoldenImage{images[i].width, images[i].height, images[i].rgba})
                 .empty())
            return 5;
    }
    return images.size() == shown.size() ? 0 : 4;
}

// Each shown frame of the run in the folder against its golden "Physics2DPlayer<Scene>Frame<n>".
void ExpectFramesMatchGoldens(const std::string& folder, const std::string& scene, const std::string& goldenScene,
                              const std::vector<uint64_t>& shown)
{
    for (uint64_t frame : shown)
        ExpectPNGMatchesGolden("Physics2DPlayer" + goldenScene + "Frame" + std::to_string(frame),
                               folder + "/" + FrameFile(scene, frame));
}

// True when every counting body heard one enter, with the ground, and rests on it; each body's
// findings go to standard error.
bool EachBodyMetTheGroundOnceAndRests()
{
    dynamic_array<Object*> behaviours(kMemTempAlloc);
    FindObjectsOfClass(UserBehaviour::kClassID, behaviours, true);
    int32_t counted = 0;
    bool met = true;
    for (Object* object : behaviours)
    {
        auto& behaviour = static_cast<UserBehaviour&>(*object);
        if (behaviour.GetScriptClass() != &KolviDemo::DemoCollisionCounter::Class())
            continue;
        const auto& counter = *static_cast<KolviDemo::DemoCollisionCounter*>(behaviour.GetInstance());
        const std::string other = counter.lastColliderName ? counter.lastColliderName->ToUtf8() : "";
        const Rigidbody2D& body = *behaviour.GetGameObject().QueryComponent<Rigidbody2D>();
        const Vector3f position = behaviour.GetGameObject().QueryTransform()->GetPosition();
        std::fprintf(stderr, "%s: %d enters, last with '%s', at y %.3f, vy %.4f\n",
                     behaviour.GetGameObject().GetName(), counter.enters, other.c_str(), position.y,
                     body.GetVelocity().y);
        met = met && counter.enters == 1 && other == kGroundName && std::fabs(position.y - 0.5f) < 0.05f &&
              std::fabs(body.GetVelocity().y) < 0.01f;
        ++counted;
    }
    return met && counted == kFallingBodies;
}

int RunPileInFolder(const std::string& folder)
{
    bool met = false;
    int32_t clicksAfterSky = -1, clicks = -1;
    // Made on the first drawn frame: the shell's window exists only once it runs.
    std::optional<TouchDriver> fingers;
    const auto eachFrame = [&](uint64_t frame) {
        if (!fingers)
            fingers.emplace(ShellWindow());
        // Once the pile rests, a tap on the sky above the first box, which clicks nothing, then one
        // on the box's centre.
        if (frame == kSkyTapFrame)
        {
            if (const std::optional<uikit::Point> point = WindowPointOf(ShellWindow(), Vector3f(-4.5f, 7.0f, 0.0f)))
                fingers->Tap(*point);
        }
        if (frame == kTapFrame)
        {
            const auto* counter = FindDemoBehaviour<KolviDemo::DemoBodyClickCounter>(kClickedBoxName);
            clicksAfterSky = counter ? counter->clicks : -1;
            const sr::Ref<KolviEngine::GameObject> box =
                KolviEngine::GameObject::Find(sr::String::FromUtf8(kClickedBoxName).Get());
            const KolviEngine::Vector3 centre = box ? box->get_transform()->get_position() : KolviEngine::Vector3();
            if (const std::optional<uikit::Point> point = WindowPointOf(ShellWindow(), Vector3f(centre.x, centre.y, centre.z)))
                fingers->Tap(*point);
        }
        fingers->Step(double(frame) * kFrameSeconds);
        if (frame == kPileFrames.back())
        {
            met = EachBodyMetTheGroundOnceAndRests();
            const auto* counter = FindDemoBehaviour<KolviDemo::DemoBodyClickCounter>(kClickedBoxName);
            clicks = counter ? counter->clicks : -1;
        }
    };
    if (const int failed =
            RunSceneAndWriteFrames(folder, &WritePileBundle, kPileScene, kPileFrames, kPileFrames.back(), eachFrame))
        return failed;
    std::fprintf(stderr, "frames %llu, %d clicks after the sky, %d clicks\n", (unsigned long long)kPileFrames.back(),
                 clicksAfterSky, clicks);
    return met ? 0 : 6;
}

[[noreturn]] void RunPile(const std::string& folder)
{
    std::_Exit(RunPileInFolder(folder));
}

std::vector<char> FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(KolviPlayerPhysics2DDeathTest, BoxesAndABallFallOntoTheGroundAsTheGoldensShowTheSameEachRun)
{
    TemporaryFolder first("player-physics2d-pile");
    EXPECT_EXIT(RunPile(first.Path()), testing::ExitedWithCode(0), "frames 150, 0 clicks after the sky, 1 clicks");
    ExpectFramesMatchGoldens(first.Path(), kPileScene, "Pile", kPileFrames);
    TemporaryFolder second("player-physics2d-pile");
    EXPECT_EXIT(RunPile(second.Path()), testing::ExitedWithCode(0), "frames 150, 0 clicks after the sky, 1 clicks");
    for (uint64_t frame : kPileFrames)
    {
        SCOPED_TRACE(frame);
        const std::vector<char> bytes = FileBytes(first.Path() + "/" + FrameFile(kPileScene, frame));
        EXPECT_FALSE(bytes.empty());
        EXPECT_TRUE(bytes == FileBytes(second.Path() + "/" + FrameFile(kPileScene, frame)));
    }
}
// The chain: five links one unit long hung from a fixed point of the world, started 45 degrees out
// so they swing, a tray at the bottom, and a heavy box dropped from high above onto the tray after
// the goldens' frames; only the third link's hinge has a finite break force.
const std::vector<uint64_t> kChainFrames = {1, 200};
constexpr const char* kChainScene = "chain";
constexpr uint64_t kChainLastFrame = 320;
constexpr int32_t kChainLinks = 5;
constexpr int32_t kBreakingLink = 3;
constexpr float kChainAngle = 45.0f;
const Vector2f kChainPivot(0.0f, 9.0f);

std::string LinkName(int32_t link)
{
    return link <= kChainLinks ? "Link " + std::to_string(link) : "Tray";
}

std::string WriteChainBundle(const std::string& bundle)
{
    ObjectModelEnvironment environment(&RegisterPlayerClasses);
    ScopedScriptContentWriting scripts;
    auto sprites = std::make_shared<Physics2DSprites>();
    PlayerDataDescription description = Physics2DLevelData(sprites);
    UiContent::UiSceneWriter writer(description, UiContent::UiFile::FirstScene, 10);
    writer.AddScripts({&KolviDemo::DemoJointBreakLogger::Class()});
    writer.AddGameObject("Main Camera", "", {"Transform", "Camera"}, {}, SceneCamera(Vector2f(0.0f, 4.0f), 6.0f));
    // Each hinge names the body above it, configured before it.
    auto bodies = std::make_shared<std::vector<Rigidbody2D*>>();
    const float turn = kChainAngle * kDeg2Rad;
    const Vector2f down(std::sin(turn), -std::cos(turn));
    for (int32_t link = 1; link <= kChainLinks + 1; ++link)
    {
        const bool tray = link > kChainLinks;
        const float shade = 0.15f * float(link);
        Physics2DSpriteBody body;
        body.name = LinkName(link);
        body.moving = true;
        body.angle = kChainAngle;
        body.size = tray ? Vector2f(2.4f, 0.2f) : Vector2f(0.2f, 1.0f);
        // Along the slanted line down from the pivot; the tray hangs from its top centre.
        const float along = tray ? float(kChainLinks) + 0.1f : float(link) - 0.5f;
        body.position = kChainPivot + down * along;
        body.tint = tray ? ColorRGBAf(0.3f, 0.6f, 0.9f, 1.0f) : ColorRGBAf(0.9f - shade, 0.5f, 0.2f + shade, 1.0f);
        body.extraComponents = {"HingeJoint2D"};
        body.configure = [bodies, link](Kolvi::GameObject& object) {
            Rigidbody2D& rigidbody = *object.QueryComponent<Rigidbody2D>();
            rigidbody.SetLinearDrag(1.5f);
            rigidbody.SetAngularDrag(2.0f);
            HingeJoint2D& hinge = *object.QueryComponent<HingeJoint2D>();
            // The top end, in the body's unscaled space (the anchor is scaled with the object).
            hinge.SetAnchor(Vector2f(0.0f, 0.5f));
            hinge.SetConnectedBody(bodies->empty() ? nullptr : bodies->back());
            if (link == kBreakingLink)
                hinge.SetBreakForce(120.0f);
            bodies->push_back(&rigidbody);
        };
        std::vector<UiContent::UiBehaviour> behaviours;
        if (link == kBreakingLink)
            behaviours.push_back(UiContent::Behave<KolviDemo::DemoJointBreakLogger>());
        const PlayerDataGameObject object = Physics2DSpriteBodyGameObject(description, body, sprites);
        writer.AddGameObject(object.name, "", object.componentClassNames, std::move(behaviours), object.configure);
    }
    Physics2DSpriteBody weight;
    weight.name = "Weight";
    weight.moving = true;
    weight.size = Vector2f(0.6f, 0.6f);
    // Over the right half of the tray once the chain hangs; it meets the tray after frame 200.
    weight.position = Vector2f(0.8f, 30.0f);
    weight.tint = ColorRGBAf(0.8f, 0.8f, 0.8f, 1.0f);
    // A quarter of the gravity: slow enough to meet the tray rather than pass it in one step.
    weight.configure = [](Kolvi::GameObject& object) {
        Rigidbody2D& rigidbody = *object.QueryComponent<Rigidbody2D>();
        rigidbody.SetMass(5.0f);
        rigidbody.SetGravityScale(0.25f);
    };
    const PlayerDataGameObject object = Physics2DSpriteBodyGameObject(description, weight, sprites);
    writer.AddGameObject(object.name, "", object.componentClassNames, {}, object.configure);
    return WriteTestBundle(description, bundle);
}

Vector3f PositionOf(const std::string& name)
{
    const sr::Ref<KolviEngine::GameObject> object = KolviEngine::GameObject::Find(sr::String::FromUtf8(name).Get());
    const KolviEngine::Vector3 position = object ? object->get_transform()->get_position() : KolviEngine::Vector3();
    return Vector3f(position.x, position.y, position.z);
}

int RunChainInFolder(const std::string& folder)
{
    LogCapture log(true);
    std::vector<Vector3f> hanging, ended;
    int32_t breaks = -1;
    const auto eachFrame = [&](uint64_t frame) {
        if (frame == kChainFrames.back() || frame == kChainLastFrame)
            for (int32_t link = 1; link <= kChainLinks + 1; ++link)
                (frame == kChainLastFrame ? ended : hanging).push_back(PositionOf(LinkName(link)));
        if (frame == kChainLastFrame)
        {
            const auto* logger = FindDemoBehaviour<KolviDemo::DemoJointBreakLogger>(LinkName(kBreakingLink).c_str());
            breaks = logger ? logger->breaks : -1;
        }
    };
    if (const int failed =
            RunSceneAndWriteFrames(folder, &WriteChainBundle, kChainScene, kChainFrames, kChainLastFrame, eachFrame))
        return failed;
    // The links above the broken hinge hang where they hung; the broken link and all below it fell.
    int32_t fallen = 0, kept = 0;
    // Settled: every piece within 0.15 of the plumb line under the pivot.
    bool settled = true;
    for (int32_t link = 1; link <= kChainLinks + 1; ++link)
    {
        const Vector3f now = ended[size_t(link - 1)];
        const float drop = hanging[size_t(link - 1)].y - now.y;
        std::fprintf(stderr, "%s: hung at %.2f, %.2f, now %.2f, %.2f\n", LinkName(link).c_str(),
                     hanging[size_t(link - 1)].x, hanging[size_t(link - 1)].y, now.x, now.y);
        fallen += link >= kBreakingLink && drop > 5.0f;
        kept += link < kBreakingLink && std::fabs(drop) < 0.5f;
        settled = settled && std::fabs(hanging[size_t(link - 1)].x - kChainPivot.x) < 0.15f;
    }
    std::fprintf(stderr, "frames %llu, %s, %d breaks, %zu logged, %d fell, %d kept\n", (unsigned long long)kChainLastFrame,
                 settled ? "settled" : "swinging", breaks, log.CountMessage("OnJointBreak2D"), fallen, kept);
    return 0;
}

[[noreturn]] void RunChain(const std::string& folder)
{
    std::_Exit(RunChainInFolder(folder));
}

TEST(KolviPlayerPhysics2DDeathTest, AHingedChainSwingsSettlesAsTheGoldensShowAndBreaksOnceBelowItsWeakLink)
{
    TemporaryFolder folder("player-physics2d-chain");
    EXPECT_EXIT(RunChain(folder.Path()), testing::ExitedWithCode(0), "frames 320, settled, 1 breaks, 1 logged, 4 fell, 2 kept");
    ExpectFramesMatchGoldens(folder.Path(), kChainScene, "Chain", kChainFrames);
}
// The effectors (the layout the module's drawing test shares): frames 30, 120 and 400 against
// their goldens; the box's path as the scene intends.
const std::vector<uint64_t> kEffectorFrames = {30, 120, 400};
constexpr const char* kEffectorScene = "effectors";
constexpr const char* kLaunchedBoxName = "Launched Box";

std::string WriteEffectorsBundle(const std::string& bundle)
{
    using namespace effectorscene;
    ObjectModelEnvironment environment(&RegisterPlayerClasses);
    auto sprites = std::make_shared<Physics2DSprites>();
    PlayerDataDescription description = Physics2DLevelData(sprites);
    description.levelGameObjects.push_back(
        {10, "Main Camera", {"Transform", "Camera"}, SceneCamera(Vector2f(2.0f, -1.0f), 6.0f)});
    int64_t identifier = 20;
    const auto add = [&](Physics2DSpriteBody body) {
        body.localIdentifier = identifier;
        identifier += 10;
        description.levelGameObjects.push_back(Physics2DSpriteBodyGameObject(description, std::move(body), sprites));
    };
    // A deck whose box collider the effector of that class uses.
    const auto deck = [&](const char* name, const char* effector, const Vector2f& position, const Vector2f& size,
                          const ColorRGBAf& tint, std::function<void(Kolvi::GameObject&)> configure) {
        Physics2DSpriteBody body;
        body.name = name;
        body.position = position;
        body.size = size;
        body.tint = tint;
        body.extraComponents = {effector};
        body.configure = [configure](Kolvi::GameObject& object) {
            object.QueryComponent<BoxCollider2D>()->SetUsedByEffector(true);
            if (configure)
                configure(object);
        };
        add(body);
    };
    deck("Platform", "PlatformEffector2D", Vector2f(-3.3f, 0.0f), Vector2f(4.0f, 0.3f),
         ColorRGBAf(0.9f, 0.8f, 0.3f, 1.0f), nullptr);
    deck("Conveyor", "SurfaceEffector2D", Vector2f(kConveyorEnd - 2.5f, 0.0f), Vector2f(5.0f, 0.3f),
         ColorRGBAf(0.4f, 0.8f, 0.4f, 1.0f),
         [](Kolvi::GameObject& object) { object.QueryComponent<SurfaceEffector2D>()->SetSpeed(3.0f); });
    deck("Pool", "BuoyancyEffector2D", Vector2f(kPoolCentre, -3.0f), Vector2f(4.0f, 3.0f),
         ColorRGBAf(0.1f, 0.2f, 0.6f, 1.0f), [](Kolvi::GameObject& object) {
             // Behind the other sprites.
             Transform& transform = *object.QueryTransform();
             transform.SetPosition(transform.GetPosition() + Vector3f(0.0f, 0.0f, 1.0f));
             object.QueryComponent<BoxCollider2D>()->SetIsTrigger(true);
             object.QueryComponent<BuoyancyEffector2D>()->SetSurfaceLevel(0.25f);
         });
    const ColorRGBAf stone(0.5f, 0.5f, 0.5f, 1.0f);
    const std::pair<Vector2f, Vector2f> walls[] = {{Vector2f(kPoolCentre, -4.75f), Vector2f(4.0f, 0.5f)},
                                                   {Vector2f(kPoolCentre - 2.25f, -3.0f), Vector2f(0.5f, 3.0f)},
                                                   {Vector2f(kPoolCentre + 2.25f, -3.0f), Vector2f(0.5f, 3.0f)}};
    for (const auto& [position, size] : walls)
    {
        Physics2DSpriteBody wall;
        wall.name = "Pool Wall";
        wall.position = position;
        wall.size = size;
        wall.tint = stone;
        add(wall);
    }
    Physics2DSpriteBody box;
    box.name = kLaunchedBoxName;
    box.moving = true;
    box.position = kBoxStart;
    box.size = Vector2f(2.0f * kBoxHalf, 2.0f * kBoxHalf);
    box.tint = ColorRGBAf(0.9f, 0.3f, 0.2f, 1.0f);
    box.configure = [](Kolvi::GameObject& object) {
        Rigidbody2D& rigidbody = *object.QueryComponent<Rigidbody2D>();
        rigidbody.SetUseAutoMass(true);
        rigidbody.SetConstraints(kFreezeRotation);
    };
    add(box);
    return WriteTestBundle(description, bundle);
}

Rigidbody2D* LaunchedBody()
{
    dynamic_array<Object*> bodies(kMemTempAlloc);
    FindObjectsOfClass(Rigidbody2D::kClassID, bodies, false);
    for (Object* object : bodies)
    {
        auto* body = static_cast<Rigidbody2D*>(object);
        if (std::string(body->GetGameObject().GetName()) == kLaunchedBoxName)
            return body;
    }
    return nullptr;
}

// What the box's path shows, as one line.
std::string DescribePath(const std::vector<Vector2f>& path, const Vector2f& endVelocity)
{
    const effectorscene::BoxPath read = effectorscene::ReadBoxPath(path);
    std::fprintf(stderr, "landed at step %zu, left the conveyor at step %zu, ended at %.3f, %.3f\n", read.landed,
                 read.leftConveyor, path.back().x, path.back().y);
    return std::to_string(read.upwardCrossings) + " upward crossing, " +
           (read.stayedOnDecks ? "on the decks" : "fell through") + ", " +
           (read.movedRightwards ? "rightwards" : "went back") + ", " + (read.leftConveyor ? "off the end" : "stayed") +
           ", " + (effectorscene::IsAfloat(path.back(), endVelocity) ? "afloat" : "not afloat");
}

int RunEffectorsInFolder(const std::string& folder)
{
    std::vector<Vector2f> path;
    Vector2f endVelocity;
    const auto eachFrame = [&](uint64_t frame) {
        Rigidbody2D* box = LaunchedBody();
        if (!box || !box->GetBody())
            return;
        // Launched after the first frame.
        if (frame == 1)
            Box2DLayer::SetLinearVelocity(*box->GetBody(), effectorscene::kLaunchVelocity);
        path.push_back(Box2DLayer::GetPosition(*box->GetBody()));
        endVelocity = box->GetVelocity();
    };
    const uint64_t lastFrame = kEffectorFrames.back();
    if (const int failed =
            RunSceneAndWriteFrames(folder, &WriteEffectorsBundle, kEffectorScene, kEffectorFrames, lastFrame, eachFrame))
        return failed;
    if (path.size() != lastFrame)
        return 3;
    std::fprintf(stderr, "frames %llu: %s\n", (unsigned long long)lastFrame, DescribePath(path, endVelocity).c_str());
    return 0;
}

[[noreturn]] void RunEffectors(const std::string& folder)
{
    std::_Exit(RunEffectorsInFolder(folder));
}

TEST(KolviPlayerPhysics2DDeathTest, ABoxPassesThePlatformRidesTheConveyorAndFloatsAsTheGoldensShow)
{
    TemporaryFolder folder("player-physics2d-effectors");
    EXPECT_EXIT(RunEffectors(folder.Path()), testing::ExitedWithCode(0),
                "frames 400: 1 upward crossing, on the decks, rightwards, off the end, afloat");
    ExpectFramesMatchGoldens(folder.Path(), kEffectorScene, "Effectors", kEffectorFrames);
}
} // namespace playerphysics2dtest
