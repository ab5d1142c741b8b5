// One drawn frame of the first and of the third fishing table (BM_DrawnFishingCrowdFrame,
// BM_DrawnThirdFishingCrowdFrame), each crowded as its busiest play is: 300 fish on their path
// tweens and 50 of the own cannon's bullets flying, each one moved and hit-tested in its own update,
// in one player process on the table's bundle alone against the paced demo room, at 720 x 405
// points at scale 2 (1440 x 810 pixels) on Mesa's llvmpipe. A frame's time is the shell's drawing
// of it (the engine's frame, its rendering and the present with its read-back), as the table frame
// rows take it; "table_ms" is the median over 60 frames, "over_budget" the share above 16.7 ms.
// The peer, in the same child and context right after: the same fish bodies' and bullets' sprite
// renderers placed by a plain loop of world matrices (each moved a step a frame) and drawn by one
// SpriteRenderer::RenderMultiple under the table camera's matrices into the shown framebuffer,
// cleared before and read back after as the present reads back; "peer_ms" is its median over 60
// draws and "ratio" the table's over it. "peer_drawn" is the share of pixels the peer left
// differing from its clear colour (0 would mean it drew nothing); "scene_sprites" counts every
// sprite renderer of the table's scene at that frame (the water, seats, cannons and the fish's
// other parts besides the peer's sprites).
//   taskset -c 6,7 kolvi_shell_benchmarks --benchmark_filter=FishingCrowd --benchmark_repetitions=3
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <chrono>

#include <algorithm>
#include <memory>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Classes/Benchmarks/ChildShellRun.h"
#include "Classes/Benchmarks/DemoTableSeat.h"
#include "Classes/Kolvi/DisplayManager.h"
#include "Classes/PlayerRunRound.h"
#include "Classes/TableBundleTestSupport.h"
#include "Content/Games/FishingTable.h"
#include "Content/Games/FishingThirdTable.h"
#include "Game/Games/Fishing/Fish.h"
#include "Game/Games/Fishing/FishBackground.h"
#include "Game/Games/Fishing/FishBullet.h"
#include "Game/Games/Fishing/FishCannon.h"
#include "Game/Games/Fishing/FishManager.h"
#include "Game/Games/Fishing/FishPlayerController.h"
#include "Game/Games/Fishing/FishTableView.h"
#include "Game/Games/FishingThird/Bullet.h"
#include "Game/Games/FishingThird/Fish.h"
#include "Game/Games/FishingThird/FishScreenMath.h"
#include "Game/Games/FishingThird/FishTableViews.h"
#include "Game/Hall/Protocol/HallNetwork.h"
#include "Game/Hall/Protocol/RoomClient.h"
#include "Game/Hall/Services/GameSession.h"
#include "Game/Platform/TestSupport/DemoPace.h"
#include "Game/Platform/TestSupport/PeerProcess.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "ScriptAPI/Application.h"

namespace fishingcrowd
{
using KolviEngine::Vector3;

constexpr uint64_t kRoadFrameLimit = 3000;
constexpr uint64_t kSettleFrames = 10, kTimedFrames = 60;
constexpr double kFrameBudget = 1.0 / 60.0;

// What the road asks of a table: its game, its own cannon once it stands (null before), the camera
// its fish are drawn by, a fish on a curve from a grid place (column and row, 0 to 1), an own
// bullet, and its fish's bodies.
struct FirstTable
{
    using Bullet = Fishing::BulletClassOf<Fishing::FirstVariant>;
    using Cannon = Bullet::CannonType;
    static constexpr int32_t kGameId = GamesContent::kFishingGameId;
    static constexpr const char* kName = "fishing crowd";

    static Cannon* OwnCannon()
    {
        const Fishing::FishPlayerControllerOf<Fishing::FirstVariant>* player = Fishing::FishPlayerControllerOf<Fishing::FirstVariant>::Current;
        const bool stands = Fishing::FishTableViewOf<Fishing::FirstVariant>::Current && player &&
                            KolviEngine::Object::IsTruthy(player->OwnCannon.Get());
        return stands ? player->OwnCannon.Get() : nullptr;
    }
    static KolviEngine::Camera* FishCamera() { return KolviEngine::Camera::get_main().Get(); }
    // At 100 pixels a unit over the play area; the curve's handle is an offset from its start.
    static bool AddFish(int32_t id, int32_t kind, float across, float up)
    {
        const Fishing::FishBackgroundOf<Fishing::FirstVariant>* background = Fishing::FishBackgroundOf<Fishing::FirstVariant>::Current;
        const float depth =
            background && KolviEngine::Object::IsTruthy(background->fishRoot.Get()) ? background->fishRoot->get_position().z : 0.0f;
        const Vector3 start{-6.5f + 13.0f * across, -3.6f + 7.2f * up, depth};
        Fishing::FishSpawnRecord record{};
        record.FishId = id;
        record.Kind = kind;
        const sr::Ref<Fishing::FishClassOf<Fishing::FirstVariant>> fish =
            Fishing::FishClassOf<Fishing::FirstVariant>::Spawn(record, start, {10, 1, 0}, {start.x + 20, start.y, start.z});
        if (fish)
            Fishing::FishManager<Fishing::FirstVariant>::Instance().Add(fish.Get());
        return bool(fish);
    }
    static sr::Ref<Bullet> NewBullet(Cannon& cannon, int32_t id, float angle) { return Bullet::Create(&cannon, 1, id, 1, angle); }
    template<class Take>
    static void ForEachFishBody(Take&& take)
    {
        for (const auto& fish : Fishing::FishManager<Fishing::FirstVariant>::Instance().Fishes())
            if (KolviEngine::Object::IsTruthy(fish.Get()))
                take(fish->body.Get());
    }
};

struct ThirdTable
{
    using Bullet = FishingThird::Bullet;
    using Cannon = FishingThird::Cannon;
    static constexpr int32_t kGameId = GamesContent::kThirdFishingGameId;
    static constexpr const char* kName = "third fishing crowd";

    static Cannon* OwnCannon()
    {
        const FishingThird::FishTableView* view = FishingThird::FishTableView::Instance;
        return view && KolviEngine::Object::IsTruthy(view->OwnCannon.Get()) ? view->OwnCannon.Get() : nullptr;
    }
    static KolviEngine::Camera* FishCamera()
    {
        const FishingThird::FishTablePanel* panel = FishingThird::FishTablePanel::Instance;
        return panel ? panel->Camera.Get() : nullptr;
    }
    // Over the design space through the panel's camera, in the fish layer's plane, as the table
    // places the server's fish; the curve's middle point is a world point.
    static bool AddFish(int32_t id, int32_t kind, float across, float up)
    {
        const FishingThird::FishStage* stage = FishingThird::FishStage::Instance;
        const float depth = stage && KolviEngine::Object::IsTruthy(stage->fishLayer.Get()) ? stage->fishLayer->get_position().z : 0.0f;
        const FishingThird::FishScreenMath& screen = FishingThird::FishScreenMath::Instance();
        const float x = 100 + 1200 * across, y = 80 + 740 * up;
        const auto at = [&](float designX, float designY) {
            Vector3 world = screen.DesignToWorld(designX, designY);
            world.z = depth;
            return world;
        };
        FishingThird::FishSpawnRecord record{};
        record.FishId = id;
        record.Kind = kind;
        const sr::Ref<FishingThird::Fish> fish =
            FishingThird::Fish::CreateOnPath(record, at(x, y), at(x + 700, y + 50), at(x + 1400, y));
        if (fish)
            FishingThird::FishManager::Instance().AddFish(fish.Get());
        return bool(fish);
    }
    static sr::Ref<Bullet> NewBullet(Cannon& cannon, int32_t id, float angle) { return Bullet::Create(&cannon, 1, id, 1, angle); }
    template<class Take>
    static void ForEachFishBody(Take&& take)
    {
        for (const sr::Ref<FishingThird::Fish>& fish : FishingThird::FishManager::Instance().AllFish())
            if (KolviEngine::Object::IsTruthy(fish.Get()))
                take(fish->body.Get());
    }
};

// The guest seated at table 0 chair 0 of the paced demo room, the table's scene loaded, both clocks
// stepping 1/60 s a frame; 3 s after the own cannon stands, 300 fish on curves across the play area, and
// the own bullets kept at 50 every frame (those that hit are replaced by new ones).
template<class Table>
class FishingCrowdRoad
{
public:
    using BulletType = typename Table::Bullet;
    static constexpr uint32_t kSeed = 20270103;
    static constexpr int32_t kFish = 300, kBullets = 50;
    static constexpr int32_t kColumns = 10, kRows = 30;
    static constexpr uint64_t kOpenFrames = 180;

    explicit FishingCrowdRoad(int32_t roomPort) : m_Seat({Table::kGameId, 0, 0, 6, kSeed}, roomPort) {}

    // The frames the crowd has stood (0 before).
    uint64_t Frame(uint64_t frame)
    {
        m_Seat.Frame(frame);
        if (!m_Seat.failure.empty())
            failure = m_Seat.failure;
        typename Table::Cannon* cannon = Table::OwnCannon();
        if (!cannon)
            return 0;
        // The table settles first: the server's scene and first lists come in its first seconds.
        if (++m_Open < kOpenFrames)
            return 0;
        if (m_Standing == 0)
            SpawnTheFish();
        KeepTheBullets(*cannon);
        return ++m_Standing;
    }

    std::string failure;

    // The engine sprite renderers of the fish bodies and the own bullets, as they stand.
    std::vector<::SpriteRenderer*> Sprites() const
    {
        std::vector<::SpriteRenderer*> sprites;
        const auto take = [&](KolviEngine::Component* holder) {
            if (!KolviEngine::Object::IsTruthy(holder))
                return;
            const sr::Ref<KolviEngine::SpriteRenderer> renderer = holder->GetComponentInChildren<KolviEngine::SpriteRenderer>();
            if (::SpriteRenderer* engine = renderer ? EngineObjectOrNull<::SpriteRenderer>(renderer.Get()) : nullptr)
                sprites.push_back(engine);
        };
        Table::ForEachFishBody(take);
        for (const sr::Ref<BulletType>& bullet : m_Bullets)
            take(bullet.Get());
        return sprites;
    }

private:
    void SpawnTheFish()
    {
        for (int32_t i = 0; i < kFish; ++i)
        {
            // Columns over the play area, each fish's curve running off to the right.
            if (!Table::AddFish(900000 + i, i % 20, float(i / kRows) / float(kColumns - 1), float(i % kRows) / float(kRows - 1)))
            {
                failure = "fish " + std::to_string(i) + " of kind " + std::to_string(i % 20) + " was not made";
                return;
            }
        }
    }

    void KeepTheBullets(typename Table::Cannon& cannon)
    {
        m_Bullets.erase(std::remove_if(m_Bullets.begin(), m_Bullets.end(),
                                       [](const sr::Ref<BulletType>& bullet) { return !KolviEngine::Object::IsTruthy(bullet.Get()); }),
                        m_Bullets.end());
        while (int32_t(m_Bullets.size()) < kBullets)
        {
            // Fanned over the upper half so that they cross the fish and bounce off the edges.
            const float angle = -1.2f + 2.4f * float(m_NextBullet % kBullets) / float(kBullets - 1);
            const sr::Ref<BulletType> bullet = Table::NewBullet(cannon, m_NextBullet++, angle);
            if (!bullet)
            {
                failure = "the own cannon made no bullet";
                return;
            }
            m_Bullets.push_back(bullet);
        }
    }

    DemoTableSeat m_Seat;
    uint64_t m_Open = 0, m_Standing = 0;
    int32_t m_NextBullet = 1;
    sr::Vector<sr::Ref<BulletType>> m_Bullets;
};

// The peer's median seconds over `draws` draws and the share of pixels it drew; empty when there
// is nothing to draw.
std::vector<double> DrawThePeer(KolviEngine::Camera* fishCamera, const std::vector<::SpriteRenderer*>& sprites, size_t draws)
{
    ::Camera* camera = KolviEngine::Object::IsTruthy(fishCamera) ? EngineObjectOrNull<::Camera>(fishCamera) : nullptr;
    Material* material = sprites.empty() ? nullptr : sprites[0]->GetMaterial(0);
    const DisplayConnection* display = DisplayManager::Instance().mainDisplay();
    const KolviDisplaySurfaceGLES* surface = display ? display->surfaceGLES() : nullptr;
    if (!camera || !material || !surface)
        return {};
    // Drawn where the engine draws the frame and resolved into the shown framebuffer when that is
    // multisampled, as the present does.
    const GLuint shown = GLuint(surface->targetFramebuffer ? surface->targetFramebuffer : surface->systemFramebuffer);
    const GLuint drawnInto = surface->msaaFramebuffer ? GLuint(surface->msaaFramebuffer) : shown;
    std::vector<BatchInstance> instances(sprites.size());
    std::vector<Vector3f> starts;
    for (size_t i = 0; i < sprites.size(); ++i)
    {
        instances[i].worldMatrix = sprites[i]->GetGameObject().QueryTransform()->GetLocalToWorldMatrix();
        instances[i].renderer = sprites[i];
        starts.push_back(instances[i].worldMatrix.GetPosition());
    }
    BatchDescription batch;
    batch.instances = instances.data();
    batch.count = int32_t(instances.size());
    GLint viewport[4] = {}, bound = 0;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    const GLsizei width = viewport[2], height = viewport[3];
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    GfxDevice& device = GetGfxDevice();
    const float clearColour[4] = {0, 0, 0, 1};
    std::vector<double> seconds;
    for (size_t draw = 0; draw < draws + 3; ++draw)
    {
        const auto start = std::chrono::steady_clock::now();
        for (size_t i = 0; i < instances.size(); ++i)
            instances[i].worldMatrix.SetPosition(starts[i] + Vector3f(0.01f * float(draw), 0, 0));
        glBindFramebuffer(GL_FRAMEBUFFER, drawnInto);
        device.SetViewport(GfxRect{viewport[0], viewport[1], width, height});
        device.Clear(kGfxClearAll, clearColour, 1.0f, 0);
        device.SetProjectionMatrix(camera->GetProjectionMatrix());
        device.SetViewMatrix(camera->GetWorldToCameraMatrix());
        const ChannelAssignments* channels = material->SetPass(0, *GetGlobalPassApplyContext(), 0);
        if (!channels)
            return {};
        sprites[0]->RenderMultiple(batch, *channels);
        device.FinishRendering();
        if (drawnInto != shown)
        {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, drawnInto);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shown);
            glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, shown);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        if (draw >= 3)
            seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
    size_t drawn = 0;
    for (size_t pixel = 0; pixel + 4 <= pixels.size(); pixel += 4)
        drawn += pixels[pixel] != 0 || pixels[pixel + 1] != 0 || pixels[pixel + 2] != 0;
    std::nth_element(seconds.begin(), seconds.begin() + seconds.size() / 2, seconds.end());
    std::fprintf(stderr, "fishing crowd peer: %zu sprites, %dx%d, %zu pixels drawn, %.2f ms, gl error 0x%x\n", sprites.size(),
                 width, height, drawn, seconds[seconds.size() / 2] * 1e3, glGetError());
    return {seconds[seconds.size() / 2], pixels.empty() ? 0.0 : double(drawn) / double(pixels.size() / 4),
            double(sprites.size())};
}

// The crowded frames' median seconds, the share above the frame budget, the peer's median seconds,
// the share of pixels it drew and its sprite count; empty when the road did not reach the crowded
// table or the peer drew nothing.
template<class Table>
std::vector<double> FishingCrowdFrames()
{
    TemporaryFolder folder("fishing-crowd-bundle");
    const std::string bundle = folder.Path() + "/Bundle";
    if (const std::string error = WriteTableBundle<Table::kGameId>(bundle); !error.empty())
    {
        std::fprintf(stderr, "%s: %s\n", Table::kName, error.c_str());
        return {};
    }
    GamePlatform::PeerProcess demo(GamePlatform::PacedDemoScript());
    FishingCrowdRoad<Table> road(demo.Port("room"));
    std::vector<double> frames;
    return RunBundleInChild(
        bundle.c_str(), [] {},
        [&](uint64_t frame, double, double drawSeconds, std::vector<double>& measured) {
            const uint64_t standing = road.Frame(frame);
            if (!road.failure.empty())
            {
                std::fprintf(stderr, "%s: %s\n", Table::kName, road.failure.c_str());
                return true;
            }
            if (standing <= kSettleFrames)
                return false;
            frames.push_back(drawSeconds);
            if (frames.size() < kTimedFrames)
                return false;
            const double over = double(std::count_if(frames.begin(), frames.end(), [](double s) { return s > kFrameBudget; }));
            std::nth_element(frames.begin(), frames.begin() + frames.size() / 2, frames.end());
            const std::vector<double> peer = DrawThePeer(Table::FishCamera(), road.Sprites(), kTimedFrames);
            if (peer.empty())
            {
                std::fprintf(stderr, "%s: the peer had nothing to draw\n", Table::kName);
                return true;
            }
            measured = {frames[frames.size() / 2], over / double(frames.size())};
            measured.insert(measured.end(), peer.begin(), peer.end());
            // Everything the table draws with sprites, for the gap to the peer's fish and bullets.
            const auto drawnBySprites = KolviEngine::Object::FindObjectsOfType<KolviEngine::SpriteRenderer>();
            measured.push_back(drawnBySprites ? double(drawnBySprites->Length()) : 0.0);
            return true;
        },
        kRoadFrameLimit);
}

template<class Table>
void DrawnCrowdFrame(benchmark::State& state)
{
    for (auto _ : state)
    {
        const std::vector<double> seconds = FishingCrowdFrames<Table>();
        if (seconds.size() != 6 || seconds[2] <= 0.0)
        {
            state.SkipWithError("the crowded table was not reached or its peer drew nothing");
            return;
        }
        state.SetIterationTime(seconds[0]);
        state.counters["table_ms"] = seconds[0] * 1e3;
        state.counters["over_budget"] = seconds[1];
        state.counters["peer_ms"] = seconds[2] * 1e3;
        state.counters["ratio"] = seconds[0] / seconds[2];
        state.counters["peer_drawn"] = seconds[3];
        state.counters["sprites"] = seconds[4];
        state.counters["scene_sprites"] = seconds[5];
        if (seconds[3] <= 0.0)
            state.SkipWithError("the peer drew nothing");
    }
}
void BM_DrawnFishingCrowdFrame(benchmark::State& state)
{
    DrawnCrowdFrame<FirstTable>(state);
}
BENCHMARK(BM_DrawnFishingCrowdFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DrawnThirdFishingCrowdFrame(benchmark::State& state)
{
    DrawnCrowdFrame<ThirdTable>(state);
}
BENCHMARK(BM_DrawnThirdFishingCrowdFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace fishingcrowd
