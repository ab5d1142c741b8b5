/*
 * Describes a small scene of samples through a UiSceneWriter, which puts it into the first scene
 * of the caller's description. AddSampleScene lists the script classes first and then adds game
 * objects by name, each with engine components, behaviours and a configure step. The path answered
 * for one object serves as the parent of others. The lambdas run later, when the description is
 * written: a behaviour's first step sets plain fields, and its second stores references, which may
 * name objects added further down.
 */
#include "Content/Samples/SampleScene.h"

#include <string>

#include "ScriptAPI/ScriptTypes.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Canvas/Canvas.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Tools/Samples/Effects/ForceAndFireEffects.h"
#include "Tools/Samples/Input/OnScreenControls.h"
#include "Tools/Samples/Utility/WaypointRoute.h"
#include "UI/Events/EventSystem.h"
#include "UI/Events/InputModules.h"
#include "UI/Events/Raycasters.h"
#include "UI/Graphics/Image.h"

namespace
{
namespace ui = KolviEngine::UI;
using namespace UiContent;
using KolviSamples::CircuitRoute;
using KolviSamples::DragJoystick;
using KolviSamples::RouteProgressTracker;
using KolviSamples::ThrustConeForce;

// WaypointPosition knows the four corners 0 to 3 only, so a larger count needs new positions there
// as well.
constexpr int kWaypointCount = 4;
constexpr float kJoystickSize = 60.0f;
constexpr float kBodyRadius = 0.5f;
// The cone's sphere reaches past the body.
constexpr float kConeSphereRadius = 8.0f;
// How near the runner comes to a waypoint before the tracker aims at the next.
constexpr float kTrackerPointThreshold = 0.25f;

// Used both to create the waypoints and to look them up while writing, so the two spellings cannot
// drift apart.
std::string WaypointName(int index)
{
    return "Waypoint " + std::to_string(index);
}

// The square's corners, anticlockwise seen from above, to the side of the cone and its body.
Vector3f WaypointPosition(int index)
{
    constexpr float kRouteOffsetX = 20.0f;
    // With a side of 10 the corners 0 to 3 are (20, 0), (30, 0), (30, 10) and (20, 10) in x and z.
    const float x = (index == 1 || index == 2) ? kSampleRouteSide : 0.0f;
    const float z = index >= 2 ? kSampleRouteSide : 0.0f;
    return Vector3f(x + kRouteOffsetX, 0.0f, z);
}

std::function<void(Kolvi::GameObject&)> At(const Vector3f& position)
{
    // Captures the position by value, because the step runs after the caller's temporary is gone.
    return [position](Kolvi::GameObject& object) { object.QueryTransform()->SetPosition(position); };
}

// Takes the first list by value and appends to that copy, so the caller's behaviours end up after
// the sample ones.
std::vector<UiBehaviour> Joined(std::vector<UiBehaviour> first, const std::vector<UiBehaviour>& rest)
{
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}
} // namespace

void AddSampleScene(PlayerDataDescription& description, int64_t firstLocalIdentifier, const SampleSceneExtras& extras)
{
    // The body and the cone's overlap query need the physics world.
    description.GlobalManager("PhysicsManager");
    UiSceneWriter writer(description, UiFile::FirstScene, firstLocalIdentifier);
    std::vector<const sr::ClassInfo*> scripts = {&ui::GraphicRaycaster::Class(), &ui::EventSystem::Class(),
                                                 &ui::StandaloneInputModule::Class(), &ui::Image::Class(),
                                                 &DragJoystick::Class(), &ThrustConeForce::Class(),
                                                 &CircuitRoute::Class(), &RouteProgressTracker::Class()};
    // The list above covers the behaviours added in this function. Classes of the behaviours in
    // extras have to come from the caller through extras.scripts.
    scripts.insert(scripts.end(), extras.scripts.begin(), extras.scripts.end());
    writer.AddScripts(scripts);

    writer.AddGameObject("Main Camera", "", {"Transform", "Camera"}, {}, At(Vector3f(0, 10, -20)));
    const std::string canvas =
        writer.AddGameObject("Canvas", "", {"RectTransform", "Canvas"}, {Behave<ui::GraphicRaycaster>()},
                             [](Kolvi::GameObject& object) {
                                 object.QueryComponent<::Canvas>()->SetRenderMode(::Canvas::kRenderModeOverlay);
                             });
    writer.AddGameObject("EventSystem", "", {"Transform"},
                         {Behave<ui::EventSystem>(), Behave<ui::StandaloneInputModule>()});
    writer.AddGameObject(kSampleJoystickName, canvas, {"RectTransform", "CanvasRenderer"},
                         {ColouredImage(1.0f, 1.0f, 1.0f), Behave<DragJoystick>()},
                         Centred({0, 0, kJoystickSize, kJoystickSize}));

    writer.AddGameObject(kSampleNozzleName, "", {"Transform", "SphereCollider"}, {Behave<ThrustConeForce>()},
                         [](Kolvi::GameObject& object) {
                             SphereCollider& sphere = *object.QueryComponent<SphereCollider>();
                             // Only the cone's query reads it: the body passes through.
                             sphere.SetIsTrigger(true);
                             sphere.SetRadius(kConeSphereRadius);
                             // Centred on the body's starting point, the sphere covers z from 5 -
                             // 8 = -3 to 5 + 8 = 13, so the nozzle at the origin lies inside it
                             // too.
                             sphere.SetCenter(Vector3f(0, 0, kSampleBodyDistance));
                         });
    writer.AddGameObject(kSampleBodyName, "", {"Transform", "SphereCollider", "Rigidbody"},
                         extras.bodyBehaviours, [](Kolvi::GameObject& object) {
                             object.QueryTransform()->SetPosition(Vector3f(0, 0, kSampleBodyDistance));
                             object.QueryComponent<SphereCollider>()->SetRadius(kBodyRadius);
                             // Without gravity the body stays in front of the nozzle until a force
                             // moves it.
                             object.QueryComponent<Rigidbody>()->SetUseGravity(false);
                         });

    // The route is written after the runner: the tracker names it once every object exists.
    writer.AddGameObject(kSampleRunnerName, "", {"Transform"},
                         Joined({Behave<RouteProgressTracker>(
                                    [](RouteProgressTracker& tracker, UiWriting&) {
                                        tracker.progressStyle = KolviSamples::ProgressStyle::PointToPoint;
                                        tracker.pointThreshold = kTrackerPointThreshold;
                                    },
                                    [](RouteProgressTracker& tracker, UiWriting& writing) {
                                        // The circuit is looked up by name in the second step, as
                                        // the route has not been added yet when the runner is
                                        // described.
                                        UiWriting::StoreReference(tracker, "circuit",
                                                                  writing.BehaviourOf<CircuitRoute>(kSampleRouteName));
                                    })},
                                extras.runnerBehaviours),
                         At(WaypointPosition(0)));
    // The lambda's own route is a copy of the name. The outer variable of that name is the result
    // of this very call and has no value yet while the arguments are made.
    const std::string route = writer.AddGameObject(
        kSampleRouteName, "", {"Transform"},
        {Behave<CircuitRoute>(
            [](CircuitRoute& circuit, UiWriting&) { circuit.smoothRoute = false; },
            [route = std::string(kSampleRouteName)](CircuitRoute& circuit, UiWriting& writing) {
                const sr::Ref<sr::Array<sr::Ref<KolviEngine::Transform>>> items =
                    sr::Array<sr::Ref<KolviEngine::Transform>>::New(kWaypointCount);
                for (int i = 0; i < kWaypointCount; ++i)
                {
                    // Waypoints are children of the route, so the key is the full path, such as
                    // "Route/Waypoint 0". The index gives the order along the route.
                    Transform* transform = writing.objects.at(route + "/" + WaypointName(i))->QueryTransform();
                    (*items)[i] = UiSceneWriter::ReferenceTo<KolviEngine::Transform>(transform->GetInstanceID(),
                                                                                     transform);
                }
                circuit.waypointList->items = items;
            })});
    // Added after the route, because they need its path as their parent. The lookup above still
    // finds them, since it runs only when the objects are written; each name it asks for has to be
    // added here.
    for (int i = 0; i < kWaypointCount; ++i)
        writer.AddGameObject(WaypointName(i), route, {"Transform"}, {}, At(WaypointPosition(i)));
}
