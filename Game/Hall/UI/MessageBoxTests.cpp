// The message box and the local message box on a real canvas, their buttons clicked: which
// actions run, what the box shows, its spring, and the core's questions reaching it.
#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Hall/UI/HallUiTestFixture.h"
#include "Game/Hall/UI/MessageBox.h"
#include "Game/Platform/Threads/PlatformLog.h"

namespace GameHall::UI
{
namespace
{
// Start attaches the button listeners, so the tests let a frame pass before they click.
class MessageBoxTest : public HallUiTest
{
protected:
    struct Parts
    {
        KolviEngine::GameObject* object = nullptr;
        sr::Ref<KolviEngine::UI::Text> message;
        sr::Ref<KolviEngine::UI::Button> ok, cancel;
    };
    template<class Box>
    Parts Build(const char* name)
    {
        Parts parts;
        parts.object = NewRectObject(name, canvas);
        Place(parts.object, 0, 0, 600, 400);
        KolviEngine::GameObject* frame = NewRectObject("Frame", parts.object);
        parts.message = TextPart("Message", frame);
        parts.ok = Part<KolviEngine::UI::Button>("OkButton", frame);
        parts.cancel = Part<KolviEngine::UI::Button>("CancelButton", frame);
        // Zero is the scale of a closed box, so the first Show springs from 0 to 1.
        TransformOf(parts.object)->set_localScale(KolviEngine::Vector3::get_zero());
        // Added last, because the box wakes inside AddComponent and looks for Frame/Message,
        // Frame/CancelButton and Frame/OkButton right then.
        parts.object->AddComponent<Box>();
        return parts;
    }
    float Scale() { return TransformOf(shared.object)->get_localScale().x; }

    // Members are initialized in the order they are declared: `shared` has to come before `box`,
    // which reads its object.
    Parts shared = Build<MessageBox>("MessageLayer");
    sr::Ref<MessageBox> box = shared.object->GetComponent<MessageBox>();
    std::vector<std::string> ran;
    MessageBox::Action Record(const char* name)
    {
        // The lambda keeps the pointer, not a copy of the name; the string literals passed here
        // outlive every action.
        return [this, name] { ran.emplace_back(name); };
    }
};

TEST_F(MessageBoxTest, OkRunsOnlyTheSecondShowsAction)
{
    RunFrames(1);
    box->Show(Text("first"), Record("ok1"), Record("cancel1"), false);
    // Replaces both stored actions before any click, so ok1 and cancel1 can no longer run.
    box->Show(Text("second"), Record("ok2"), nullptr, false);
    Click(shared.ok.Get());
    EXPECT_EQ(ran, std::vector<std::string>{"ok2"});
    EXPECT_FALSE(box->IsShown());
    EXPECT_EQ(Scale(), 0.0f);
    // The cancel of the second question has no action: it only closes.
    box->Show(Text("third"), nullptr, nullptr, false);
    // The count stays at 1, the entry left by ok2: neither cancel1 nor ok2 may run from this
    // click.
    Click(shared.cancel.Get());
    EXPECT_EQ(ran.size(), 1u);
}

TEST_F(MessageBoxTest, ABoxShownByAnOkActionIsHiddenByTheCloseAfterIt)
{
    RunFrames(1);
    // The click runs the outer action, whose inner Show writes "follow-up" and starts a new
    // spring. Control then returns to OnOk, and its Close stops that spring and sets the scale to
    // zero.
    box->Show(Text("question"), [this] { box->Show(Text("follow-up"), Record("ok2"), nullptr, true); }, nullptr, false);
    Click(shared.ok.Get());
    EXPECT_EQ(shared.message->get_text()->ToUtf8(), "follow-up\n");
    EXPECT_FALSE(box->IsShown());
    // Longer than the one-second pop: a tween that survived the close would have grown the box by
    // now.
    RunSeconds(1.5f);
    EXPECT_EQ(Scale(), 0.0f);
}

TEST_F(MessageBoxTest, TextPartsAndASingleClosingButton)
{
    RunFrames(1);
    box->Show(Text("a@b@c"), nullptr, nullptr, true);
    EXPECT_EQ(shared.message->get_text()->ToUtf8(), "a\nb\nc\n");
    EXPECT_FALSE(shared.cancel->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(shared.ok->get_gameObject()->get_activeSelf());
    Click(shared.ok.Get());
    EXPECT_FALSE(box->IsShown());
    // The question before hid the cancel button; hideCancel = false has to switch it on again.
    box->Show(Text("again"), nullptr, nullptr, false);
    EXPECT_TRUE(shared.cancel->get_gameObject()->get_activeSelf());
}

TEST_F(MessageBoxTest, SpringsOpenWithOutElasticOverOneSecond)
{
    RunFrames(1);
    box->Show(Text("spring"), nullptr, nullptr, false);
    RunSeconds(0.1f);
    // The spring goes from 0 to 1, so the scale equals the eased value itself. At 0.1 s the
    // elastic curve has already overshot, hence the check for more than 1.
    EXPECT_NEAR(Scale(), Tweening::Evaluate(Tweening::Ease::OutElastic, 0.1f), 1e-3f);
    EXPECT_GT(Scale(), 1.0f);
    // 0.1 s and 0.9 s add up to kPopSeconds, where the spring has settled at full scale.
    RunSeconds(0.9f);
    EXPECT_NEAR(Scale(), 1.0f, 1e-5f);
}

TEST_F(MessageBoxTest, ALocalBoxLeavesTheSharedInstanceAndItsOkDeactivatesIt)
{
    Parts local = Build<LocalMessageBox>("LocalBox");
    RunFrames(1);
    // The local box woke after the shared one, so it would have taken the shared place if its
    // Awake registered it.
    EXPECT_EQ(MessageBox::get_instance().Get(), box.Get());
    const sr::Ref<LocalMessageBox> localBox = local.object->GetComponent<LocalMessageBox>();
    localBox->Show(Text("local"), Record("local ok"), nullptr, true);
    EXPECT_EQ(local.message->get_text()->ToUtf8(), "local\n");
    Click(local.ok.Get());
    EXPECT_EQ(ran, std::vector<std::string>{"local ok"});
    EXPECT_FALSE(local.object->get_activeSelf());
    EXPECT_EQ(shared.message->get_text()->ToUtf8(), "");
}

TEST_F(MessageBoxTest, TheCoresQuestionsReachTheSharedBox)
{
    RunFrames(1);
    // Passes through the route installed by Awake. Both actions are given, so the cancel button
    // stays visible, and each @ becomes a line break.
    GameCore::ContentEnvironment::Current().showMessage("下载失败@请重试", [this] { ran.emplace_back("retry"); },
                                                        [this] { ran.emplace_back("quit"); });
    EXPECT_EQ(shared.message->get_text()->ToUtf8(), "下载失败\n请重试\n");
    EXPECT_TRUE(shared.cancel->get_gameObject()->get_activeSelf());
    Click(shared.cancel.Get());
    EXPECT_EQ(ran, std::vector<std::string>{"quit"});
    // One button when the core gives no second action.
    GameCore::ContentEnvironment::Current().showMessage("only", [this] { ran.emplace_back("ok"); }, nullptr);
    EXPECT_FALSE(shared.cancel->get_gameObject()->get_activeSelf());
}

TEST_F(MessageBoxTest, AMissingChildIsNamedInOneError)
{
    KolviEngine::GameObject* bare = NewRectObject("Bare", canvas);
    std::vector<std::string> errors;
    // The sink writes into the local `errors`, so the previous sink is put back as soon as the
    // component has woken. Just the lookups made by Awake are recorded.
    const GamePlatform::LogSink previous = GamePlatform::SetLogSink(
        [&errors](GamePlatform::LogLevel level, std::string_view, std::string_view text) {
            if (level == GamePlatform::LogLevel::Error)
                errors.emplace_back(text);
        });
    bare->AddComponent<LocalMessageBox>();
    GamePlatform::SetLogSink(previous);
    // The order is that of the lookups in BindChildren: message, cancel, OK.
    EXPECT_EQ(errors, (std::vector<std::string>{"MessageBox: no child \"Frame/Message\"",
                                                "MessageBox: no child \"Frame/CancelButton\"",
                                                "MessageBox: no child \"Frame/OkButton\""}));
    // The box without parts still opens and closes.
    const sr::Ref<LocalMessageBox> localBox = bare->GetComponent<LocalMessageBox>();
    localBox->Show(Text("x"), nullptr, nullptr, false);
    // Called directly, as this box has no button to click. Show skips the absent parts, and the
    // close still deactivates the object.
    localBox->OnOk();
    EXPECT_FALSE(bare->get_activeSelf());
}
} // namespace
} // namespace GameHall::UI
