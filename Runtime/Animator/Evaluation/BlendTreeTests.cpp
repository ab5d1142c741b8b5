/*
 * Evaluates small blend trees and compares the child weights, leaf records and duration with
 * values worked out by hand or by a second implementation. A test builds a TreeFixture for one
 * blend type, fills in thresholds, positions or parameter identifiers, sets the inputs and calls
 * Evaluate, whose returned weights mostly go to ExpectWeights. The fixture keeps its parameters
 * between calls, so later steps of a test build on earlier ones. For the freeform types
 * ModelFreeform recomputes the weights in double precision from the tables stored in the fixture's
 * tree.
 */
#include "Runtime/Animator/Evaluation/BlendTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "Runtime/Animation/Constant/ClipMuscleConstant.h"
#include "Runtime/Animator/Evaluation/BlendTreeTestSupport.h"

namespace
{
using namespace pelvaro;
using namespace pelvaro::animation;
using namespace blendtreetest;

// A size mismatch returns from this helper only: no element is compared, but the calling test goes
// on.
void ExpectWeights(const std::vector<float>& actual, const std::vector<float>& expected, float tolerance,
                   const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << ", child " << i;
}
} // namespace

TEST(BlendTree, OneParameterWeightsTheTwoChildrenAroundTheInputClamped)
{
    TreeFixture fixture(kBlendSimple1d, 3);
    fixture.SetThresholds({0, 1, 2});
    struct Case
    {
        float x;
        std::vector<float> weights;
    };
    // At 1.5 the input stands halfway between the thresholds 1 and 2, hence 0.5 each; 5 and -3 lie
    // outside the range and give the end child the whole weight.
    const Case cases[] = {{1.5f, {0, 0.5f, 0.5f}}, {5, {0, 0, 1}}, {-3, {1, 0, 0}}, {1, {0, 1, 0}}};
    for (const Case& c : cases)
    {
        fixture.SetParameter(kBlendX, c.x);
        ExpectWeights(fixture.Evaluate(), c.weights, 1e-6f, "1D");
    }
    // Two children on one threshold both get 1 there.
    const float same[] = {0, 1, 1};
    // The calls ask for child 1 and child 2 at the value 1. The weight is not shared between them,
    // so the weights of one node can add up to 2 here.
    EXPECT_EQ(ComputeBlend1dWeight(same, 3, 1, 1), 1.0f);
    EXPECT_EQ(ComputeBlend1dWeight(same, 3, 2, 1), 1.0f);
}

TEST(BlendTree, DirectWeightsAreClampedAndNormalizedAboveOne)
{
    struct Case
    {
        float a, b;
        bool normalized;
        std::vector<float> weights;
    };
    // In the first case 0.8 + 0.6 = 1.4 exceeds 1, so both are divided by it: 0.8 / 1.4 =
    // 0.5714286. Without normalization the same inputs pass through and their sum stays at 1.4.
    const Case cases[] = {
        {0.8f, 0.6f, true, {0.5714286f, 0.4285714f}},
        {0.8f, 0.6f, false, {0.8f, 0.6f}},
        // -0.5 gives 0 but lowers the total to 0.7: nothing is divided.
        {1.2f, -0.5f, true, {1.2f, 0}},
        {1.2f, 0, true, {1, 0}},
    };
    for (const Case& c : cases)
    {
        TreeFixture fixture(kBlendDirect, 2);
        fixture.SetDirect({kBlendA, kBlendB}, c.normalized);
        fixture.SetParameter(kBlendA, c.a);
        fixture.SetParameter(kBlendB, c.b);
        ExpectWeights(fixture.Evaluate(), c.weights, 1e-6f, "direct");
    }
    // An identifier of none, or one the controller lacks, reads as 0.
    TreeFixture fixture(kBlendDirect, 2);
    fixture.SetDirect({kNoIndex, 999}, false);
    ExpectWeights(fixture.Evaluate(), {0, 0}, 0, "unknown parameters");
}

TEST(BlendTree, TheBlendDurationIsTheWeightedClipLengthsOverTheEmittedWeight)
{
    // A clip's length is stop minus start: 2 for the first and 5 - 1 = 4 for the second. Taking
    // the stop time alone would give 5 and fail below.
    ClipMuscleConstant two, four;
    two.m_StartTime = 0, two.m_StopTime = 2;
    four.m_StartTime = 1, four.m_StopTime = 5;
    const ClipMuscleConstant* clips[] = {&two, &four};

    TreeFixture fixture(kBlendDirect, 2);
    fixture.SetDirect({kBlendA, kBlendB}, false);
    fixture.SetParameter(kBlendA, 0.25f);
    fixture.SetParameter(kBlendB, 0.25f);
    fixture.Evaluate(clips, 2);
    // (0.25 * 2 + 0.25 * 4) / 0.5 = 3. The weights add up to only 0.5, so without the division the
    // result would be 1.5.
    EXPECT_FLOAT_EQ(fixture.output->m_Duration, 3.0f);

    // Every leaf at 0: only empty records, duration 1.
    fixture.SetParameter(kBlendA, 0);
    fixture.SetParameter(kBlendB, 0);
    fixture.Evaluate(clips, 2);
    EXPECT_EQ(fixture.output->m_Duration, 1.0f);
    for (uint32_t i = 0; i < 2; ++i)
        EXPECT_EQ(fixture.output->m_Leaves[i].m_ClipIndex, kEmptyLeafClip);

    // A missing clip yields a leaf of length 0; a leaf's duration 0 gives a reverse duration 1.
    fixture.SetParameter(kBlendA, 1);
    // The second parameter is still 0 from the step above, so only leaf 0 carries weight and its
    // length alone decides the total duration.
    fixture.Leaf(0).m_Duration = 0;
    fixture.Leaf(0).m_Mirror = true;
    fixture.Evaluate(nullptr, 0);
    EXPECT_EQ(fixture.output->m_Leaves[0].m_ClipIndex, 0u);
    EXPECT_EQ(fixture.output->m_Leaves[0].m_ReverseDuration, 1.0f);
    EXPECT_TRUE(fixture.output->m_Leaves[0].m_Mirror);
    EXPECT_EQ(fixture.output->m_Duration, 0.0f);
    fixture.Leaf(0).m_Duration = 2;
    fixture.Evaluate(nullptr, 0);
    // The reverse duration is one over the leaf's own duration, here 1 / 2; it does not depend on
    // the clip, which is still missing.
    EXPECT_EQ(fixture.output->m_Leaves[0].m_ReverseDuration, 0.5f);
}

TEST(BlendTree, SimpleDirectionalBlendsTheTwoNeighbouringDirectionsAndTheCentre)
{
    TreeFixture fixture(kBlendSimpleDirectional2d, 4);
    fixture.Set2d({{1, 0}, {0, 1}, {-1, 0}, {0, -1}});
    struct Case
    {
        float x, y;
        std::vector<float> weights;
    };
    // The children sit on the axes at distance 1. At (0.25, 0.25) those at (1, 0) and (0, 1) get
    // 0.25 each and the centre keeps 0.5; shared by four that is 0.125 more for each child, giving
    // 0.375 and 0.125.
    const Case cases[] = {
        // No child at the origin: the input at the origin spreads evenly.
        {0, 0, {0.25f, 0.25f, 0.25f, 0.25f}},
        {1, 0, {1, 0, 0, 0}},
        {0.5f, 0.5f, {0.5f, 0.5f, 0, 0}},
        // Inside the triangle: the missing centre weight is spread over every child.
        {0.25f, 0.25f, {0.375f, 0.375f, 0.125f, 0.125f}},
    };
    for (const Case& c : cases)
    {
        fixture.SetParameter(kBlendX, c.x);
        fixture.SetParameter(kBlendY, c.y);
        ExpectWeights(fixture.Evaluate(), c.weights, 1e-6f, "simple directional");
    }
    // With a child at the origin the input there is that child's.
    TreeFixture centred(kBlendSimpleDirectional2d, 3);
    centred.Set2d({{1, 0}, {0, 0}, {0, 1}});
    // No parameter is set on this fixture, so the expected result relies on its inputs starting at
    // 0.
    ExpectWeights(centred.Evaluate(), {0, 1, 0}, 0, "centre");
}

namespace
{
// The input as one child sees it: the signed angle in radians from the child's direction to the
// input's, and the input's distance from the origin less the child's magnitude.
struct Polar
{
    double angle, offset;
};

// The freeform formulas in double precision, from the same constants.
std::vector<double> ModelFreeform(bool directional, const Blend2dDataConstant& data, double x, double y)
{
    const uint32_t n = data.m_ChildPositionCount;
    auto position = [&](uint32_t i) { return std::pair<double, double>(data.m_ChildPositionArray[i].x, data.m_ChildPositionArray[i].y); };
    auto atOrigin = [&](uint32_t i) { return position(i).first == 0 && position(i).second == 0; };
    const double length = std::hypot(x, y);
    std::vector<Polar> polar(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        const auto [px, py] = position(i);
        double angle = 0;
        // A point at the origin has no direction. Its angle stays 0, which also avoids dividing by
        // a zero length.
        if (length > 0 && !atOrigin(i))
        {
            // Rounding can push the cosine slightly past 1, where acos gives NaN, hence the clamp.
            // The cross product below supplies the sign: for a child at (1, 0) and the input (0,
            // -1) it is -1, and the angle becomes -pi/2.
            angle = std::acos(std::clamp((px * x + py * y) / (std::hypot(px, py) * length), -1.0, 1.0));
            if (px * y - py * x < 0)
                angle = -angle;
        }
        polar[i] = {angle, length - data.m_ChildMagnitudeArray[i]};
    }
    std::vector<double> weights(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        // A directional weight starts from the angle alone: 1 in the child's own direction, 0.5 at
        // a right angle, 0 opposite. The neighbours can only lower it.
        double w = directional ? 1 - std::fabs(polar[i].angle) / M_PI : 1;
        const MotionNeighborList& list = data.m_ChildNeighborListArray[i];
        for (uint32_t k = 0; k < list.m_NeighborCount; ++k)
        {
            const uint32_t j = list.m_NeighborArray[k];
            double h;
            if (directional)
            {
                const uint32_t pair = i + j * n;
                double c = data.m_ChildPairVectorArray[pair].x;
                const double d = data.m_ChildPairVectorArray[pair].y;
                // When one child of the pair is at the origin, the other's angle to the input
                // replaces the stored one. With i at the origin its own angle is 0 and the angular
                // term drops out; with j there the term becomes c * c.
                if (atOrigin(i))
                    c = polar[j].angle;
                else if (atOrigin(j))
                    c = polar[i].angle;
                const double g = (c == 0 || length == 0) ? c : polar[i].angle;
                h = 1 - (d * polar[i].offset * data.m_ChildPairAvgMagInvArray[pair] + c * g) / (d * d + c * c);
                if (h <= 0)
                {
                    // Later neighbours could not raise the weight again, so the loop can end here.
                    w = 0;
                    break;
                }
            }
            else
            {
                const uint32_t pair = j * n + i;
                const auto [px, py] = position(i);
                // At child i's own position both differences are 0 and h is 1. The smallest h over
                // the neighbours becomes the weight, or 0 once one is negative.
                h = 1 - ((x - px) * data.m_ChildPairVectorArray[pair].x + (y - py) * data.m_ChildPairVectorArray[pair].y) *
                            data.m_ChildPairAvgMagInvArray[pair];
                if (h < 0)
                {
                    w = 0;
                    break;
                }
            }
            w = std::min(w, h);
        }
        weights[i] = w;
    }
    double sum = 0;
    for (double w : weights)
        sum += w;
    // If no child has any weight the input is spread evenly, 1/9 each for nine children, which
    // also avoids dividing by 0.
    for (double& w : weights)
        w = sum > 0 ? w / sum : 1.0 / n;
    return weights;
}

} // namespace

TEST(BlendTree, FreeformTreesOfNineChildrenEqualTheModelAtAHundredInputs)
{
    for (const bool directional : {true, false})
    {
        TreeFixture fixture(directional ? kBlendFreeformDirectional2d : kBlendFreeformCartesian2d, 9);
        SetFreeformData(fixture, directional);
        int blended = 0; // inputs shared between children
        for (int gx = 0; gx < 10; ++gx)
            for (int gy = 0; gy < 10; ++gy)
            {
                // The grid spans -1.7 to 1.63 in x and -1.75 to 1.94 in y. No step lands on 0 in
                // either axis, so the input always has a direction.
                const float x = -1.7f + 0.37f * float(gx), y = -1.75f + 0.41f * float(gy);
                fixture.SetParameter(kBlendX, x);
                fixture.SetParameter(kBlendY, y);
                const std::vector<float> weights = fixture.Evaluate();
                // The model reads the same precomputed tables as the tree, so the comparison
                // covers the evaluation and not the building of the tables.
                const std::vector<double> model = ModelFreeform(directional, *fixture.root->m_Blend2dData, x, y);
                for (size_t i = 0; i < weights.size(); ++i)
                    ASSERT_NEAR(weights[i], model[i], 1e-5) << (directional ? "directional" : "cartesian") << " at ("
                                                            << x << ", " << y << "), child " << i;
                blended += std::count_if(weights.begin(), weights.end(), [](float w) { return w > 0.05f && w < 0.95f; }) > 1;
            }
        // Keeps the comparison from being trivial: more than half of the 100 inputs must give at
        // least two children a weight between 0.05 and 0.95.
        EXPECT_GT(blended, 50) << (directional ? "directional" : "cartesian");
    }
}

TEST(BlendTree, DamagedTreesGiveTheirChildrenNoWeightInsteadOfReadingPastTheirArrays)
{
    struct Case
    {
        const char* what;
        void (*damage)(TreeFixture&);
    };
    const Case cases[] = {
        {"a threshold array shorter than the children", [](TreeFixture& f) { f.SetThresholds({0, 1}); }},
        {"a parameter the controller lacks", [](TreeFixture& f) { f.SetThresholds({0, 1, 2}), f.root->m_BlendEventID = 7; }},
        {"a child before its parent", [](TreeFixture& f) { f.SetThresholds({0, 1, 2}), f.root->m_ChildIndices[2] = 0; }},
        {"a child past the nodes", [](TreeFixture& f) { f.SetThresholds({0, 1, 2}), f.root->m_ChildIndices[2] = 40; }},
        {"a 2D node without data", [](TreeFixture& f) { f.root->m_BlendType = kBlendFreeformCartesian2d; }},
    };
    for (const Case& c : cases)
    {
        TreeFixture fixture(kBlendSimple1d, 3);
        // At 2 an intact tree with thresholds 0, 1 and 2 gives child 2 the whole weight, so the 0
        // expected below can come only from the damage.
        fixture.SetParameter(kBlendX, 2);
        c.damage(fixture);
        const std::vector<float> weights = fixture.Evaluate();
        EXPECT_EQ(weights[2], 0.0f) << c.what;
    }
}
