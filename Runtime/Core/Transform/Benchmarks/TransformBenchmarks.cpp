// The cached world matrix of the deepest transform of a 40-deep chain right after its root
// moved, and a bulk update of 64 listening children through immediate setters against
// deferred setters and one flush.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// Handles "OnTransformChanged", so that transforms under it announce their changes.
class TransformListener : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(TransformListener, Kolvi::Component, 36, false)
public:
    TransformListener(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass()
    {
        RegisterMessageHandler(kClassID, kOnTransformChanged, &Count, kMessageParameterInt);
    }
    static void Count(Object&, int32_t, MessageData&) { ++s_Received; }
    // Static, so one total covers all listeners and outlives the objects of a run; the benchmark
    // has to reset it itself.
    static inline int64_t s_Received = 0;

protected:
    ~TransformListener() override = default;
};

void RegisterTransformListener(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<TransformListener>(registry, &TransformListener::InitializeClass);
}

// The returned reference belongs to the new game object and is valid until that object's hierarchy
// is destroyed.
Transform& MakeTransform(const char* name, Transform* parent, bool listening)
{
    Kolvi::GameObject& gameObject = CreateGameObject(name, {"Transform"});
    std::string error;
    // The listener goes on before parenting, so it is already there when SetParent changes the
    // transform.
    if (listening)
        ProduceAndAttachComponent(gameObject, TransformListener::kClassID, error);
    Transform& transform = *gameObject.QueryTransform();
    if (parent)
        transform.SetParent(parent, kLocalPositionStays);
    return transform;
}

void BM_LocalToWorldMatrixOfFortyDeepChainAfterRootChange(benchmark::State& state)
{
    ObjectModelEnvironment environment(&RegisterTransformListener);
    std::vector<Transform*> chain{&MakeTransform("Root", nullptr, false)};
    // Starts at 1 because the root is already in the chain: 39 more make 40.
    for (int i = 1; i < 40; ++i)
    {
        chain.push_back(&MakeTransform("Level", chain.back(), false));
        // Each level gets its own offset, turn and slightly uneven scale, so the deepest matrix
        // depends on all the levels above it.
        chain.back()->SetLocalTRS(Vector3f(0.5f, 1, 0), AxisAngleToQuaternion(Vector3f::yAxis, 0.1f),
                                  Vector3f(1.01f, 1, 1));
    }
    float x = 0.0f;
    Matrix4x4f matrix;
    for (auto _ : state)
    {
        // A new position on each pass, so the matrix from the pass before is out of date when it
        // is asked for.
        x += 1.0f;
        chain.front()->SetLocalPosition(Vector3f(x, 0, 0));
        // The setter and the query are timed together. DoNotOptimize on the result and on the
        // matrix keeps the compiler from dropping the work.
        benchmark::DoNotOptimize(chain.back()->GetLocalToWorldMatrix(matrix));
        benchmark::DoNotOptimize(matrix);
    }
    DestroyGameObjectHierarchy(chain.front()->GetGameObject());
}
BENCHMARK(BM_LocalToWorldMatrixOfFortyDeepChainAfterRootChange);

// The choice is made at compile time, so no branch on it is timed. Both versions make 64 * 3 = 192
// setter calls a pass; the deferred one adds a flush.
template <bool Deferred>
void BM_UpdateSixtyFourListeningChildren(benchmark::State& state)
{
    ObjectModelEnvironment environment(&RegisterTransformListener);
    Transform& root = MakeTransform("Root", nullptr, true);
    std::vector<Transform*> children;
    for (int i = 0; i < 64; ++i)
        children.push_back(&MakeTransform("Child", &root, true));
    float t = 0.0f;
    for (auto _ : state)
    {
        t += 0.01f;
        // Computed once a pass and shared by the 64 children, which keeps the trigonometry out of
        // the inner loop.
        const Vector3f position(t, 0, 0);
        const Quaternionf rotation = AxisAngleToQuaternion(Vector3f::zAxis, t);
        const Vector3f scale(1.0f + t, 1, 1);
        for (Transform* child : children)
        {
            if constexpr (Deferred)
            {
                child->SetLocalPositionDeferred(position);
                child->SetLocalRotationDeferred(rotation);
                child->SetLocalScaleDeferred(scale);
            }
            else
            {
                child->SetLocalPosition(position);
                child->SetLocalRotation(rotation);
                child->SetLocalScale(scale);
            }
        }
        // One flush at the root, after the last child is set, and inside the timed loop so that
        // the deferred version pays for its announcements.
        if constexpr (Deferred)
            root.FlushPendingChanges();
    }
    // kAvgIterations divides the total by the number of passes, which gives notifications per
    // pass.
    state.counters["notifications"] = benchmark::Counter(double(TransformListener::s_Received),
                                                         benchmark::Counter::kAvgIterations);
    // Cleared after the counter has taken it: the library may call this function several times,
    // and the next call must not start from this total.
    TransformListener::s_Received = 0;
    DestroyGameObjectHierarchy(root.GetGameObject());
}
BENCHMARK_TEMPLATE(BM_UpdateSixtyFourListeningChildren, false)->Name("BM_UpdateSixtyFourChildren/Immediate");
BENCHMARK_TEMPLATE(BM_UpdateSixtyFourListeningChildren, true)->Name("BM_UpdateSixtyFourChildren/Deferred");
} // namespace
