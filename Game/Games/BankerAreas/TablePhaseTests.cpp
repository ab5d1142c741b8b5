// The banker table's phase labels in the engine and its store's first values.
#include "Game/Core/Common/SceneTestFixture.h"
#include "Game/Games/BankerAreas/TableData.h"
#include "Game/Games/BankerAreas/TablePhase.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace BankerAreas
{
namespace
{
TEST(TableDataTest, StartsWithTheTablesFirstValues)
{
    // A fresh store replaces what earlier tests in this process may have changed, so the checks
    // see the initial values.
    TableData::StoreInstance(std::make_unique<TableData>());
    const TableData& data = TableData::get_Instance();
    EXPECT_EQ(data.endSeconds, 5);
    EXPECT_EQ(data.bankerChair, -1);
    EXPECT_EQ(data.bankerQueue.size(), 362u);
    EXPECT_TRUE(std::all_of(data.bankerQueue.begin(), data.bankerQueue.end(), [](int16_t chair) { return chair == 0; }));
    EXPECT_EQ(data.repeatBets, (std::array<int32_t, kAreaCount>{}));
    EXPECT_TRUE(data.sidePanelOpen);
    EXPECT_FALSE(data.rateTable || data.chipValues);
    EXPECT_TRUE(data.fifthCards.empty());
    EXPECT_EQ(data.phase + data.chipIndex + data.betSeconds + data.dealSeconds + data.freeSeconds, 0);
    EXPECT_FALSE(data.textNotEnoughGold.empty() || data.textRepeatFailed.empty());
}

// Gives each test new phase and data singletons. `m_Labels` keeps the label objects by index, with
// null for those a test leaves out, so the tests can check visibility without asking the view.
class TablePhaseTest : public GameCore::SceneTest
{
protected:
    TablePhaseTest()
    {
        TableData::StoreInstance(std::make_unique<TableData>());
        TablePhase::StoreInstance(std::make_unique<TablePhase>());
    }
    // A view with the labels listed, all of them active.
    sr::Ref<PhaseView> MakeView(std::initializer_list<int> labels)
    {
        const sr::Ref<KolviEngine::GameObject> object = NewObject("phase view");
        // The new labels are all active, so the first status shown must also hide the others, not
        // just activate its own.
        for (const int index : labels)
            m_Labels[size_t(index)] = NewChild(object.Get(), ("Phase" + std::to_string(index)).c_str());
        const sr::Ref<PhaseView> view = sr::Cast<PhaseView>(object->AddComponent(sr::TypeOf<PhaseView>()));
        // `Start` runs by hand once the children exist, since it looks them up by name and logs
        // each missing one. `SetStatus` later reaches this view through the instance pointer that
        // `Awake` sets.
        view->Start();
        return view;
    }
    // Returns the indices in ascending order and skips labels that were never made, so a missing
    // label and a hidden one look the same here.
    std::vector<int> ActiveLabels() const
    {
        std::vector<int> active;
        for (size_t index = 0; index < m_Labels.size(); ++index)
            if (m_Labels[index] && m_Labels[index]->get_activeSelf())
                active.push_back(int(index));
        return active;
    }

    GamePlatform::LogRecorder log;
    sr::Vector<sr::Ref<KolviEngine::GameObject>> m_Labels = sr::Vector<sr::Ref<KolviEngine::GameObject>>(5);
};

TEST_F(TablePhaseTest, EachStatusShowsItsOneLabelAndAnUnknownOneKeepsIt)
{
    const sr::Ref<PhaseView> view = MakeView({0, 1, 2, 3, 4});
    TablePhase& phase = TablePhase::get_Instance();
    // The order matters. The index starts at 0, so beginning with 24 proves a change; 1 follows as
    // the way back to 0. Status 5 comes after 23 and must keep label 4 while still being stored as
    // the phase. The repeated 23 shows that setting the same status again leaves its label active.
    const std::pair<int32_t, int> statuses[] = {{24, 1}, {20, 1}, {1, 0}, {0, 0}, {21, 2}, {22, 3}, {23, 4}, {5, 4}, {23, 4}, {23, 4}};
    for (const auto& [status, label] : statuses)
    {
        phase.SetStatus(status);
        EXPECT_EQ(TableData::get_Instance().phase, status);
        EXPECT_EQ(phase.get_LabelIndex(), label) << status;
        EXPECT_EQ(ActiveLabels(), std::vector<int>{label}) << status;
    }
    EXPECT_EQ(log.CountAt(GamePlatform::LogLevel::Error), 0u);
}

TEST_F(TablePhaseTest, AMissingLabelIsOneLineAndTheOthersStillWork)
{
    const sr::Ref<PhaseView> view = MakeView({0, 1, 3, 4});
    // Checked before any status is set: the line comes from `Start`, which found no "Phase2".
    EXPECT_EQ(log.CountAt(GamePlatform::LogLevel::Error), 1u);
    EXPECT_EQ(log.CountContaining("Phase2"), 1u);
    // Status 21 maps to index 2, whose transform is null. `ShowOnly` hides the four active labels
    // first and then has nothing to activate, so the list is empty.
    TablePhase::get_Instance().SetStatus(21);
    EXPECT_EQ(ActiveLabels(), std::vector<int>{}) << "the label of 21 is missing: none shows";
    TablePhase::get_Instance().SetStatus(22);
    EXPECT_EQ(ActiveLabels(), std::vector<int>{3});
}

TEST_F(TablePhaseTest, WithoutAViewThePhaseIsStoredWithOneLine)
{
    // No view is made here, so `Refresh` takes its logging branch. Phase and index are set before
    // that, which is why both hold their new values.
    TablePhase::get_Instance().SetStatus(22);
    EXPECT_EQ(TableData::get_Instance().phase, 22);
    EXPECT_EQ(TablePhase::get_Instance().get_LabelIndex(), 3);
    EXPECT_EQ(log.CountAt(GamePlatform::LogLevel::Error), 1u);
}
} // namespace
} // namespace BankerAreas
