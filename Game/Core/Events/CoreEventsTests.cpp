// The core events' release step: which classes drop their references, which keep everything, and
// that a second release changes nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Game/Core/Bundles/BundleEvents.h"
#include "Game/Core/Events/CoreEvents.h"

namespace GameCore
{
namespace
{
// Checks what core events keep and drop when released, and how they share their keys. The release
// test runs a table of cases: each builds a filled event, lists its references and gives the log
// text expected afterwards, so one loop covers classes with different fields. Because that text
// shows the value fields, a number lost in the release fails the comparison. The key test compares
// addresses for identity, and Equals and hash codes for value.
sr::Ref<sr::String> Text(const char* utf8)
{
    return sr::String::FromUtf8(utf8);
}

struct DisposeCase
{
    const char* name;
    EventId key;
    // Must set every reference that the case lists, since the loop first checks that none of them
    // is null; otherwise a release that does nothing could pass.
    std::function<sr::Ref<GameEvent>()> make;
    // The event's reference fields, each none once released.
    std::function<std::vector<const sr::Object*>(GameEvent*)> references;
    // The log text after the release: the value fields are kept.
    std::string describedAfter;
};

// The cast is unchecked, so E must be the very class that the case's make function creates.
template<class E>
E* As(GameEvent* event)
{
    return static_cast<E*>(event);
}

TEST(CoreEventDispose, EachClassReleasesExactlyItsReferencesAndASecondReleaseChangesNothing)
{
    const std::vector<DisposeCase> cases = {
        {"status message clears its message", EventId::HallStatusMessage,
         [] { return sr::New<HallStatusMessageEvent>(true, Text("bought")); },
         [](GameEvent* e) { return std::vector<const sr::Object*>{As<HallStatusMessageEvent>(e)->Message.Get()}; },
         "HallStatusMessage True \"\""},
        {"user data change clears message, name and text, keeps its numbers", EventId::UserDataChanged,
         [] {
             const sr::Ref<UserDataChangedEvent> e = sr::New<UserDataChangedEvent>(true, Text("ok"));
             e->SenderId = 42;
             e->Colour = 3;
             e->SenderName = Text("sender");
             e->Text = Text("hello");
             return e;
         },
         [](GameEvent* e) {
             const auto* changed = As<UserDataChangedEvent>(e);
             return std::vector<const sr::Object*>{changed->Message.Get(), changed->SenderName.Get(),
                                                   changed->Text.Get()};
         },
         "UserDataChanged True \"\" 42 3 \"\" \"\""},
        {"scene request clears its target and scene name", EventId::SceneRequest,
         [] {
             const sr::Ref<SceneRequestEvent> e = sr::New<SceneRequestEvent>();
             // Target takes any script object; a string is enough to see the reference dropped.
             e->Target = Text("target");
             e->SceneName = Text("Hall");
             return e;
         },
         [](GameEvent* e) {
             const auto* request = As<SceneRequestEvent>(e);
             return std::vector<const sr::Object*>{request->Target.Get(), request->SceneName.Get()};
         },
         "SceneRequest \"\""},
        {"look-up result clears its message, keeps its number", EventId::HallResultValue,
         [] {
             const sr::Ref<HallResultValueEvent> e = sr::New<HallResultValueEvent>(true, Text("name"));
             e->Number = -7;
             return e;
         },
         [](GameEvent* e) { return std::vector<const sr::Object*>{As<HallResultValueEvent>(e)->Message.Get()}; },
         "HallResultValue True \"\" -7"},
        {"result byte and user id are kept", EventId::HallByteNumber,
         [] {
             const sr::Ref<HallByteNumberEvent> e = sr::New<HallByteNumberEvent>();
             e->Result = 1;
             // Above the signed 32-bit range on purpose: read as signed, it would print as
             // -294967296.
             e->UserId = 4000000000u;
             return e;
         },
         nullptr, "HallByteNumber 1 4000000000"},
        {"result byte is kept", EventId::HallByte,
         [] {
             const sr::Ref<HallByteEvent> e = sr::New<HallByteEvent>();
             // The highest byte value; a signed byte would print it as -1.
             e->Result = 255;
             return e;
         },
         nullptr, "HallByte 255"},
        {"bundle download clears its name, status and path, keeps its flags and code", EventId::BundleDownloaded,
         [] {
             // This text has no quotes, so each cleared string leaves just its separators: hence
             // the two spaces before True and the one at the end of the expected text.
             const sr::Ref<BundleDownloadedEvent> e = sr::New<BundleDownloadedEvent>();
             e->Name = Text("games/7/main");
             e->Success = true;
             e->StatusText = Text("done");
             e->Path = Text("/data/games/7/main");
             e->Code = 5;
             return e;
         },
         [](GameEvent* e) {
             const auto* downloaded = As<BundleDownloadedEvent>(e);
             return std::vector<const sr::Object*>{downloaded->Name.Get(), downloaded->StatusText.Get(),
                                                   downloaded->Path.Get()};
         },
         "BundleDownloaded  True 5 "},
        {"seat event keeps its four numbers, signs and extremes included", EventId::UserSat,
         [] {
             const sr::Ref<UserSatEvent> e = sr::New<UserSatEvent>();
             // The lowest 32-bit value is written as a subtraction because 2147483648 alone does
             // not fit a 32-bit int.
             e->Set(-2147483647 - 1, 2147483647, 0, -5);
             return e;
         },
         nullptr, "UserSat -2147483648 2147483647 0 -5"},
        {"flag notice keeps its number, flag byte and 64-bit value", EventId::ThirdNotice,
         [] {
             const sr::Ref<ThirdNoticeEvent> e = sr::New<ThirdNoticeEvent>();
             e->Number = 12;
             // Neither 0 nor 1, so the text shows that the raw byte is kept and not turned into a
             // bool.
             e->Flag = 255;
             e->Value = INT64_MIN;
             return e;
         },
         nullptr, "ThirdNotice 12 255 -9223372036854775808"},
        {"connection event keeps its flag and client", EventId::ConnectionResult,
         [] {
             const sr::Ref<ConnectionResultEvent> e = sr::New<ConnectionResultEvent>();
             e->Success = true;
             // Room differs from the field's default, Entry, so a kind reset by the release would
             // show.
             e->Kind = GameHall::ClientKind::Room;
             return e;
         },
         nullptr, "ConnectionResult True Room"},
    };
    for (const DisposeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const sr::Ref<GameEvent> event = c.make();
        EXPECT_TRUE(event->GetKey()->Equals(EventKey(c.key).Get()));
        // A case given nullptr has an empty function here, and calling that would throw.
        if (c.references)
        {
            for (const sr::Object* reference : c.references(event.Get()))
                EXPECT_NE(reference, nullptr) << "the case sets every reference";
        }
        // Taken before the release, so that an event without references can be shown to read the
        // same before and after it.
        const std::string before = event->Describe();
        event->Dispose();
        if (!c.references)
        {
            EXPECT_EQ(before, c.describedAfter) << "a release of nothing leaves the event as it was";
        }
        EXPECT_EQ(event->Describe(), c.describedAfter);
        event->Dispose();
        EXPECT_EQ(event->Describe(), c.describedAfter);
        if (c.references)
        {
            // The fields are read anew from the event, as the pointers listed before the release
            // may belong to objects that are gone.
            for (const sr::Object* reference : c.references(event.Get()))
                EXPECT_EQ(reference, nullptr);
        }
    }
}

TEST(CoreEventKeys, EveryEventOfAClassAnswersOneKeyObjectThatMatchesAFreshKeyAndOutlivesItsEvents)
{
    // A plain pointer that holds no reference, so it does not itself keep the key alive once the
    // inner block has ended its event.
    sr::Object* first = nullptr;
    {
        const sr::Ref<UserSatEvent> event = sr::New<UserSatEvent>();
        first = event->GetKey().Get();
    }
    const sr::Ref<UserSatEvent> second = sr::New<UserSatEvent>();
    const sr::Ref<HallStatusMessageEvent> result = sr::New<HallStatusMessageEvent>(true, Text("x"));
    EXPECT_EQ(second->GetKey().Get(), first) << "the key was kept after its first event went";
    // Two calls on one event must give the same object, not two equal ones.
    EXPECT_EQ(result->GetKey().Get(), result->GetKey().Get());
    EXPECT_NE(result->GetKey().Get(), first);
    EXPECT_TRUE(first->Equals(EventKey(EventId::UserSat).Get()));
    // Equal keys need equal hash codes, or a hashed look-up with a fresh key would miss an entry
    // stored under the shared one.
    EXPECT_EQ(first->GetHashCode(), EventKey(EventId::UserSat)->GetHashCode());
    // Both classes come from the SeatEvent template with the same fields; only the key in the
    // template argument tells them apart.
    EXPECT_FALSE(sr::New<UserStoodEvent>()->GetKey()->Equals(first));
}
} // namespace
} // namespace GameCore
