#pragma once
// One table of the lobby's table list (`TableItem`) and one chair of it (`TableSeat`): the
// number, the pictures from the game's second bundle, the seated players' avatars with a marker
// for the signed-in player, a press highlight, and the tap that asks the room server for the
// chair. Both sit on the game's table item prefab, which fills every reference; the list spawns
// the items from the shared pool and resets them through `InitSeats` and `ShowTableInfo`. In a
// one-table room of 180 chairs each item stands for one chair and its first seat shows the
// player on it. Main thread.
#include <cstdint>
#include <string>

#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace GameHall::UI
{
class TableItem;

class TableSeat final : public KolviEngine::UserBehaviour
{
    KV_CLASS(TableSeat, KolviEngine::UserBehaviour)
public:
    static constexpr float kUnhighlightSeconds = 0.2f;
    static constexpr const char* kUnhighlightMethod = "Unhighlight";

    void Start();
    void Init();
    void ShowPlayer(int32_t userId, bool gender);
    void Clear();
    void SetHighlight(bool show);
    void OnPress();
    void OnRelease();
    // The sit-down request, or the seat-taken tip.
    void OnTap();
    void Unhighlight();

    sr::Ref<KolviEngine::UI::Image> avatar;
    sr::Ref<KolviEngine::UI::Image> seatPicture;
    sr::Ref<KolviEngine::UI::Image> ownSeatMarker;
    sr::Ref<KolviEngine::UI::Image> highlight;
    sr::Ref<KolviEngine::GameObject> sitHint;
    sr::Ref<KolviEngine::UI::Text> seatNumberText;
    sr::Ref<TableItem> owner;
    int32_t seatIndex = 0;
    sr::Ref<KolviEngine::GameObject> hitArea;
    bool highlighted = false;
};

class TableItem final : public KolviEngine::UserBehaviour
{
    KV_CLASS(TableItem, KolviEngine::UserBehaviour)
public:
    using Seats = sr::Array<sr::Ref<TableSeat>>;

    void InitSeats();
    void ShowTableInfo();
    void SeatPlayer(int32_t userId, int32_t chairIndex, bool gender);
    void ClearSeat(int32_t userId, int32_t chairIndex);

    // The selected room's game and chairs per table (0 without a selected room), read each time.
    static int32_t RoomGameId();
    static int32_t RoomChairCount();
    static bool IsCurrentUser(int32_t userId);
    // The sprite of that name from the game's second bundle, or null.
    static sr::Ref<KolviEngine::Sprite> LoadTableSprite(const std::string& name);
    // Sets the sprite (none clears it) and sizes the image to it.
    static void SetSprite(KolviEngine::UI::Image* image, KolviEngine::Sprite* sprite);
    // The texts of the pictures, markers, avatars and numbers.
    static std::string NumberText(int32_t number);
    static std::string TablePictureName(int32_t gameId);
    static std::string OwnMarkerName(int32_t gameId);
    static std::string AvatarName(bool gender, int32_t seatIndex, int32_t gameId);
    static std::string HighlightName(int32_t gameId);

    sr::Ref<KolviEngine::UI::Text> tableNumberText;
    sr::Ref<KolviEngine::UI::Image> tablePicture;
    sr::Ref<KolviEngine::UI::Image> ownTableMarker;
    int32_t tableIndex = 0;
    // Chair order; the prefab's.
    sr::Ref<Seats> seats;

    int32_t SeatCount() const { return seats ? static_cast<int32_t>(seats->Length()) : 0; }
    // The seat of that chair, null outside the array.
    sr::Ref<TableSeat> SeatAt(int32_t chairIndex) const;
};
} // namespace GameHall::UI
