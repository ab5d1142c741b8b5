// The landlord table's notification hub over panels in the running engine: who hears a name, the
// command before the panels, replacement under one object name, destroyed panels, posts from
// inside a notification and a handler class that is no command.
#include <gtest/gtest.h>

#include "Game/Games/Landlord/NotifyCenter.h"
#include "Game/Games/Landlord/Testing/LandlordSceneTest.h"
#include "Game/Games/Landlord/Testing/ProbePanel.h"

namespace Landlord
{
namespace Testing
{
// The probe panel gets its reflection data here, in the tests' own namespace and under the game
// assembly, like the command further down.
KV_REFLECT(ProbePanel, "Kolvi.Game.Landlord.Tests", "ProbePanel", GameCore::kGameAssembly)
{
    b.Trace(&ProbePanel::Arguments);
}
} // namespace Testing

namespace
{
using Testing::g_Heard;
using Testing::ProbePanel;

// Writes into the same list as the probe panels, so a single comparison shows both who heard a
// name and whether the command ran before them.
class ProbeCommand final : public TableCommand
{
    KV_CLASS(ProbeCommand, TableCommand)
public:
    void Execute(sr::Object* argument) override
    {
        // A missing argument, or one that is not a boxed int32, gives no value and is written as
        // -1, so a post without an argument leaves "command=-1".
        const std::optional<int32_t> value = UnboxArgument<int32_t>(argument);
        g_Heard.push_back("command=" + std::to_string(value.value_or(-1)));
    }
};
KV_REFLECT(ProbeCommand, "Kolvi.Game.Landlord.Tests", "ProbeCommand", GameCore::kGameAssembly) {}

// The tests read `g_Heard` as a running log of deliveries and clear it between posts, so each
// expectation covers only the posts since the last clear.
class NotifyCenterTest : public Testing::LandlordSceneTest
{
protected:
    // The object name and the panel name are separate because the hub uses them for different
    // steps: registration drops the entry found under the first and stores the new one under the
    // second.
    sr::Ref<ProbePanel> NewPanel(const char* objectName, const std::string& panelName, std::vector<std::string> wanted)
    {
        return NewProbe(objectName, panelName, std::move(wanted));
    }
};

TEST_F(NotifyCenterTest, NamesReachTheirListenersAfterTheCommand)
{
    NewPanel("A", "A", {"Both", "OnlyA"});
    NewPanel("B", "B", {"Both"});
    NotifyCenter::SetHandler<ProbeCommand>("Both");
    GamePlatform::LogRecorder log;

    // The argument is there to show that a name without listeners is dropped even when it carries
    // a value.
    NotifyCenter::Post("Nobody", BoxArgument<int32_t>(1).Get());
    EXPECT_TRUE(g_Heard.empty()) << "neither command nor panel";
    NotifyCenter::Post("Both", BoxArgument<int32_t>(7).Get());
    // The command comes first although it was set after both panels were registered; A comes
    // before B because it registered first.
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"command=7", "A:Both=7", "B:Both=7"}));
    g_Heard.clear();
    NotifyCenter::Post("OnlyA");
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"A:OnlyA"})) << "B's list lacks the name";
    // Covers all three posts, so a name that nobody listens to is not an error either.
    EXPECT_EQ(log.CountAt(GamePlatform::LogLevel::Error), 0u);
}

// Follows one slot through each state of its name: unknown, heard by one panel and a command,
// heard by two panels, forgotten by `Clear`, and heard again.
TEST_F(NotifyCenterTest, ASlotResolvedOnceReachesWhoeverListensToItsNameThenAndAfterTheTablesEnd)
{
    // Resolved before any panel or command knows the name, and the same slot for the name later.
    const NoticeSlot both = NotifyCenter::Resolve("Both");
    EXPECT_EQ(NotifyCenter::Resolve("Both"), both);
    EXPECT_FALSE(NotifyCenter::Resolve("OnlyA") == both);
    // Posting through a slot whose name has no listener yet does nothing.
    NotifyCenter::Post(both);
    EXPECT_TRUE(g_Heard.empty());
    NewPanel("A", "A", {"Both"});
    NotifyCenter::SetHandler<ProbeCommand>("Both");
    NotifyCenter::Post(both, BoxArgument<int32_t>(3).Get());
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"command=3", "A:Both=3"}));
    // A panel that joins later hears the slot's next post by its name.
    NewPanel("B", "B", {"Both"});
    g_Heard.clear();
    NotifyCenter::Post(both);
    // Without an argument the command falls back to -1 and the panels write the bare name without
    // a value.
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"command=-1", "A:Both", "B:Both"}));
    // The table's end forgets the command and the panels, not the slot.
    NotifyCenter::Clear();
    g_Heard.clear();
    NotifyCenter::Post(both);
    EXPECT_TRUE(g_Heard.empty());
    NewPanel("C", "C", {"Both"});
    NotifyCenter::Post(both);
    // Only the new panel answers. A "command=-1" in front would mean that `Clear` had kept the
    // handler set before it.
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"C:Both"}));
}

TEST_F(NotifyCenterTest, RegisteringUnderTheSameObjectNameReplacesTheEntry)
{
    NewPanel("Seat", "Seat", {"Turn"});
    // Same object name and same panel name: the second registration takes the place of the first,
    // so one post is heard once and not twice.
    NewPanel("Seat", "Seat", {"Turn"});
    EXPECT_EQ(NotifyCenter::PanelCount(), 1u);
    NotifyCenter::Post("Turn");
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"Seat:Turn"}));
    // An object named as an earlier panel's key replaces it too.
    NewPanel("Clock", "Other", {"Turn"});
    // The first panel is stored under "Other", its panel name. This one's object is called
    // "Other", so registering it drops that entry and then stores the new panel as "Clock2". With
    // "Seat" from above that leaves two.
    NewPanel("Other", "Clock2", {"Turn"});
    EXPECT_EQ(NotifyCenter::PanelCount(), 2u);
    EXPECT_FALSE(NotifyCenter::FindPanel("Other"));
    EXPECT_TRUE(NotifyCenter::FindPanel("Clock2"));
}

TEST_F(NotifyCenterTest, ADestroyedPanelIsSkippedAndDropped)
{
    // The reference held here keeps the script object reachable after its game object is
    // destroyed, so the hub has to notice the destroyed state itself.
    const sr::Ref<ProbePanel> gone = NewPanel("Gone", "Gone", {"Turn"});
    NewPanel("Kept", "Kept", {"Turn"});
    NotifyCenter::Post("Turn");
    KolviEngine::Object::DestroyImmediate(gone->get_gameObject().Get());
    g_Heard.clear();
    NotifyCenter::Post("Turn");
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"Kept:Turn"}));
    // The count is taken after a post that met the destroyed panel; the post that follows shows
    // that the remaining entry still works once the other is gone.
    EXPECT_EQ(NotifyCenter::PanelCount(), 1u);
    g_Heard.clear();
    NotifyCenter::Post("Turn");
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"Kept:Turn"}));
}

TEST_F(NotifyCenterTest, APanelMayPostAndRegisterInsideANotification)
{
    const sr::Ref<ProbePanel> first = NewPanel("First", "First", {"Outer"});
    // Makes the first panel post "Inner" while it is still handling "Outer".
    first->Inner = "Inner";
    NewPanel("Second", "Second", {"Outer", "Inner"});
    NotifyCenter::Post("Outer");
    // The inner post runs to its end before the outer one goes on to the second panel. A queued
    // post would put "Second:Inner" last.
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"First:Outer", "Second:Inner", "Second:Outer"}));
}

TEST_F(NotifyCenterTest, APanelReplacedInsideANotificationIsNotLostMidWalk)
{
    const sr::Ref<ProbePanel> first = NewPanel("First", "First", {"Turn"});
    const sr::Ref<ProbePanel> second = NewPanel("Second", "Second", {"Turn"});
    sr::Ref<ProbePanel> replacement;
    // Registers another panel under the second one's names while the hub is between the first and
    // the second, which changes the registered set during the walk.
    first->Then = [&] { replacement = NewPanel("Second", "Second", {"Turn"}); };
    // Only the name the probe writes down changes, after it was registered as "Second", so the log
    // can tell the old panel from its replacement.
    second->Name = "Old";
    NotifyCenter::Post("Turn");
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"First:Turn", "Old:Turn"})) << "the walk keeps its copy";
    EXPECT_EQ(NotifyCenter::PanelCount(), 2u);
    g_Heard.clear();
    NotifyCenter::Post("Turn");
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"First:Turn", "Second:Turn"}));
}

TEST_F(NotifyCenterTest, AHandlerClassThatIsNoCommandWritesOneLine)
{
    NewPanel("A", "A", {"Odd"});
    // The overload that takes a `ClassInfo` accepts any class, so a class not derived from
    // `TableCommand` comes to light only when the name is posted.
    NotifyCenter::SetHandler("Odd", RecordNotice::Class());
    GamePlatform::LogRecorder log;
    NotifyCenter::Post("Odd");
    // One post, one error line; the failed command does not stop the walk over the panels.
    EXPECT_EQ(log.CountAt(GamePlatform::LogLevel::Error), 1u);
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"A:Odd"})) << "the panels still hear it";
    // A later handler replaces it.
    NotifyCenter::SetHandler<ProbeCommand>("Odd");
    g_Heard.clear();
    NotifyCenter::Post("Odd");
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"command=-1", "A:Odd"}));
}

// A notice gives its bytes back only for the type it was made from; another record, null and a
// boxed value all read as empty.
TEST_F(NotifyCenterTest, RecordNoticesReadBackOnlyAsTheirRecord)
{
    const LandlordRecord76 lead{3};
    const sr::Ref<RecordNotice> notice = RecordNotice::Of(lead);
    ASSERT_TRUE(RecordNotice::Read<LandlordRecord76>(notice.Get()));
    EXPECT_EQ(RecordNotice::Read<LandlordRecord76>(notice.Get())->Chair, 3);
    // The stored type is compared before the size, so a different record is refused even if it had
    // the same number of bytes.
    EXPECT_FALSE(RecordNotice::Read<LandlordRecord79>(notice.Get()));
    EXPECT_FALSE(RecordNotice::Read<LandlordRecord76>(nullptr));
    // A boxed value is an `sr::Object` but no `RecordNotice`, so the cast inside `Read` gives null
    // and the bytes are never looked at.
    EXPECT_FALSE(RecordNotice::Read<LandlordRecord76>(BoxArgument<int32_t>(3).Get()));
}
} // namespace
} // namespace Landlord
