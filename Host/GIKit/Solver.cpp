// The stand-in solver: the manager's solve of systems and probe sets, run as tasks of the thread
// group where it has one.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Host/GIKit/UpdateManager.h"

namespace gikit
{
namespace
{
// The order has to match the six face colours of an environment, since BouncePoint pairs them by
// index.
const Vector3f kFaceAxes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

// The table read as a curve over x = d^2 / range^2: samples at t_j^2, linear between them and
// down to 0 at x = 1; 1 below the nearest sample, 0 from 1 on.
float ReadFalloff(const GILightFalloffTable* table, float x)
{
    // The negated test also sends NaN to 0.
    if (!(x < 1.0f))
        return 0.0f;
    // Without a table the light keeps full strength up to its range and then stops.
    if (!table)
        return 1.0f;
    constexpr int kSamples = 13;
    // One knot more than there are samples: the extra one holds the 0 at the edge of the range.
    float knotX[kSamples + 1], knotValue[kSamples + 1];
    for (int i = 0; i < kSamples; ++i)
    {
        // Ascending in x: t_14 first.
        float t = kFalloffSampleDistances[kSamples - 1 - i];
        knotX[i] = t * t;
        knotValue[i] = table->samples[kSamples - 1 - i];
    }
    knotX[kSamples] = 1.0f;
    knotValue[kSamples] = 0.0f;
    if (x < knotX[0])
        return 1.0f;
    for (int i = 0; i < kSamples; ++i)
    {
        if (x < knotX[i + 1])
        {
            // Between the last sample, at x of about 0.464, and the edge at 1, an x of 0.732 gives
            // about half of samples[0].
            float f = (x - knotX[i]) / (knotX[i + 1] - knotX[i]);
            return knotValue[i] + (knotValue[i + 1] - knotValue[i]) * f;
        }
    }
    return 0.0f;
}

// The unit direction from the point to the light and the light's attenuation there.
void LightArriving(const LightRecord& light, const Vector3f& point, Vector3f& toLight, float& attenuation)
{
    if (light.type == kLightTypeDirectional)
    {
        // A directional light has no position, so neither distance nor range plays a part.
        toLight = -light.direction;
        attenuation = 1.0f;
        return;
    }
    Vector3f offset = light.position - point;
    float squaredDistance = SqrMagnitude(offset);
    toLight = NormalizeSafe(offset);
    // The division needs a positive range; a light with zero or negative range contributes
    // nothing.
    attenuation = light.range > 0.0f ? ReadFalloff(light.falloff, squaredDistance / (light.range * light.range)) : 0.0f;
    if (light.type == kLightTypeSpot && attenuation > 0.0f)
    {
        // Rounding can push the dot product of two unit vectors slightly past 1, where acos would
        // return NaN.
        float cosine = std::clamp(Dot(-toLight, light.direction), -1.0f, 1.0f);
        float angle = std::acos(cosine);
        // The stored angles span the whole cone, while the measured angle runs from its axis,
        // hence the halves. With halves of 0.2 and 0.4 an angle of 0.3 keeps half the light. When
        // inner equals outer, the first test catches every angle from there on, so the division
        // never sees zero.
        float inner = light.innerAngle * 0.5f, outer = light.outerAngle * 0.5f;
        if (angle >= outer)
            attenuation = 0.0f;
        else if (angle > inner)
            attenuation *= (outer - angle) / (outer - inner);
    }
}

// A plain average without regard to direction, with alpha fixed at 1. One face at 0.6 among five
// black ones gives 0.1.
ColorRGBAf MeanOfFaces(const ColorRGBAf* faces)
{
    ColorRGBAf sum{0, 0, 0, 0};
    for (int f = 0; f < 6; ++f)
    {
        sum.r += faces[f].r;
        sum.g += faces[f].g;
        sum.b += faces[f].b;
    }
    return {sum.r / 6.0f, sum.g / 6.0f, sum.b / 6.0f, 1.0f};
}

// Alpha carries a shared multiplier, and each channel is stored relative to it. A colour of (1,
// 0.5, 0) gets alpha 51 and the bytes 255, 128, 0. Alpha reaches 255 at a maximum of 5; brighter
// channels saturate.
void EncodeRgbm(const float* colour, uint8_t* texel)
{
    double c[3] = {colour[0], colour[1], colour[2]};
    // A NaN channel reads as 0 (negatives clamp there anyway): it would pick the maximum at
    // random and reach the byte cast.
    for (double& channel : c)
        if (!(channel >= 0.0))
            channel = 0.0;
    double maximum = std::max({c[0], c[1], c[2]});
    // Rounding alpha up keeps the largest channel at 255 or below after the division; rounding
    // down would clip it.
    double alpha = maximum > 0.0 ? std::min(255.0, std::ceil(maximum * 51.0)) : 0.0;
    if (alpha <= 0.0)
    {
        std::memset(texel, 0, 4);
        return;
    }
    for (int i = 0; i < 3; ++i)
        texel[i] = uint8_t(std::clamp(std::round(c[i] * 13005.0 / alpha), 0.0, 255.0));
    texel[3] = uint8_t(alpha);
}
} // namespace

// Distances as fractions of the range, paired by index with a table's samples. They must stay in
// descending order, because ReadFalloff walks them backwards to get ascending knots.
const float kFalloffSampleDistances[13] = {0.6813851594924927f, 0.5345224738121033f, 0.4432026445865631f,
                                           0.37796446681022644f, 0.32732683420181274f, 0.2857142984867096f,
                                           0.25f, 0.2182178944349289f, 0.18898223340511322f,
                                           0.16116459667682648f, 0.13363061845302582f, 0.10482848435640335f,
                                           0.0714285746216774f};

// With all samples at 1, ReadFalloff stays at 1 up to about 0.68 of the range, then falls linearly
// in squared distance to 0 at the edge.
void InitialiseLightFalloffTable(GILightFalloffTable& table)
{
    table.words[0] = table.words[1] = 0;
    std::fill(std::begin(table.samples), std::end(table.samples), 1.0f);
}

// v / 255 for each visibility byte, as the gather reads it.
struct VisibilityFractions
{
    float values[256];
    VisibilityFractions()
    {
        for (int v = 0; v < 256; ++v)
            values[v] = float(v) / 255.0f;
    }
};
// Filled once and only read afterwards, so the tasks can share it without a lock.
const VisibilityFractions kVisibilityFractions;

// One phase of one system's solve: task i runs points i, i + T, ...
struct SolveStep
{
    CpuSystem* system;
    const ColorRGBAf* faceMeans; // six, or null without an environment
    const std::vector<const LightRecord*>* lights;
    float bounceScale;
    int phase;
    int32_t taskCount;
    // One cache line per task's cursor: the tasks advance them on different threads.
    struct alignas(64) Cursor
    {
        int32_t next;
    };
    std::vector<Cursor> cursors;

    // Has to run before each phase, since the previous one leaves its cursors past the end. With 4
    // tasks and 10 points, task 1 runs points 1, 5 and 9.
    void Reset(int newPhase, int32_t tasks)
    {
        phase = newPhase;
        taskCount = tasks;
        cursors.resize(size_t(tasks));
        for (int32_t i = 0; i < tasks; ++i)
            cursors[size_t(i)].next = i;
    }

    int32_t PointCount() const { return system->m_PointCount; }

    void RunPoint(int32_t k)
    {
        if (phase == 0)
            BouncePoint(k);
        else
            GatherPoint(k);
    }

    // First phase: works out the light reaching a point and what the point sends on. It writes
    // only the entries of point k, so tasks on different points do not collide.
    void BouncePoint(int32_t k)
    {
        const InputPoint& point = system->m_Points[k];
        Vector3f normal(point.normal[0], point.normal[1], point.normal[2]);
        Vector3f position(point.position[0], point.position[1], point.position[2]);
        float sky[3] = {0, 0, 0};
        if (faceMeans)
        {
            float weightSum = 0.0f;
            for (int f = 0; f < 6; ++f)
            {
                // Faces behind the surface get no weight. A normal of (0.6, 0.8, 0) mixes +X and
                // +Y as 0.6 and 0.8, divided by their sum of 1.4.
                float weight = std::max(0.0f, Dot(normal, kFaceAxes[f]));
                weightSum += weight;
                sky[0] += weight * faceMeans[f].r;
                sky[1] += weight * faceMeans[f].g;
                sky[2] += weight * faceMeans[f].b;
            }
            for (float& channel : sky)
                channel = weightSum > 0.0f ? channel / weightSum : 0.0f;
        }
        float direct[3] = {0, 0, 0};
        for (const LightRecord* light : *lights)
        {
            Vector3f toLight;
            float attenuation;
            LightArriving(*light, position, toLight, attenuation);
            float factor = std::max(0.0f, Dot(normal, toLight)) * attenuation;
            direct[0] += light->colour.r * factor;
            direct[1] += light->colour.g * factor;
            direct[2] += light->colour.b * factor;
        }
        for (int c = 0; c < 3; ++c)
        {
            size_t at = size_t(k) * 3 + size_t(c);
            system->m_Sky[at] = sky[c];
            system->m_InputLighting[at] = sky[c] + direct[c];
            // Emission is added after the scale and the albedo, so neither dims it. With scale 1,
            // albedo 0.5, light 2 and emission 0.1 the point sends on 1.1.
            system->m_Bounce[at] = bounceScale * system->m_Albedo[at] * (sky[c] + direct[c]) + system->m_Emission[at];
        }
    }

    // Second phase: adds up what the other points send on, weighted by visibility. It reads
    // m_Bounce across the whole system, so the first phase must be complete.
    void GatherPoint(int32_t k)
    {
        const int32_t n = system->m_PointCount;
        // The visibility is an n by n byte matrix, and row k holds what point k sees.
        const uint8_t* row = system->m_Visibility + size_t(k) * size_t(n);
        const float* bounce = system->m_Bounce.data();
        float gathered[3] = {0, 0, 0};
        for (int32_t j = 0; j < n; ++j)
        {
            if (j == k || row[j] == 0)
                continue;
            const float visibility = kVisibilityFractions.values[row[j]];
            const float* other = bounce + size_t(j) * 3;
            gathered[0] += visibility * other[0];
            gathered[1] += visibility * other[1];
            gathered[2] += visibility * other[2];
        }
        // Divides by all points, not just the visible ones: with 4 points, two fully visible ones
        // sending 1 add 0.5.
        float inverseCount = 1.0f / float(n);
        for (int c = 0; c < 3; ++c)
        {
            size_t at = size_t(k) * 3 + size_t(c);
            // Direct light on the point itself is left out here; it counts only through what other
            // points bounce.
            system->m_Irradiance[at] = system->m_Sky[at] + inverseCount * gathered[c];
        }
    }
};

// Runs one point of the task and returns whether more remain, so the caller repeats it until it is
// false. One task must not run on two threads at once, as its cursor is not atomic.
bool RunWorkStep(void* workContext, int32_t argument)
{
    SolveStep& step = *static_cast<SolveStep*>(workContext);
    if (argument < 0 || argument >= step.taskCount)
        return false;
    int32_t& cursor = step.cursors[size_t(argument)].next;
    // Reached at once by the surplus tasks when there are more tasks than points.
    if (cursor >= step.PointCount())
        return false;
    step.RunPoint(cursor);
    cursor += step.taskCount;
    return cursor < step.PointCount();
}

void MultithreadCpuUpdateManager::Solve()
{
    for (auto& [guid, system] : m_Systems)
        SolveSystem(*system);
    for (auto& [guid, probeSet] : m_ProbeSets)
        SolveProbeSet(*probeSet);
}

// Spreads both phases over the thread group once the worker has started; otherwise a single task
// runs every point on the calling thread.
void MultithreadCpuUpdateManager::RunTasks(SolveStep& step)
{
    IThreadGroup* group = m_WorkerStarted ? m_Properties.threadGroup : nullptr;
    int32_t threads = group ? std::max(1, group->GetNumThreads()) : 1;
    for (int phase = 0; phase < 2; ++phase)
    {
        step.Reset(phase, threads);
        if (group)
        {
            std::vector<ThreadGroupTask> tasks(static_cast<size_t>(threads));
            for (int32_t i = 0; i < threads; ++i)
                tasks[size_t(i)] = {&step, i};
            // The next phase resets the cursors and reads all bounce values, and the task list
            // ends with this block, so Execute must return only after every task has finished.
            group->Execute(tasks.data());
        }
        else
            while (RunWorkStep(&step, 0))
            {
            }
    }
}

void MultithreadCpuUpdateManager::SolveSystem(CpuSystem& system)
{
    // Pointers into m_Lights, so the lights must not change until RunTasks returns.
    std::vector<const LightRecord*> lights;
    for (const auto& [guid, light] : m_Lights)
        lights.push_back(&light);
    const FaceMeans* environment = FindEnvironment(system.m_EnvironmentGuid);
    // The phase and task count are placeholders that Reset fills in.
    SolveStep step{&system, environment ? environment->data() : nullptr, &lights, m_WorkerProperties.bounceScale, 0, 0, {}};
    RunTasks(step);

    const int32_t width = system.m_Core->GetWidth(), height = system.m_Core->GetHeight();
    const auto* index = static_cast<const uint32_t*>(system.m_Core->blocks[0].data);
    for (size_t texel = 0; texel < size_t(width) * size_t(height); ++texel)
    {
        uint8_t* irradiance = system.m_Staged[kIrradianceOutput].data() + texel * 4;
        const uint32_t point = index[texel];
        // A texel without a point is cleared in every output written here, so no value from an
        // earlier solve stays behind.
        if (point == kNoPoint)
        {
            std::memset(irradiance, 0, 4);
            if (system.m_OutputCount > kDirectionalOutput)
                std::memset(system.m_Staged[kDirectionalOutput].data() + texel * 4, 0, 4);
            continue;
        }
        float scaled[3];
        for (int c = 0; c < 3; ++c)
            scaled[c] = m_WorkerProperties.indirectOutputScale * system.m_Irradiance[size_t(point) * 3 + size_t(c)];
        // The output scale is applied before encoding, so it also decides which colours reach the
        // brightness limit.
        EncodeRgbm(scaled, irradiance);
        if (system.m_OutputCount > kDirectionalOutput)
        {
            uint8_t* directional = system.m_Staged[kDirectionalOutput].data() + texel * 4;
            for (int c = 0; c < 3; ++c)
            {
                // A NaN component reads as 0 rather than reaching the byte cast.
                const float component = system.m_Points[point].normal[c];
                const float n = std::isnan(component) ? 0.0f : component;
                // Maps -1..1 to a byte: -1 gives 0, 0 gives 128 and 1 gives 255. The clamp handles
                // normals longer than 1.
                directional[c] = uint8_t(std::clamp(std::round((n * 0.5f + 0.5f) * 255.0f), 0.0f, 255.0f));
            }
            directional[3] = 255;
        }
    }
    // Set last, after every texel has been written.
    system.m_StagedFresh = true;
}

// Rebuilds each probe from the environment's mean and the lights alone; light bounced by the
// systems does not enter. It runs on the calling thread.
void MultithreadCpuUpdateManager::SolveProbeSet(ProbeSet& probeSet)
{
    const FaceMeans* environment = FindEnvironment(probeSet.environmentGuid);
    const ColorRGBAf ambient = environment ? MeanOfFaces(environment->data()) : ColorRGBAf{0, 0, 0, 1};
    for (size_t i = 0; i < probeSet.positions.size(); ++i)
    {
        SphericalHarmonicsL2& sh = probeSet.staged[i];
        // Both additions below accumulate, so without this each solve would add to the last one.
        sh.SetZero();
        sh.AddAmbient(ambient);
        for (const auto& [guid, light] : m_Lights)
        {
            Vector3f toLight;
            float attenuation;
            LightArriving(light, probeSet.positions[i], toLight, attenuation);
            // Attenuation scales only the colour channels; alpha passes through unchanged.
            ColorRGBAf colour{light.colour.r * attenuation, light.colour.g * attenuation, light.colour.b * attenuation,
                              light.colour.a};
            sh.AddDirectionalLight(toLight, colour);
        }
    }
    probeSet.stagedFresh = true;
}
} // namespace gikit
