/*
 * Turns a finished room's records into visible rows. GetNotificationNames subscribes the panel to
 * one relay notice, and OnNotification acts on it: it shows the content, copies the row template
 * once per record, fills the copy and at the end writes the room number. The objects it writes to
 * are those that BindControls looked up in Awake, so Awake has to run before the first notice. A
 * record's index is its chair, which links it to the player's name and picture. The buttons only
 * log or post the leave event.
 */
#include "Game/Games/Landlord/RoomSummaryPanel.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Games/Landlord/CardLogic.h"
#include "Game/Games/Landlord/GameController.h"
#include "Game/Games/Landlord/LandlordEvents.h"
#include "Game/Games/Landlord/TableNotices.h"
#include "UI/Graphics/Image.h"

namespace Landlord
{
namespace
{
constexpr const char* kSummaryOwner = "Room summary";
constexpr int32_t kAvatarBundle = 0;
} // namespace

KV_REFLECT(RoomSummaryPanel, "Kolvi.Game.Landlord", "RoomSummaryPanel", GameCore::kGameAssembly)
{
    KV_F(Content);
    KV_F(ShareButton);
    KV_F(LeaveButton);
    KV_F(RowTemplate);
    KV_F(RoomNumberLabel);
    KV_M(Awake);
    KV_M(Share);
    KV_M(Leave);
}

void RoomSummaryPanel::GetNotificationNames() { NameList.emplace_back(Notice::RecordListRelay); }

// The paths are relative to this panel's transform. The click handlers are attached to the objects
// found just before, so the lookups come first.
void RoomSummaryPanel::BindControls()
{
    KolviEngine::Transform* root = get_transform().Get();
    using GameCore::FindChildObjectLogged;
    Content = FindChildObjectLogged(root, kContent, kSummaryOwner);
    ShareButton = FindChildObjectLogged(root, kShareButton, kSummaryOwner);
    LeaveButton = FindChildObjectLogged(root, kLeaveButton, kSummaryOwner);
    GameCore::BindClick<&RoomSummaryPanel::Share>(ShareButton.Get(), this, kSummaryOwner);
    GameCore::BindClick<&RoomSummaryPanel::Leave>(LeaveButton.Get(), this, kSummaryOwner);
    RoomNumberLabel = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(root, kRoomNumberLabel, kSummaryOwner);
    if (!RoomNumberLabel)
        GameCore::Log("The room summary has no room number label: the number is not shown", kSummaryOwner);
    RowTemplate = FindChildObjectLogged(root, kRowTemplate, kSummaryOwner);
}

void RoomSummaryPanel::OnNotification(std::string_view name, sr::Object* argument)
{
    // The cast gives null for an argument of another type, so a notice with a wrong or empty
    // payload leaves the panel as it was, still hidden if it was hidden.
    auto* summary = argument ? sr::As<RoomSummaryEvent>(argument) : nullptr;
    if (name != Notice::RecordListRelay || !summary)
        return;
    if (Content)
        Content->SetActive(true);
    const sr::Ref<GameController> controller = GameController::Instance();
    size_t rows = summary->Records.size();
    // The limit is the smaller of the table's chair count and kChairs, and a negative count
    // becomes 0. It keeps the loop's index within the chairs.
    const size_t chairs = size_t(std::max(0, std::min(controller->get_ChairCount(), int32_t(kChairs))));
    if (rows > chairs)
    {
        GameCore::Log("A room summary of " + std::to_string(rows) + " players at a table of " + std::to_string(chairs) +
                          " chairs: only the chairs are shown",
                      kSummaryOwner);
        rows = chairs;
    }
    // Copies go under the template's own parent, beside the template.
    KolviEngine::Transform* parent = RowTemplate ? RowTemplate->get_transform()->get_parent().Get() : nullptr;
    for (size_t chair = 0; chair < rows; ++chair)
    {
        const LandlordRecord98& record = summary->Records[chair];
        const sr::Ref<sr::String> name = controller->GetNameByUserId(controller->GetChairUserId(int32_t(chair)));
        // The values by their place in the record: offsets 1, 9, 5 and 13.
        const std::string texts[] = {name ? name->ToUtf8() : std::string(), std::to_string(record.Values[0]),
                                     std::to_string(record.Values[2]), std::to_string(record.Values[1]),
                                     std::to_string(record.Values[3]), std::to_string(record.Total)};
        // Pairs with texts by index, so both arrays must keep the same length and order. Values
        // 10, 20, 30, 40 in the record read 10, 30, 20, 40 across the row.
        const char* const names[] = {kName, kValues[0], kValues[1], kValues[2], kValues[3], kTotal};
        const sr::Ref<KolviEngine::Transform> row = GameCore::AddTextRow(RowTemplate.Get(), parent, names, texts, kSummaryOwner);
        // Without a row the handling ends here: the remaining players are not added and the room
        // number is not written.
        if (!row)
            return;
        if (const sr::Ref<KolviEngine::GameObject> flag = GameCore::FindChildObjectLogged(row.Get(), kFlag, kSummaryOwner))
            flag->SetActive(record.Flag != 0);
        // The sprite's name is the chair's voice prefix followed by "_face_left".
        const std::string avatar = std::string(CardLogic::get_Instance().VoicePrefix(int32_t(chair))) + kAvatarSuffix;
        if (const auto image = GameCore::FindChildComponentLogged<KolviEngine::UI::Image>(row.Get(), kAvatar, kSummaryOwner))
            image->set_sprite(GameCore::ResourceLoader::get_Instance().LoadSprite(avatar, kAvatarBundle).Get());
    }
    const sr::Ref<sr::String> number = controller->get_RoomCode();
    GameCore::ShowText(RoomNumberLabel.Get(), number ? number->ToUtf8() : std::string());
}

// The hall has no share service to hand the summary to, so the button shares nothing.
void RoomSummaryPanel::Share() { GameCore::Log("No share service in the hall: the room summary is not shared", kSummaryOwner); }

// Only posts the event; the panel neither hides its content nor removes its rows here.
void RoomSummaryPanel::Leave() { GameCore::GameBase::PostLeaveEvent(); }
} // namespace Landlord
