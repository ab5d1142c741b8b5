#include <gtest/gtest.h>

#include "Content/PlayerDataDescriptionFile.h"
#include "Runtime/Core/GameManagers/TagManager.h"
#include "Testing/ObjectModelEnvironment.h"

TEST(PlayerDataDescriptionFile, StatementsFillTheDescription)
{
    const std::string text = "# the lobby's data\n"
                             "\n"
                             "version 14\n"
                             "no-type-trees\n"
                             "startup-managers\n"
                             "manager TagManager\n"
                             "object level0 3 EditorExtension\n"
                             "  object sharedassets0.assets 2 EditorExtension  \r\n"
                             "object globalgamemanagers.assets 9 EditorExtension\n";
    PlayerDataDescription description;
    ASSERT_EQ(ParsePlayerDataDescription(text, description), "");
    EXPECT_EQ(description.layout.version, 14);
    EXPECT_FALSE(description.layout.typeTrees);
    ASSERT_EQ(description.globalManagers.size(), 7u);
    EXPECT_EQ(description.globalManagers[0].className, "PlayerSettings");
    EXPECT_EQ(description.globalManagers[6].className, "TagManager");
    ASSERT_EQ(description.levelObjects.size(), 1u);
    EXPECT_EQ(description.levelObjects[0].localIdentifier, 3);
    EXPECT_EQ(description.levelObjects[0].className, "EditorExtension");
    ASSERT_EQ(description.sharedAssets.size(), 1u);
    EXPECT_EQ(description.sharedAssets[0].localIdentifier, 2);
    ASSERT_EQ(description.globalAssets.size(), 1u);
}

TEST(PlayerDataDescriptionFile, TagsLayersAndSortingLayersConfigureTheTagManager)
{
    ObjectModelEnvironment environment;
    PlayerDataDescription description;
    ASSERT_EQ(ParsePlayerDataDescription("tag A\ntag Big Boss\nlayer 9 Card Table\n"
                                         "sorting-layer 5 Back\nsorting-layer 0 Default\nsorting-layer 7 Front\n",
                                         description),
              "");
    ASSERT_EQ(description.globalManagers.size(), 1u);
    ASSERT_EQ(description.globalManagers[0].className, "TagManager");
    TagManager* manager = CreateObject<TagManager>(kMemBaseObject);
    manager->Reset();
    description.globalManagers[0].configure(*manager);
    EXPECT_EQ(manager->StringToTag("A"), 20000);
    EXPECT_EQ(manager->StringToTag("Big Boss"), 20001);
    EXPECT_EQ(manager->StringToLayer("Card Table"), 9);
    EXPECT_EQ(manager->SortingLayerValueFromID(5), -1);
    EXPECT_EQ(manager->SortingLayerValueFromID(7), 1);
    Object::DestroySingle(manager);
}

struct DescriptionTextErrorCase
{
    const char* text;
    const char* error;
};

class PlayerDataDescriptionFileErrors : public ::testing::TestWithParam<DescriptionTextErrorCase>
{
};

TEST_P(PlayerDataDescriptionFileErrors, NameTheLineAndTheProblem)
{
    PlayerDataDescription description;
    EXPECT_EQ(ParsePlayerDataDescription(GetParam().text, description), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Statements, PlayerDataDescriptionFileErrors,
    ::testing::Values(
        DescriptionTextErrorCase{"manager TagManager\nlevels 3\n", "line 2: unknown statement 'levels'"},
        DescriptionTextErrorCase{"version 16\n", "line 1: the version must be a number from 8 to 15"},
        DescriptionTextErrorCase{"version 1x\n", "line 1: the version must be a number from 8 to 15"},
        DescriptionTextErrorCase{"manager\n", "line 1: a manager needs its class name"},
        DescriptionTextErrorCase{"manager TagManager extra\n", "line 1: unexpected text at the end"},
        DescriptionTextErrorCase{"tag\n", "line 1: a tag needs its name"},
        DescriptionTextErrorCase{"layer 3 Water\n", "line 1: a user layer needs its index from 8 to 31"},
        DescriptionTextErrorCase{"layer 32 Sky\n", "line 1: a user layer needs its index from 8 to 31"},
        DescriptionTextErrorCase{"layer 8\n", "line 1: a layer needs its name"},
        DescriptionTextErrorCase{"sorting-layer -1 Back\n", "line 1: a sorting layer needs its unique identifier"},
        DescriptionTextErrorCase{"sorting-layer 4294967296 Back\n", "line 1: a sorting layer needs its unique identifier"},
        DescriptionTextErrorCase{"object level1 2 EditorExtension\n",
                                 "line 1: objects go to 'globalgamemanagers.assets', 'level0' or 'sharedassets0.assets'"},
        DescriptionTextErrorCase{"object level0 0 EditorExtension\n", "line 1: an object needs a positive local identifier"},
        DescriptionTextErrorCase{"object level0 2\n", "line 1: an object needs its class name"}));
