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
constexpr uint64_t kPileFrames[] = {1, 40, 150};
constexpr const char* kGroundName = "Ground";
constexpr int32_t kFallingBodies = 6;
constexpr const char* kClickedBoxName = "Box 1";
constexpr uint64_t kSkyTapFrame = 100;
constexpr uint64_t kTapFrame = 120;
// The built-in tag "MainCamera", which the main camera's look-up asks for.
constexpr uint16_t kMainCameraTag = 5;
namespace ui = KolviEngine::UI;

std::string PileFrameFile(uint64_t frame)
{
    return "pile-" + std::to_string(frame) + ".png";
}

std::string WritePileBundle(const std::string& bundle)
{
    ObjectModelEnvironment environment(&RegisterPlayerClasses);
    ScopedScriptContentWriting scripts;
    PlayerDataDescription description = MinimalPlayerData();
    description.GlobalManager("Physics2DSettings");
    auto sprites = std::make_shared<Physics2DSprites>();
    AddPhysics2DSprites(description, 3, sprites);
    UiContent::UiSceneWriter writer(description, UiContent::UiFile::FirstScene, 10);
    writer.AddScripts({&ui::Physics2DRaycaster::Class(), &ui::EventSystem::Class(),
                       &ui::StandaloneInputModule::Class(), &KolviDemo::DemoCollisionCounter::Class(),
                       &KolviDemo::DemoBodyClickCounter::Class()});
    writer.AddGameObject("Main Camera", "", {"Transform", "Camera"}, {UiContent::Behave<ui::Physics2DRaycaster>()},
                         [](Kolvi::GameObject& object) {
                             object.SetTag(kMainCameraTag);
                             object.QueryTransform()->SetPosition(Vector3f(0.0f, 3.5f, -10.0f));
                             Camera& camera = *object.QueryComponent<Camera>();
                             camera.SetOrthographic(true);
                             camera.SetOrthographicSize(5.5f);
                             camera.SetBackgroundColor(ColorRGBAf(0.1f, 0.1f, 0.15f, 1.0f));
                         });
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
    const std::string bundle = folder + "/Bundle";
    if (const std::string error = WritePileBundle(bundle); !error.empty())
    {
        std::fprintf(stderr, "bundle: %s\n", error.c_str());
        return 2;
    }
    FakeClock clock(1.0);
    FakeMachineClock machineClock(clock);
    std::vector<EAGLPresentedImage> frames;
    bool met = false;
    int32_t clicksAfterSky = -1, clicks = -1;
    EAGLPresentedImage last;
    // Made on the first drawn frame: the shell's window exists only once it runs.
    std::optional<TouchDriver> fingers;
    const auto eachFrame = [&](uint64_t frame) {
        clock.Advance(kFrameSeconds);
        if (!fingers)
            fingers.emplace(ShellWindow());
        if (frame == kPileFrames[0] || frame == kPileFrames[1])
            frames.push_back(PresentedImage());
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
        if (frame == kPileFrames[2])
        {
            met = EachBodyMetTheGroundOnceAndRests();
            const auto* counter = FindDemoBehaviour<KolviDemo::DemoBodyClickCounter>(kClickedBoxName);
            clicks = counter ? counter->clicks : -1;
        }
    };
    const std::optional<uint64_t> drawn = RunBundleUntilDrawnFrame(bundle, kPileFrames[2], eachFrame, last);
    if (!drawn || *drawn != kPileFrames[2])
        return 3;
    frames.push_back(last);
    for (size_t i = 0; i < frames.size(); ++i)
    {
        if (frames[i].width <= 2 || frames[i].height <= 2)
            return 4;
        const std::string path = folder + "/" + PileFrameFile(kPileFrames[i]);
        if (!WritePNG(path, GoldenImage{frames[i].width, frames[i].height, frames[i].rgba}).empty())
            return 5;
    }
    std::fprintf(stderr, "frames %llu, %d clicks after the sky, %d clicks\n", (unsigned long long)*drawn,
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
    for (uint64_t frame : kPileFrames)
        ExpectPNGMatchesGolden("Physics2DPlayerPileFrame" + std::to_string(frame),
                               first.Path() + "/" + PileFrameFile(frame));
    TemporaryFolder second("player-physics2d-pile");
    EXPECT_EXIT(RunPile(second.Path()), testing::ExitedWithCode(0), "frames 150, 0 clicks after the sky, 1 clicks");
    for (uint64_t frame : kPileFrames)
    {
        SCOPED_TRACE(frame);
        const std::vector<char> bytes = FileBytes(first.Path() + "/" + PileFrameFile(frame));
        EXPECT_FALSE(bytes.empty());
        EXPECT_TRUE(bytes == FileBytes(second.Path() + "/" + PileFrameFile(frame)));
    }
}
// The chain: five links one unit long hung from a fixed point of the world, started 45 degrees out
// so they swing, a tray at the bottom, and a heavy box dropped from high above onto the tray after
// the goldens' frames; only the third link's hinge has a finite break force.
constexpr uint64_t kChainFrames[] = {1, 200};
constexpr uint64_t kChainLastFrame = 320;
constexpr int32_t kChainLinks = 5;
constexpr int32_t kBreakingLink = 3;
constexpr float kChainAngle = 45.0f;
const Vector2f kChainPivot(0.0f, 9.0f);

std::string ChainFrameFile(uint64_t frame)
{
    return "chain-" + std::to_string(frame) + ".png";
}

std::string LinkName(int32_t link)
{
    return link <= kChainLinks ? "Link " + std::to_string(link) : "Tray";
}

std::string WriteChainBundle(const std::string& bundle)
{
    ObjectModelEnvironment environment(&RegisterPlayerClasses);
    ScopedScriptContentWriting scripts;
    PlayerDataDescription description = MinimalPlayerData();
    description.GlobalManager("Physics2DSettings");
    auto sprites = std::make_shared<Physics2DSprites>();
    AddPhysics2DSprites(description, 3, sprites);
    UiContent::UiSceneWriter writer(description, UiContent::UiFile::FirstScene, 10);
    writer.AddScripts({&KolviDemo::DemoJointBreakLogger::Class()});
    writer.AddGameObject("Main Camera", "", {"Transform", "Camera"}, {}, [](Kolvi::GameObject& object) {
        object.QueryTransform()->SetPosition(Vector3f(0.0f, 4.0f, -10.0f));
        Camera& camera = *object.QueryComponent<Camera>();
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(6.0f);
        camera.SetBackgroundColor(ColorRGBAf(0.1f, 0.1f, 0.15f, 1.0f));
    });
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
        body.configure = [bodies, link, tray](Kolvi::GameObject& object) {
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
            (void)tray;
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
    const std::string bundle = folder + "/Bundle";
    if (const std::string error = WriteChainBundle(bundle); !error.empty())
    {
        std::fprintf(stderr, "bundle: %s\n", error.c_str());
        return 2;
    }
    LogCapture log(true);
    FakeClock clock(1.0);
    FakeMachineClock machineClock(clock);
    std::vector<EAGLPresentedImage> frames;
    std::vector<Vector3f> hanging, ended;
    int32_t breaks = -1;
    EAGLPresentedImage last;
    const auto eachFrame = [&](uint64_t frame) {
        clock.Advance(kFrameSeconds);
        if (frame == kChainFrames[0] || frame == kChainFrames[1])
            frames.push_back(PresentedImage());
        if (frame == kChainFrames[1] || frame == kChainLastFrame)
            for (int32_t link = 1; link <= kChainLinks + 1; ++link)
                (frame == kChainLastFrame ? ended : hanging).push_back(PositionOf(LinkName(link)));
        if (frame == kChainLastFrame)
        {
            const auto* logger = FindDemoBehaviour<KolviDemo::DemoJointBreakLogger>(LinkName(kBreakingLink).c_str());
            breaks = logger ? logger->breaks : -1;
        }
    };
    const std::optional<uint64_t> drawn = RunBundleUntilDrawnFrame(bundle, kChainLastFrame, eachFrame, last);
    if (!drawn || *drawn != kChainLastFrame)
        return 3;
    for (size_t i = 0; i < frames.size(); ++i)
    {
        if (frames[i].width <= 2 || frames[i].height <= 2)
            return 4;
        if (!WritePNG(folder + "/" + ChainFrameFile(kChainFrames[i]),
                      GoldenImage{frames[i].width, frames[i].height, frames[i].rgba})
                 .empty())
            return 5;
    }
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
    std::fprintf(stderr, "frames %llu, %s, %d breaks, %zu logged, %d fell, %d kept\n", (unsigned long long)*drawn,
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
    for (uint64_t frame : kChainFrames)
        ExpectPNGMatchesGolden("Physics2DPlayerChainFrame" + std::to_string(frame),
                               folder.Path() + "/" + ChainFrameFile(frame));
}
// The effectors: a box launched up and to the right through a one-way platform lands on it, rides
// the conveyor (speed 3) beside it to its end and falls into a walled pool where it floats. Frames
// 30, 120 and 400 against their goldens; the box's path as the scene intends.
constexpr uint64_t kEffectorFrames[] = {30, 120, 400};
constexpr float kDeckTop = 0.15f;
constexpr float kBoxHalf = 0.25f;
// The platform spans x -5.3 to -1.3, the conveyor -1.3 to 3.7, the pool's water 3.9 to 7.9 below
// them with its surface at y -2.25.
constexpr float kConveyorEnd = 3.7f;
constexpr float kPoolCentre = 5.9f;
constexpr const char* kLaunchedBoxName = "Launched Box";

std::string EffectorFrameFile(uint64_t frame)
{
    return "effectors-" + std::to_string(frame) + ".png";
}

std::string WriteEffectorsBundle(const std::string& bundle)
{
    ObjectModelEnvironment environment(&RegisterPlayerClasses);
    PlayerDataDescription description = MinimalPlayerData();
    description.GlobalManager("Physics2DSettings");
    auto sprites = std::make_shared<Physics2DSprites>();
    AddPhysics2DSprites(description, 3, sprites);
    description.levelGameObjects.push_back({10, "Main Camera", {"Transform", "Camera"}, [](Kolvi::GameObject& object) {
                                                object.QueryTransform()->SetPosition(Vector3f(2.0f, -1.0f, -10.0f));
                                                Camera& camera = *object.QueryComponent<Camera>();
                                                camera.SetOrthographic(true);
                                                camera.SetOrthographicSize(6.0f);
                                                camera.SetBackgroundColor(ColorRGBAf(0.1f, 0.1f, 0.15f, 1.0f));
                                            }});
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
    box.position = Vector2f(-3.0f, -3.0f);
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

// What the box's path shows, as one line: its upward crossings of the decks' resting height, its
// landing, whether it stayed on the decks and moved right until it left the conveyor, and where it
// ended.
std::string DescribePath(const std::vector<Vector2f>& path, const Vector2f& endVelocity)
{
    const float restingHeight = kDeckTop + kBoxHalf;
    int upwardCrossings = 0;
    size_t landed = 0;
    for (size_t i = 1; i < path.size(); ++i)
    {
        upwardCrossings += path[i - 1].y < restingHeight && path[i].y >= restingHeight;
        const bool still = std::fabs(path[i].y - path[i - 1].y) < 0.005f;
        if (!landed && upwardCrossings == 1 && still && std::fabs(path[i].y - restingHeight) < 0.05f)
            landed = i;
    }
    bool onDecks = landed > 0, rightwards = landed > 0;
    size_t leftConveyor = 0;
    for (size_t i = landed; landed && i < path.size() && !leftConveyor; ++i)
    {
        if (path[i].x > kConveyorEnd + kBoxHalf)
            leftConveyor = i;
        else
            onDecks = onDecks && path[i].y > restingHeight - 0.05f;
        rightwards = rightwards && path[i].x >= path[i - 1].x - 1e-3f;
    }
    const Vector2f end = path.back();
    const bool afloat = std::fabs(end.x - kPoolCentre) < 2.0f && std::fabs(end.y + 2.25f) < 0.3f &&
                        std::fabs(endVelocity.y) < 0.05f;
    std::fprintf(stderr, "landed at step %zu, left the conveyor at step %zu, ended at %.3f, %.3f\n", landed,
                 leftConveyor, end.x, end.y);
    return std::to_string(upwardCrossings) + " upward crossing, " + (onDecks ? "on the decks" : "fell through") +
           ", " + (rightwards ? "rightwards" : "went back") + ", " + (leftConveyor ? "off the end" : "stayed") + ", " +
           (afloat ? "afloat" : "not afloat");
}

int RunEffectorsInFolder(const std::string& folder)
{
    const std::string bundle = folder + "/Bundle";
    if (const std::string error = WriteEffectorsBundle(bundle); !error.empty())
    {
        std::fprintf(stderr, "bundle: %s\n", error.c_str());
        return 2;
    }
    FakeClock clock(1.0);
    FakeMachineClock machineClock(clock);
    std::vector<EAGLPresentedImage> frames;
    std::vector<Vector2f> path;
    Vector2f endVelocity;
    EAGLPresentedImage last;
    const auto eachFrame = [&](uint64_t frame) {
        clock.Advance(kFrameSeconds);
        Rigidbody2D* box = LaunchedBody();
        if (!box || !box->GetBody())
            return;
        // Launched after the first frame, up and to the right.
        if (frame == 1)
            Box2DLayer::SetLinearVelocity(*box->GetBody(), Vector2f(1.5f, 8.5f));
        path.push_back(Box2DLayer::GetPosition(*box->GetBody()));
        endVelocity = box->GetVelocity();
        if (frame == kEffectorFrames[0] || frame == kEffectorFrames[1])
            frames.push_back(PresentedImage());
    };
    const std::optional<uint64_t> drawn = RunBundleUntilDrawnFrame(bundle, kEffectorFrames[2], eachFrame, last);
    if (!drawn || *drawn != kEffectorFrames[2] || path.size() != kEffectorFrames[2])
        return 3;
    frames.push_back(last);
    for (size_t i = 0; i < frames.size(); ++i)
    {
        if (frames[i].width <= 2 || frames[i].height <= 2)
            return 4;
        if (!WritePNG(folder + "/" + EffectorFrameFile(kEffectorFrames[i]),
                      GoldenImage{frames[i].width, frames[i].height, frames[i].rgba})
                 .empty())
            return 5;
    }
    std::fprintf(stderr, "frames %llu: %s\n", (unsigned long long)*drawn, DescribePath(path, endVelocity).c_str());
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
    for (uint64_t frame : kEffectorFrames)
        ExpectPNGMatchesGolden("Physics2DPlayerEffectorsFrame" + std::to_string(frame),
                               folder.Path() + "/" + EffectorFrameFile(frame));
}
} // namespace playerphysics2dtest
