/*
 * Feeds short description texts to ParsePlayerDataDescription and checks what comes out: the
 * filled lists, the configure steps attached to a manager, or the error text. Parsing only
 * collects steps, so the tests that check values on an object make a real TagManager, reset it and
 * run the manager's configure on it, in that order. RecordingField supplies stand-alone table
 * fields that write what they were given into an AppliedValues instead of changing the object. The
 * refused texts are a parameterized suite in which each case pairs one text with the exact message
 * expected.
 */
#include <gtest/gtest.h>

#include "Content/PlayerDataDescriptionFile.h"
#include "Runtime/Core/GameManagers/TagManager.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// What the test fields were given, field by field in the order of the configure steps.
struct AppliedValues
{
    // A vector of pairs rather than a map, because both the order of the calls and repeated calls
    // for one field matter: "paths" is set twice in one test and both calls must show up.
    std::vector<std::pair<std::string, std::vector<PlayerDataValue>>> values;
};

// The field keeps a reference to applied, so applied has to outlive every configure step built
// from the field. The defaults accept any 32-bit integer; the range has no bearing on the boolean
// and text fields made here.
PlayerDataField RecordingField(AppliedValues& applied, const std::string& name, PlayerDataValueKind kind,
                               bool list = false, int64_t minimum = INT32_MIN, int64_t maximum = INT32_MAX)
{
    PlayerDataField field;
    field.kind = kind;
    field.list = list;
    field.minimum = minimum;
    field.maximum = maximum;
    // The name is captured by value since the caller passes a temporary string. The object itself
    // is ignored, so the recording says nothing about the manager's own state.
    field.apply = [&applied, name](Object&, const std::vector<PlayerDataValue>& values) {
        applied.values.emplace_back(name, values);
    };
    return field;
}

// A small table over the tag manager's class: one field of each kind.
PlayerDataFieldTable TestFields(AppliedValues& applied)
{
    using Kind = PlayerDataValueKind;
    // The narrow ranges exist for the error cases: 4 is the last "count" accepted and 5 is
    // refused, and 800 falls outside the 0 to 99 of "codes".
    return {{TagManager::kClassName,
             {
                 {"count", RecordingField(applied, "count", Kind::kInteger, false, 0, 4)},
                 {"enabled", RecordingField(applied, "enabled", Kind::kBoolean)},
                 {"title", RecordingField(applied, "title", Kind::kText)},
                 {"codes", RecordingField(applied, "codes", Kind::kInteger, true, 0, 99)},
                 {"paths", RecordingField(applied, "paths", Kind::kText, true)},
             }}};
}
} // namespace

TEST(PlayerDataDescriptionFile, StatementsFillTheDescription)
{
    // Besides one statement of most kinds, the text holds a comment, an empty line, an indented
    // line and a line ending in spaces and a carriage return, none of which may change the result.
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
    // Six startup managers plus the TagManager named afterwards, which is not one of the six and
    // so lands at index 6.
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
    // Set up before CreateObject is called below; the tests that only look at the parsed
    // description do without it.
    ObjectModelEnvironment environment;
    PlayerDataDescription description;
    // Names run to the end of the line, so "Big Boss" and "Card Table" keep their inner space. The
    // sorting layers are deliberately listed with the default one in the middle.
    ASSERT_EQ(ParsePlayerDataDescription("tag A\ntag Big Boss\nlayer 9 Card Table\n"
                                         "sorting-layer 5 Back\nsorting-layer 0 Default\nsorting-layer 7 Front\n",
                                         description),
              "");
    // All six statements share a single manager entry, and their effects are chained in its one
    // configure function.
    ASSERT_EQ(description.globalManagers.size(), 1u);
    ASSERT_EQ(description.globalManagers[0].className, "TagManager");
    TagManager* manager = CreateObject<TagManager>(kMemBaseObject);
    manager->Reset();
    description.globalManagers[0].configure(*manager);
    // Tags are numbered by their order among the tag lines: the first gets 20000, the second
    // 20001.
    EXPECT_EQ(manager->StringToTag("A"), 20000);
    EXPECT_EQ(manager->StringToTag("Big Boss"), 20001);
    EXPECT_EQ(manager->StringToLayer("Card Table"), 9);
    // The value is the position relative to the layer with identifier 0, not the position in the
    // list: with the order 5, 0, 7 the default is at index 1, so 5 gives 0 - 1 = -1 and 7 gives 2
    // - 1 = 1.
    EXPECT_EQ(manager->SortingLayerValueFromID(5), -1);
    EXPECT_EQ(manager->SortingLayerValueFromID(7), 1);
    Object::DestroySingle(manager);
}

TEST(PlayerDataDescriptionFile, SetStatementsApplyTheirValuesInLineOrder)
{
    ObjectModelEnvironment environment;
    AppliedValues applied;
    PlayerDataDescription description;
    // The title line has extra spaces before and after its text, which must be dropped while the
    // inner ones stay. "paths" comes first with no words, which a list accepts as empty, and then
    // with two. The tag line sits between set statements to show that both kinds share the
    // manager's steps.
    ASSERT_EQ(ParsePlayerDataDescription("set TagManager codes 11 8\n"
                                         "set TagManager title  The Big Hall \n"
                                         "tag Dealer\n"
                                         "set TagManager enabled false\n"
                                         "set TagManager count 4\n"
                                         "set TagManager paths\n"
                                         "set TagManager paths Assets/A.kolvi Assets/B.kolvi\n",
                                         description, TestFields(applied)),
              "");
    // The statements added the manager once.
    ASSERT_EQ(description.globalManagers.size(), 1u);
    TagManager* manager = CreateObject<TagManager>(kMemBaseObject);
    manager->Reset();
    description.globalManagers[0].configure(*manager);
    // Integers are spelled as int64_t so that they select the integer alternative of the variant.
    // An empty list still produces a call, with no values.
    const std::vector<std::pair<std::string, std::vector<PlayerDataValue>>> expected{
        {"codes", {int64_t(11), int64_t(8)}},
        {"title", {std::string("The Big Hall")}},
        {"enabled", {false}},
        {"count", {int64_t(4)}},
        {"paths", {}},
        {"paths", {std::string("Assets/A.kolvi"), std::string("Assets/B.kolvi")}},
    };
    EXPECT_EQ(applied.values, expected);
    // The tag step survived the set steps added before and after it on the same manager.
    EXPECT_EQ(manager->StringToTag("Dealer"), 20000);
    Object::DestroySingle(manager);
}

TEST(PlayerDataDescriptionFile, GameObjectsOfTheFirstSceneNameTheirComponents)
{
    PlayerDataDescription description;
    // The component list is a single word split at commas, and everything after it is the name.
    // The first game object takes identifiers 1 and 2 with its Transform, the second 5 to 7 with
    // its two components.
    ASSERT_EQ(ParsePlayerDataDescription("game-object level0 1 Transform Hall Root\n"
                                         "game-object level0 5 Transform,MeshFilter Table\n",
                                         description),
              "");
    ASSERT_EQ(description.levelGameObjects.size(), 2u);
    EXPECT_EQ(description.levelGameObjects[0].localIdentifier, 1);
    EXPECT_EQ(description.levelGameObjects[0].name, "Hall Root");
    EXPECT_EQ(description.levelGameObjects[0].componentClassNames, std::vector<std::string>{"Transform"});
    EXPECT_EQ(description.levelGameObjects[1].localIdentifier, 5);
    EXPECT_EQ(description.levelGameObjects[1].componentClassNames,
              (std::vector<std::string>{"Transform", "MeshFilter"}));
}

// The error is compared whole, so a case fixes the line number as well as the wording.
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
    AppliedValues applied;
    PlayerDataDescription description;
    EXPECT_EQ(ParsePlayerDataDescription(GetParam().text, description, TestFields(applied)), GetParam().error);
    // A refused value never reaches the object.
    EXPECT_TRUE(applied.values.empty());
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
        DescriptionTextErrorCase{"object level0 2\n", "line 1: an object needs its class name"},
        DescriptionTextErrorCase{"game-object level1 1 Transform Hall\n", "line 1: game objects go to 'level0'"},
        DescriptionTextErrorCase{"game-object level0 x Transform Hall\n",
                                 "line 1: a game object needs a positive local identifier"},
        DescriptionTextErrorCase{"game-object level0 1 Transform\n",
                                 "line 1: a game object needs its components and its name"},
        DescriptionTextErrorCase{"set TagManager\n", "line 1: a set statement needs a class, a field and its value"},
        DescriptionTextErrorCase{"\nset BuildSettings scenes A\n", "line 2: no field of 'BuildSettings' can be set"},
        DescriptionTextErrorCase{"set TagManager tags A\n", "line 1: 'TagManager' has no field 'tags' that can be set"},
        DescriptionTextErrorCase{"set TagManager count\n", "line 1: 'count' needs a value"},
        DescriptionTextErrorCase{"set TagManager title\n", "line 1: 'title' needs a value"},
        DescriptionTextErrorCase{"set TagManager count 5\n", "line 1: 'count' takes whole numbers from 0 to 4"},
        DescriptionTextErrorCase{"set TagManager count 2.5\n", "line 1: 'count' takes whole numbers from 0 to 4"},
        DescriptionTextErrorCase{"set TagManager count 2 3\n", "line 1: unexpected text at the end"},
        DescriptionTextErrorCase{"set TagManager codes 11 800\n", "line 1: 'codes' takes whole numbers from 0 to 99"},
        DescriptionTextErrorCase{"set TagManager enabled yes\n", "line 1: 'enabled' takes true or false"}));
