// The text pair view in the engine: both meshes and their starting lengths, a missing child as
// one line, and texts written without carriage returns; the two holders keep their pairs.
#include <gtest/gtest.h>

#include "Game/Games/Roulette/TextPairView.h"
#include "Game/Games/Roulette/Testing/ChipPoolFixture.h"

namespace Roulette
{
namespace
{
// Builds on the chip pool's fixture because that one registers the text rendering classes these
// meshes need.
class TextPairViewTest : public Testing::ChipPoolTest
{
protected:
    KolviEngine::TextMesh* MeshUnder(KolviEngine::GameObject* parent, const char* name, const char* text)
    {
        KolviEngine::GameObject* child = Child(parent, name);
        child->AddComponent<KolviEngine::MeshRenderer>();
        const sr::Ref<KolviEngine::TextMesh> mesh = child->AddComponent<KolviEngine::TextMesh>();
        mesh->set_text(sr::String::FromUtf8(text).Get());
        // The local reference ends here; the returned pointer stays good as long as the child
        // object keeps its component.
        return mesh.Get();
    }
};

TEST_F(TextPairViewTest, FindsBothMeshesAndTheirStartingLengths)
{
    KolviEngine::GameObject* object = NewObject("Pair");
    KolviEngine::TextMesh* first = MeshUnder(object, TextPairView::kFirstName, "Seat 3");
    KolviEngine::TextMesh* second = MeshUnder(object, TextPairView::kSecondName, "12,500");
    const sr::Ref<TextPairView> view = object->AddComponent<TextPairView>();
    // Nothing here calls Init, so the frame is what lets Start run and fill the fields.
    RunFrames(1);
    EXPECT_EQ(view->firstText.Get(), first);
    EXPECT_EQ(view->secondText.Get(), second);
    // Spaces and commas count too: "Seat 3" and "12,500" are both six units long.
    EXPECT_EQ(view->firstLength, 6);
    EXPECT_EQ(view->secondLength, 6);
}

TEST_F(TextPairViewTest, AMissingSecondChildIsOneLineAndKeepsTheFirst)
{
    KolviEngine::GameObject* object = NewObject("Pair");
    MeshUnder(object, TextPairView::kFirstName, "abc");
    const sr::Ref<TextPairView> view = object->AddComponent<TextPairView>();
    // The recorder starts just before a direct Init and no frame is run, so a second search from
    // Start cannot add another line.
    GamePlatform::LogRecorder log;
    view->Init();
    EXPECT_EQ(log.Lines().size(), 1u);
    // The first mesh is handled completely before the second is looked for, so its length is kept.
    EXPECT_EQ(view->firstLength, 3);
    EXPECT_FALSE(view->secondText);
}

TEST_F(TextPairViewTest, TextsAreWrittenWithoutCarriageReturns)
{
    KolviEngine::TextMesh* mesh = MeshUnder(NewObject("One"), "Text", "");
    const struct
    {
        const char* text;
        // The line feed in "a\r\nb" must stay. Two returns in a row check that the one moving into
        // the erased place is removed as well.
        std::u16string shown;
    } cases[] = {{"a\r\nb", u"a\nb"}, {"\r\r", u""}, {"plain", u"plain"}, {"", u""}};
    for (const auto& c : cases)
    {
        TextPairView::SetText(mesh, c.text);
        EXPECT_EQ(std::u16string(mesh->get_text()->View()), c.shown) << c.text;
    }
    // There is nothing to compare with a null mesh; the check is that the call returns.
    TextPairView::SetText(nullptr, "nothing to write to");
}

TEST(TextPairHoldersTest, HoldTheirPairs)
{
    // The item is a holder itself, simply because any sr::Object will do.
    const sr::Ref<sr::Object> item = sr::New<IndexedRef>();
    const sr::Ref<IndexedRef> indexed = sr::New<IndexedRef>(3, item.Get());
    EXPECT_EQ(indexed->index, 3);
    EXPECT_EQ(indexed->item.Get(), item.Get());
    // The arguments come in the opposite order from IndexedRef: object first, then index.
    const sr::Ref<RefWithIndex> reversed = sr::New<RefWithIndex>(item.Get(), 4);
    EXPECT_EQ(reversed->index, 4);
    EXPECT_EQ(reversed->item.Get(), item.Get());
    const sr::Ref<RefWithIndex> empty = sr::New<RefWithIndex>();
    EXPECT_EQ(empty->index, 0);
    EXPECT_FALSE(empty->item);
}
} // namespace
} // namespace Roulette
