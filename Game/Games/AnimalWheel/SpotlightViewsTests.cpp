// The spotlights, their groups and the light chaser in the engine at 60 frames a second: a
// colour's textures on the materials, the patterns in turn, a forced pattern, and the blinking
// lamp while the winner is shown.
#include "Game/Games/AnimalWheel/BlinkLamp.h"
#include "Game/Games/AnimalWheel/SpotlightViews.h"
#include "Game/Games/AnimalWheel/Testing/WheelSceneSupport.h"

namespace AnimalWheel
{
namespace
{
using Scene::WheelSpotlight;

// Two groups of two spotlights hang under one chaser, so `spots` runs group by group: 0 and 1
// belong to the first group, 2 and 3 to the second. The tests change the lights by hand or through
// the chaser and read the result back with Pattern.
class SpotlightViewsTest : public Testing::WheelSceneTest
{
protected:
    SpotlightViewsTest()
    {
        for (int32_t i = 0; i < 3; ++i)
        {
            textures.push_back(NewTexture());
            lastTextures.push_back(NewTexture());
        }
        KolviEngine::GameObject* object = NewObject("LightChaser");
        for (int32_t g = 0; g < 2; ++g)
        {
            KolviEngine::GameObject* group = Child(object, "Group");
            Add<Scene::SpotlightGroup>(group);
            for (int32_t s = 0; s < 2; ++s)
            {
                KolviEngine::GameObject* light = Child(group, "Spot");
                // The renderers exist before the spotlight component is added. Nothing in this
                // fixture fills `materials`, yet the first test expects three of them.
                for (int32_t m = 0; m < 3; ++m)
                    NewRenderer(light, NewMaterial("Spot").Get());
                const sr::Ref<WheelSpotlight> spot = Add<WheelSpotlight>(light);
                for (int32_t i = 0; i < 3; ++i)
                {
                    spot->spotTextures->Add(textures[size_t(i)]);
                    spot->lastSpotTextures->Add(lastTextures[size_t(i)]);
                }
                spots.push_back(spot);
            }
        }
        // The chaser wakes after its groups exist, as a scene's objects all exist before waking.
        chaser = Add<Scene::LightChaser>(object);
        // An interval far longer than the frames a test runs keeps the chaser from stepping by
        // itself, so a pattern changes just when a test asks for it. The one frame after it lets
        // the chaser do its first-frame work.
        chaser->interval = 1000.0f;
        RunFrames(1);
    }
    // The texture index every spotlight's materials show (-1 for anything else, -2 when they differ).
    int32_t Pattern()
    {
        // -3 stands for nothing compared yet, so the first material sets the value. An index is
        // never below -1, so once a difference gives -2 no later material can match it and -2
        // stays. Indexes 1, 1, 0, 0 give 1, 1, -2, -2.
        int32_t shown = -3;
        for (const sr::Ref<WheelSpotlight>& spot : spots)
            for (int32_t m = 0; m < spot->materials->Count(); ++m)
            {
                // A spotlight's last material takes its picture from `lastSpotTextures`, so it is
                // looked up in the other list; the same index in both lists counts as the same
                // pattern.
                const bool last = m == spot->materials->Count() - 1;
                const sr::Vector<sr::Ref<KolviEngine::Texture>>& from = last ? lastTextures : textures;
                const sr::Ref<KolviEngine::Texture> texture = (*spot->materials)[m]->get_mainTexture();
                int32_t index = -1;
                for (size_t i = 0; i < from.size(); ++i)
                    if (from[i].Get() == texture.Get())
                        index = int32_t(i);
                shown = shown == -3 || shown == index ? index : -2;
            }
        return shown;
    }

    sr::Vector<sr::Ref<KolviEngine::Texture>> textures, lastTextures;
    sr::Vector<sr::Ref<WheelSpotlight>> spots;
    sr::Ref<Scene::LightChaser> chaser;
};

TEST_F(SpotlightViewsTest, ASpotOfAColourPutsItsTextureOnEachMaterialTheLastFromItsOwnArray)
{
    ASSERT_EQ(spots[0]->materials->Count(), 3);
    ASSERT_EQ(chaser->groups->Count(), 2);
    EXPECT_EQ((*chaser->groups)[0]->spots->Count(), 2);
    // Colours count from 1 and the texture lists from 0, so colour 3 must show index 2.
    for (const int32_t colour : {1, 2, 3})
    {
        for (const sr::Ref<WheelSpotlight>& spot : spots)
            spot->SetSpot(colour);
        EXPECT_EQ(Pattern(), colour - 1) << colour;
    }
    const sr::Ref<WheelSpotlight>& spot = spots[0];
    spot->SetSpot(1);
    EXPECT_EQ((*spot->materials)[0]->get_mainTexture().Get(), textures[0].Get());
    EXPECT_EQ((*spot->materials)[2]->get_mainTexture().Get(), lastTextures[0].Get());
    // 0 and 4 lie just outside the range 1 to 3. Each must add exactly one log line and leave the
    // textures of colour 1 in place.
    for (const int32_t colour : {0, 4})
    {
        const size_t lines = log.Lines().size();
        spot->SetSpot(colour);
        EXPECT_EQ(log.Lines().size(), lines + 1) << colour;
        EXPECT_EQ((*spot->materials)[0]->get_mainTexture().Get(), textures[0].Get());
    }
}

TEST_F(SpotlightViewsTest, ThePatternsRunTwoThreeOneAndAForcedPatternHoldsWithoutTouchingTheGroupsAgain)
{
    EXPECT_EQ(LightChaser::Instance(), chaser.Get());
    std::vector<int32_t> patterns;
    // Four calls, one more than there are patterns, so that the wrap from 3 to 1 and the step
    // after it are both seen.
    for (int i = 0; i < 4; ++i)
    {
        chaser->NextPattern();
        patterns.push_back(chaser->currentPattern);
        EXPECT_EQ(Pattern(), chaser->currentPattern - 1);
    }
    EXPECT_EQ(patterns, (std::vector<int32_t>{2, 3, 1, 2}));

    chaser->ForcePattern(3);
    chaser->NextPattern();
    EXPECT_EQ(chaser->currentPattern, 3);
    EXPECT_EQ(Pattern(), 2);
    // The same forced pattern again leaves the groups alone: a texture put on by hand stays.
    (*spots[1]->materials)[0]->set_mainTexture(textures[0].Get());
    // Read after the forced pattern was applied once, so the comparison covers the repeated call
    // alone.
    const int32_t counter = chaser->patternCounter;
    chaser->NextPattern();
    EXPECT_EQ((*spots[1]->materials)[0]->get_mainTexture().Get(), textures[0].Get());
    EXPECT_EQ(chaser->patternCounter, counter);
    chaser->ReleasePattern();
    chaser->NextPattern();
    // The counter gives the pattern as its remainder by 3, plus 1: counters 1, 2, 3 give patterns
    // 2, 3, 1. The first call after the release must go on from the held counter, not from the
    // forced pattern.
    EXPECT_EQ(chaser->currentPattern, (counter + 1) % 3 + 1);

    // A refused colour must not leave the chaser forced; the earlier force was released above, so
    // `forced` can be true here only through these calls.
    for (const int32_t colour : {0, 4, 255})
    {
        const size_t lines = log.Lines().size();
        chaser->ForcePattern(colour);
        EXPECT_EQ(log.Lines().size(), lines + 1) << colour;
        EXPECT_FALSE(chaser->forced);
    }
}

TEST_F(SpotlightViewsTest, TheChaserStepsEveryIntervalAndChangesPatternEverySecondStep)
{
    chaser->interval = 0.5f;
    // Clears the time gathered in the fixture's frame, so that the first step is measured from
    // here.
    chaser->tickTimer = 0.0f;
    const int32_t steps = chaser->stepCounter;
    // 0.5 s of 1/60 s frames adds up within float error in 30 or 31 frames.
    RunFrames(4 * 31);
    EXPECT_EQ(chaser->stepCounter - steps, 4);
    // Compared as a total, not a difference, so it also relies on no pattern change having
    // happened in the fixture. Four steps at one change for every second step make 2.
    EXPECT_EQ(chaser->patternCounter, 2);
    EXPECT_EQ(Pattern(), chaser->currentPattern - 1);
}

TEST_F(SpotlightViewsTest, OnItsFirstFrameTheChaserSpreadsEachGroupsSpotlightsBySpacing)
{
    // The fixture has already run the first frame, so the spread is done by now.
    EXPECT_TRUE(chaser->spread);
    for (int32_t g = 0; g < chaser->groups->Count(); ++g)
    {
        const Scene::SpotlightGroup& group = *(*chaser->groups)[g];
        // The offset starts again at 0 in each group: light 0 stands at the group's origin and
        // light 1 one spacing up the y axis.
        for (int32_t i = 0; i < group.spots->Count(); ++i)
            EXPECT_EQ((*group.spots)[i]->get_transform()->get_localPosition(), KolviEngine::Vector3(0, float(i) * chaser->spacing, 0));
    }
    // Spreading again sets positions afresh instead of adding to them: the second light ends at
    // 1.5, not at the old spacing plus 1.5.
    chaser->Spread(1.5f);
    EXPECT_EQ(spots[1]->get_transform()->get_localPosition(), KolviEngine::Vector3(0, 1.5f, 0));
}

// `views` is a member, so it is constructed before the constructor's body adds the lamp, and the
// tests switch the win on and off through its panel.
class BlinkLampTest : public Testing::WheelSceneTest
{
protected:
    BlinkLampTest()
    {
        base = NewMaterial("Base");
        for (int32_t i = 0; i < 3; ++i)
            blinks.push_back(NewMaterial("Blink"));
        KolviEngine::GameObject* object = NewObject("BlinkLamp");
        // The renderer carries the base material before the lamp is added; the test expects the
        // lamp to have taken it as `baseMaterial` without being given it.
        renderer = NewRenderer(object, base.Get());
        lamp = Add<Scene::BlinkLamp>(object);
        for (const sr::Ref<KolviEngine::Material>& material : blinks)
            lamp->blinkMaterials->Add(material);
        RunFrames(1);
    }
    KolviEngine::Material* Shown() { return renderer->get_sharedMaterial().Get(); }

    Testing::RecordingWheelViews views;
    sr::Ref<KolviEngine::Material> base;
    sr::Vector<sr::Ref<KolviEngine::Material>> blinks;
    sr::Ref<KolviEngine::SpriteRenderer> renderer;
    sr::Ref<Scene::BlinkLamp> lamp;
};

TEST_F(BlinkLampTest, WhileTheWinIsShownTheLampBlinksEveryHalfSecondAndRestsOnItsOwnMaterialAfter)
{
    EXPECT_EQ(lamp->baseMaterial.Get(), base.Get());
    // A full second, long enough for two blinks if the lamp did not wait for the win flag.
    RunFrames(60);
    EXPECT_EQ(Shown(), base.Get()) << "no win, no blink";
    views.panel.SetWinFlag(true);
    // 31 frames are just over half a second, so each such run crosses one switch: to the blink
    // material, back to the base, and to the blink material again.
    RunFrames(31);
    EXPECT_EQ(Shown(), blinks[2].Get()) << "the third blink material after half a second";
    RunFrames(31);
    EXPECT_EQ(Shown(), base.Get());
    RunFrames(31);
    EXPECT_EQ(Shown(), blinks[2].Get());
    views.panel.SetWinFlag(false);
    // A single frame is enough: the lamp must return to its base as soon as the flag drops, not at
    // the next half second.
    RunFrames(1);
    EXPECT_EQ(Shown(), base.Get());
    EXPECT_TRUE(lamp->showingBase);
}
} // namespace
} // namespace AnimalWheel
