// The odds panel in the engine: its labels written once at start from the configuration.
#include "Game/Core/Common/SceneTestFixture.h"
#include "Game/Games/Fishing/FishOddsPanel.h"
#include "UI/Graphics/Text.h"

namespace Fishing
{
namespace
{
// Builds a panel object with label children by hand and calls Start directly, then compares the
// label texts. The labels must exist before Start, which looks them up by name. Both tests write
// to the variant's shared configuration, so each sets the tables it relies on first.
class FishOddsPanelTest : public GameCore::SceneTest
{
protected:
    template<class T>
    static sr::Ref<T> Add(const sr::Ref<KolviEngine::GameObject>& object)
    {
        return sr::Cast<T>(object->AddComponent(sr::TypeOf<T>()));
    }
    // A label child of the panel for each kind listed.
    sr::Vector<sr::Ref<KolviEngine::UI::Text>> Labels(const sr::Ref<KolviEngine::GameObject>& panel, std::initializer_list<int> kinds)
    {
        // In the order of the kinds given, so an index into the result is a position in that list:
        // for {3, 4, 26}, labels[2] is kind 26.
        sr::Vector<sr::Ref<KolviEngine::UI::Text>> labels;
        for (const int kind : kinds)
            labels.push_back(Add<KolviEngine::UI::Text>(NewChild(panel.Get(), ("Odds" + std::to_string(kind) + "Label").c_str())));
        return labels;
    }
    static std::u16string TextOf(const sr::Ref<KolviEngine::UI::Text>& label) { return std::u16string(label->get_text()->View()); }
};

TEST_F(FishOddsPanelTest, WritesARangeOrASingleValueOnceAtStartAndSkipsKindsWithoutALabel)
{
    FishConfig<FirstVariant>& config = FishConfig<FirstVariant>::Instance();
    // 27 entries cover kinds 0 to 26, so label 26 checks the last entry of the tables.
    config.lowOdds.assign(27, 2);
    config.highOdds.assign(27, 2);
    config.lowOdds[3] = 10;
    config.highOdds[3] = 20;
    config.lowOdds[4] = 10;
    config.highOdds[4] = 10;
    const sr::Ref<KolviEngine::GameObject> object = NewObject("odds panel");
    const sr::Vector<sr::Ref<KolviEngine::UI::Text>> labels = Labels(object, {3, 4, 26});
    NewChild(object.Get(), "Odds5Label"); // no text component
    const sr::Ref<FishOddsPanel> panel = Add<FishOddsPanel>(object);
    panel->Start();
    EXPECT_EQ(TextOf(labels[0]), u"10~20倍");
    EXPECT_EQ(TextOf(labels[1]), u"10倍");
    EXPECT_EQ(TextOf(labels[2]), u"2倍");

    // A later scene replaces the tables; the panel keeps what it showed.
    config.lowOdds.assign(27, 7);
    EXPECT_EQ(TextOf(labels[0]), u"10~20倍");
}

TEST_F(FishOddsPanelTest, TheSecondVariantWritesNothingBeforeAnySceneAndStopsAtTheShorterTable)
{
    FishConfig<SecondVariant>& config = FishConfig<SecondVariant>::Instance();
    // The configuration is one shared instance, so the state before any scene is made by emptying
    // it.
    config.lowOdds.clear();
    config.highOdds.clear();
    const sr::Ref<KolviEngine::GameObject> object = NewObject("odds panel");
    const sr::Vector<sr::Ref<KolviEngine::UI::Text>> labels = Labels(object, {0, 1});
    const sr::Ref<SecondFishOddsPanel> panel = Add<SecondFishOddsPanel>(object);
    panel->Start();
    EXPECT_EQ(TextOf(labels[0]), u"");

    // The shorter table has one entry: kind 0 gets its range and kind 1 is left alone, though it
    // has a low value.
    config.lowOdds = {1, 2};
    config.highOdds = {3};
    // A second Start looks the labels up again and fills them from the tables as they are now.
    panel->Start();
    EXPECT_EQ(TextOf(labels[0]), u"1~3倍");
    EXPECT_EQ(TextOf(labels[1]), u"") << "beyond the shorter table";
}
} // namespace
} // namespace Fishing
