/*
 * Drives the roulette table's panels: past numbers, the result dial, the win amount, messages, the
 * designated number, the chip row and the bet figures. Awake or Init looks up child parts by name
 * and logs a missing one, and later code checks for the null it leaves. Player input runs from the
 * buttons through the panels to the table's seat 0 or to GameController, while BetInfoPanel reads
 * that seat and the countdown back in Update. Panels move by tweening their local position, some
 * to a computed place and others by a distance from where they stand.
 */
#include "Game/Games/Roulette/TablePanels.h"

#include <algorithm>
#include <cctype>

#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Common/ComponentUtil.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Games/Roulette/ChipManager.h"
#include "Game/Games/Roulette/GameController.h"
#include "Game/Games/Roulette/OwnSeat.h"
#include "Game/Games/Roulette/RouletteTable.h"
#include "Game/Games/Roulette/RouletteWheelOrder.h"
#include "Game/Games/Roulette/TableSeat.h"
#include "Game/Games/Roulette/TableUi.h"
#include "Game/Games/Roulette/TableVoice.h"
#include "Game/Hall/Services/AppRoot.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Platform/Bridge/PlatformUtil.h"
#include "Host/Tween/Tween.h"
#include "ScriptAPI/Core/Services.h"

namespace Roulette
{
KV_REFLECT(NumberBoard, "Kolvi.Game.Roulette", "NumberBoard", GameCore::kGameAssembly)
{
    // A vector of references is registered through Trace, unlike the single fields, which go
    // through KV_F. The numbers are plain integers and are not registered.
    b.Trace(&NumberBoard::texts);
    KV_F(capacity);
    KV_M(Awake);
}

KV_REFLECT(ResultPanel, "Kolvi.Game.Roulette", "ResultPanel", GameCore::kGameAssembly)
{
    KV_F(dial);
    KV_F(background);
    KV_F(numberText);
    KV_F(slot);
    KV_F(stepTime);
    KV_F(number);
    KV_M(Awake);
}

KV_REFLECT(TopPanel, "Kolvi.Game.Roulette", "TopPanel", GameCore::kGameAssembly)
{
    KV_F(amountText);
    KV_F(rect);
    KV_M(Awake);
}

KV_REFLECT(MessagePanel, "Kolvi.Game.Roulette", "MessagePanel", GameCore::kGameAssembly)
{
    KV_F(image);
    KV_F(text);
    KV_F(autoHideSeconds);
    KV_F(autoHide);
    KV_F(shown);
    KV_F(parentRect);
    KV_M(Awake);
}

KV_REFLECT(DesignatePanel, "Kolvi.Game.Roulette", "DesignatePanel", GameCore::kGameAssembly)
{
    KV_F(inputText);
    KV_F(confirmButton);
    KV_F(cancelButton);
    KV_M(Awake);
    KV_M(OnConfirm);
}

KV_REFLECT(ChipButton, "Kolvi.Game.Roulette", "ChipButton", GameCore::kGameAssembly)
{
    KV_F(kind);
    KV_F(image);
    KV_F(amountText);
    KV_F(panel);
    KV_F(selected);
    KV_F(scale);
    KV_M(Awake);
}

KV_REFLECT(ChipPanelBase, "Kolvi.Game.Roulette", "ChipPanelBase", GameCore::kGameAssembly)
{
    KV_F(selectedKind);
    KV_F(rect);
    KV_F(shownY);
    KV_F(hiddenY);
    KV_F(ownSeat);
    KV_F(viewFlag);
    KV_M(Awake);
}

KV_REFLECT(ChipPanel, "Kolvi.Game.Roulette", "ChipPanel", GameCore::kGameAssembly)
{
    b.Trace(&ChipPanel::buttons);
    KV_F(marker);
    b.Trace(&ChipPanel::toolButtons);
    KV_F(confirmButton);
    KV_F(tipBox);
    KV_F(tipText);
    KV_M(Start);
    // ShowTip schedules and cancels this method by the string "HideTip", so the name registered
    // here and the strings there must stay the same.
    KV_M(HideTip);
}

KV_REFLECT(BetInfoPanelBase, "Kolvi.Game.Roulette", "BetInfoPanelBase", GameCore::kGameAssembly)
{
    KV_F(shownGold);
    KV_F(shownSecond);
    KV_F(seat);
    KV_F(frameToggle);
    KV_F(rect);
    KV_F(shownY);
    KV_F(hiddenY);
    KV_M(Awake);
    KV_M(Update);
}

KV_REFLECT(BetInfoPanel, "Kolvi.Game.Roulette", "BetInfoPanel", GameCore::kGameAssembly)
{
    KV_F(winMessagePending);
    KV_F(fillImage);
    KV_F(countdownText);
    KV_F(goldText);
    KV_F(nameText);
    KV_F(countdown);
    KV_M(Awake);
    KV_M(Start);
    KV_M(Update);
}

namespace
{
constexpr const char* kPanelTag = "Roulette";

sr::Ref<sr::String> Text(const std::string& text) { return sr::String::FromUtf8(text); }

// The shown width of a rectangle (0 without one).
float WidthOf(KolviEngine::RectTransform* rect) { return rect ? rect->get_rect().width : 0.0f; }

// The x is an absolute local position, not a distance. Callers that want to move by a distance add
// it to the current position first.
void SlideX(KolviEngine::Transform* transform, float x, float seconds)
{
    Tweening::DOLocalMoveX(transform, x, seconds);
}
} // namespace

// Fills texts with the children named "0", "1" and so on. A missing child stays in the list as
// null, so that index i still belongs to numbers[i]. Without the holder texts stays empty; numbers
// are still collected but nothing is drawn.
void NumberBoard::Awake()
{
    capacity = kCapacity;
    numbers.clear();
    texts.clear();
    const sr::Ref<KolviEngine::Transform> holder = GameCore::FindChildLogged(get_transform().Get(), kTextsName, "NumberBoard");
    if (!holder)
        return;
    for (int32_t i = 0; i < kCapacity; ++i)
        texts.push_back(GameCore::FindChildComponentLogged<KolviEngine::TextMesh>(holder.Get(), std::to_string(i), "NumberBoard"));
}

// Appends the newest number and drops the oldest from the front. With a capacity of 3, adding 20
// to 5, 8, 1 leaves 8, 1, 20. The check for an empty list ends the loop even if capacity is 0.
void NumberBoard::Add(int32_t number)
{
    while (int32_t(numbers.size()) >= capacity && !numbers.empty())
        numbers.erase(numbers.begin());
    numbers.push_back(number);
    Refresh();
}

// Appends a list, oldest first, and keeps as many of the board's earlier numbers as still fit.
// With a capacity of 5, a board of 1, 2, 3, 4 and a list of 7, 8, 9, kept is 3 and room is 2,
// which gives 3, 4, 7, 8, 9. A list longer than the capacity replaces everything with its last
// entries; an empty one changes nothing.
void NumberBoard::SetAll(const std::vector<int32_t>& list)
{
    if (list.empty())
        return;
    const size_t kept = std::min(list.size(), size_t(capacity));
    const auto newest = list.end() - ptrdiff_t(kept);
    const size_t room = size_t(capacity) - kept;
    if (numbers.size() > room)
        numbers.erase(numbers.begin(), numbers.end() - ptrdiff_t(room));
    numbers.insert(numbers.end(), newest, list.end());
    Refresh();
}

// Index 0 is the oldest number. Texts beyond the end of the list are switched off, so a short list
// leaves no old text showing.
void NumberBoard::Refresh()
{
    for (size_t i = 0; i < texts.size(); ++i)
    {
        KolviEngine::TextMesh* mesh = texts[i].Get();
        if (!mesh)
            continue;
        const bool used = i < numbers.size();
        mesh->get_gameObject()->SetActive(used);
        if (used)
            mesh->set_text(Text(NumberText(numbers[i])).Get());
    }
}

// The double zero is returned as bare text, without the bold tags, colour and parity that the
// other numbers get.
std::string NumberBoard::NumberText(int32_t number)
{
    if (number == kDoubleZero)
        return RouletteWheelOrder::kDoubleZeroText;
    return "<b>" + RouletteWheelOrder::NumberText(number) + "</b> " + RouletteWheelOrder::ColorTextOf(number) + " " +
           RouletteWheelOrder::ParityText(number);
}

void ResultPanel::Awake()
{
    KolviEngine::Transform* own = get_transform().Get();
    dial = GameCore::FindChildLogged(own, kDialName, "ResultPanel");
    background = GameCore::FindChildComponentLogged<KolviEngine::UI::Image>(own, kBackgroundName, "ResultPanel");
    numberText = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(own, kNumberName, "ResultPanel");
}

// Takes the table's winning number, turns the dial to its pocket and slides the panel in. Without
// a table the number is -1. If the layout has no pocket for the number, a line is logged and the
// panel keeps its old number, slot and place.
void ResultPanel::Show()
{
    const RouletteTable* table = RouletteTable::get_Instance();
    const int32_t shown = table ? table->winningNumber : -1;
    const int32_t at = RouletteWheelOrder::SlotOf(shown, kLayout);
    if (at < 0 || at >= kPocketCount)
    {
        GameCore::LogWithStack("[ResultPanel] No pocket shows the number " + std::to_string(shown), kPanelTag);
        return;
    }
    // Both fields are set before Apply, which takes the dial's angle from slot and the text and
    // colour from number.
    number = shown;
    slot = at;
    Apply();
    SlideIn();
}

// Steps to the neighbouring pocket and wraps from the last slot to 0. The number is read from the
// same layout as the slot, so dial and text stay in agreement.
void ResultPanel::Next()
{
    slot = (slot + 1) % kPocketCount;
    number = RouletteWheelOrder::GetLayout(kLayout)[size_t(slot)];
    stepTime = 9.0f;
    Apply();
}

void ResultPanel::Apply()
{
    // One pocket is 360 / 38, about 9.47 degrees, and the dial turns in the negative direction:
    // slot 0 gives about -9.95 degrees and slot 1 about -19.42.
    if (dial)
        dial->set_localEulerAngles(KolviEngine::Vector3(0, 0, (float(slot) + 1.05f) * -360.0f / 38.0f));
    SetColour(RouletteWheelOrder::ColorOf(number));
    if (numberText)
    {
        const std::string s = RouletteWheelOrder::NumberText(number);
        GameCore::Log("[ResultPanel] " + s, kPanelTag);
        numberText->set_text(Text(s).Get());
    }
}

// A colour that is neither green nor red has no sprite here, and the background object is then
// switched off instead of being given another picture. A later green or red result switches it on
// again.
void ResultPanel::SetColour(int32_t colour)
{
    const char* sprite = colour == int32_t(PocketColor::Green) ? kGreenSprite
                         : colour == int32_t(PocketColor::Red) ? kRedSprite
                                                                                    : nullptr;
    if (!background)
        return;
    if (sprite)
        background->set_sprite(GameCore::ResourceLoader::get_Instance().LoadSprite(sprite, 0).Get());
    background->get_gameObject()->SetActive(sprite != nullptr);
}

// The target is counted from where the panel stands now, so SlideIn and SlideOut have to alternate
// for it to return to the same place.
void ResultPanel::SlideIn() { SlideX(get_transform().Get(), get_transform()->get_localPosition().x + kSlide, kSlideSeconds); }

void ResultPanel::SlideOut() { SlideX(get_transform().Get(), get_transform()->get_localPosition().x - kSlide, kSlideSeconds); }

void TopPanel::Awake()
{
    amountText = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(get_transform().Get(), kAmountName, "TopPanel");
    // Stays null if the transform is no rectangle. WidthOf then gives 0 and the slides go nowhere.
    rect = sr::Ref<KolviEngine::RectTransform>(sr::As<KolviEngine::RectTransform>(get_transform().Get()));
}

// Sets the text before the slide begins, so the panel comes in with the new amount: 500 is shown
// as "+500".
void TopPanel::ShowAmount(int64_t amount)
{
    if (amountText)
        amountText->set_text(Text("+" + std::to_string(amount)).Get());
    TableVoice::PlayVoice(kVoiceName);
    SlideIn();
}

void TopPanel::SlideIn() { SlideBy(WidthOf(rect.Get())); }

void TopPanel::Hide() { SlideBy(-WidthOf(rect.Get())); }

// Moves the panel by its own width, to the right for showing and to the left for hiding, counted
// from its present place. One Hide therefore undoes one slide in.
void TopPanel::SlideBy(float x) { SlideX(get_transform().Get(), get_transform()->get_localPosition().x + x, kSlideSeconds); }

void MessagePanel::Awake()
{
    const sr::Ref<KolviEngine::Transform> parent = get_transform()->get_parent();
    // A parent that is no rectangle is a cast error, as the box is laid out in it.
    parentRect = sr::Cast<KolviEngine::RectTransform>(parent);
    text = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(get_transform().Get(), kTextName, "MessagePanel");
    image = GetComponent<KolviEngine::UI::Image>();
}

KolviEngine::RectTransform* MessagePanel::Box() { return sr::As<KolviEngine::RectTransform>(get_transform().Get()); }

// Sets the text, fits the box to it and slides the box in. The order matters: the preferred size
// depends on the new text, and SlideIn works out its target from the new width of the box.
void MessagePanel::Show(const std::string& message, bool hides, float seconds)
{
    autoHideSeconds = seconds;
    autoHide = hides;
    // A pending hide of the message before must not cut this one short.
    if (hides)
        StopAllCoroutines();
    if (text)
    {
        text->set_text(Text(message).Get());
        const float w = text->get_preferredWidth() + 100;
        const float h = text->get_preferredHeight() + 40;
        if (KolviEngine::RectTransform* box = Box())
            box->set_sizeDelta(KolviEngine::Vector2(w <= h ? h * kGoldenRatio : w, h));
    }
    shown = true;
    SlideIn();
}

// With centred pivots the box stops 10 units inside the parent's right edge. For a parent 1000
// wide and a box 200 wide, x is 500 - 110 = 390, and the box ends at 490.
void MessagePanel::SlideIn()
{
    const float x = WidthOf(parentRect.Get()) * 0.5f - (WidthOf(Box()) * 0.5f + 10);
    const sr::Ref<Tweening::Tweener> tween = Tweening::DOLocalMoveX(get_transform().Get(), x, kSlideSeconds);
    // The wait is started by the end of the slide, so the time it takes to come in is not taken
    // from autoHideSeconds.
    if (autoHide)
        tween->OnComplete(Tweening::TweenCallback::Bind<&MessagePanel::StartAutoHide>(this));
}

void MessagePanel::StartAutoHide()
{
    // Checked again because another Show may have cleared autoHide while the slide was running.
    if (autoHide)
        StartCoroutine(AutoHide());
}

sr::Enumerator MessagePanel::AutoHide()
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(autoHideSeconds);
    SlideOut();
}

// Parks the box 50 units beyond the parent's right edge. With widths of 1000 and 200, x is 100 +
// 50 + 500 = 650 and the left side of the box lies at 550.
void MessagePanel::SlideOut()
{
    const float x = WidthOf(Box()) * 0.5f + 50 + WidthOf(parentRect.Get()) * 0.5f;
    Tweening::DOLocalMoveX(get_transform().Get(), x, kSlideSeconds);
}

void MessagePanel::Hide()
{
    // Ends a pending automatic hide, which would otherwise start a second slide out later.
    StopAllCoroutines();
    SlideOut();
}

// Finds the entry text and the two buttons, binds them and leaves the panel hidden until Show is
// called. A missing button is simply not bound.
void DesignatePanel::Awake()
{
    KolviEngine::Transform* own = get_transform().Get();
    inputText = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(own, kEntryName, "DesignatePanel");
    confirmButton = GameCore::FindChildComponentLogged<KolviEngine::UI::Button>(own, kConfirmName, "DesignatePanel");
    cancelButton = GameCore::FindChildComponentLogged<KolviEngine::UI::Button>(own, kCancelName, "DesignatePanel");
    using Action = KolviEngine::EngineAction<>;
    if (confirmButton)
        confirmButton->get_onClick()->AddListener(Action::Bind<&DesignatePanel::OnConfirm>(this));
    if (cancelButton)
        cancelButton->get_onClick()->AddListener(Action::Bind<&DesignatePanel::Hide>(this));
    Hide();
}

// Turns the typed text into a pocket number, or into nothing if it is no number or lies outside 0
// to kDoubleZero. The double zero's text is compared before parsing, as it stands for a number of
// its own.
std::optional<int32_t> DesignatePanel::DesignatedNumber(const std::string& entry)
{
    if (entry == RouletteWheelOrder::kDoubleZeroText)
        return kDoubleZero;
    // Each byte is widened by itself. That is enough here, because ASCII digits keep their values.
    const std::u16string wide(entry.begin(), entry.end());
    const std::optional<int32_t> parsed = GameCore::ParseWhole<int32_t>(wide);
    if (!parsed)
    {
        GameCore::LogWithStack("[DesignatePanel] Not a number: " + entry, kPanelTag);
        return std::nullopt;
    }
    const int32_t n = *parsed;
    if (n < 0 || n > kDoubleZero)
    {
        GameCore::Log("[DesignatePanel] No pocket " + entry + ", nothing sent", kPanelTag);
        return std::nullopt;
    }
    return n;
}

// Sends the number if the entry holds a valid one. The panel closes in either case, so after a
// wrong entry it has to be opened again. A missing text counts as an empty entry.
void DesignatePanel::OnConfirm()
{
    const sr::Ref<sr::String> entry = inputText ? inputText->get_text() : nullptr;
    if (const std::optional<int32_t> n = DesignatedNumber(entry ? entry->ToUtf8() : std::string()))
        GameController::get_Instance()->SendDesignateNumber(*n);
    Hide();
}

void DesignatePanel::Show() { get_gameObject()->SetActive(true); }

void DesignatePanel::Hide() { get_gameObject()->SetActive(false); }

namespace
{
// The rectangle's edges as the docking call numbers them.
constexpr int32_t kTopEdge = 2;
constexpr int32_t kBottomEdge = 3;
constexpr int32_t kHorizontal = 0;

// Reset, as wide as the interface's canvas and docked to the edge at its own height; the height.
float DockAcrossCanvas(KolviEngine::Transform* transform, sr::Ref<KolviEngine::RectTransform>& rect, int32_t edge)
{
    // rect is filled for the caller as well. If the transform is no rectangle it is null and the
    // height returned is 0, so the panel's shown and hidden places coincide.
    rect = sr::Ref<KolviEngine::RectTransform>(sr::As<KolviEngine::RectTransform>(transform));
    // The reset comes before the sizing and docking calls, which then give the rectangle its new
    // place.
    GamePlatform::PlatformUtil::ResetLocalTransform(transform);
    if (!rect)
        return 0;
    const TableUi* ui = TableUi::get_Instance();
    if (ui && ui->canvasRoot)
        rect->SetSizeWithCurrentAnchors(kHorizontal, ui->canvasRoot->get_rect().width);
    // Read before docking, because the call below sets the size together with the inset and needs
    // the present height to keep it.
    const float height = rect->get_rect().height;
    rect->SetInsetAndSizeFromParentEdge(edge, 0, height);
    return height;
}

void SlideY(KolviEngine::Transform* transform, float y, float seconds) { Tweening::DOLocalMoveY(transform, y, seconds); }

// Seat 0 is the player's own. The result is null without a table and also when that seat is of
// another type, so callers need a single check.
OwnSeat* TablesOwnSeat()
{
    const RouletteTable* table = RouletteTable::get_Instance();
    return table ? dynamic_cast<OwnSeat*>(table->SeatAt(0)) : nullptr;
}
} // namespace

void ChipButton::Awake()
{
    FindParts();
    GameCore::ComponentUtil::GetOrAddComponent(get_gameObject().Get())->Callback(GameCore::PointerEventRelay::Click) =
        GameCore::ObjectCallback::Bind<&ChipButton::OnClick>(this);
}

// Besides Awake, SetAmount calls this while the label is missing, so an amount can be set before
// Awake has found the parts.
void ChipButton::FindParts()
{
    image = get_gameObject()->GetComponent<KolviEngine::UI::Image>();
    amountText = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(get_transform().Get(), kAmountName, "ChipButton");
    if (amountText)
        amountText->set_fontSize(kFontSize);
}

// The kind is stored in any case, but the amount is filled in just when a table exists.
void ChipButton::SetKind(int32_t id)
{
    kind = id;
    if (RouletteTable::get_Instance())
        SetAmount(RouletteTable::ChipValueOf(id));
}

void ChipButton::SetAmount(int64_t value)
{
    if (!amountText)
        FindParts();
    if (amountText)
        amountText->set_text(sr::String::New(GamePlatform::PlatformUtil::FormatChipValue(value, kPlainUpTo)).Get());
}

// Passes the kind on to the panel and does not change the button's own look. The highlight is set
// by ChipPanel::SetSelectedKind.
void ChipButton::OnClick(sr::Ref<KolviEngine::GameObject> clicked)
{
    GameCore::Log("[ChipButton] clicked " + (clicked ? clicked->get_name()->ToUtf8() : std::string()), kPanelTag);
    if (panel)
        panel->SelectKind(kind);
}

// Loads a sprite just when the state changes, but applies the scale on every call. A button that
// was never selected therefore keeps the sprite it came with and is still shrunk by a first
// SetSelected(false).
void ChipButton::SetSelected(bool on)
{
    if (on != selected)
    {
        selected = on;
        const std::string name = on ? SelectedSpriteName() : SpriteName();
        if (image)
        {
            image->set_sprite(GameCore::ResourceLoader::get_Instance().LoadSprite(name, 0).Get());
            image->SetNativeSize();
        }
    }
    scale = selected ? 1.0f : 0.8f;
    SetScale(scale);
}

// Maps s to a milder size: 1 gives 1, 0.8 gives 0.6 * 0.8 + 0.4 = 0.88, and 0 still gives 0.4. The
// scale field is not changed here.
void ChipButton::SetScale(float s)
{
    if (image)
        image->get_transform()->set_localScale(KolviEngine::Vector3(0.6f * s + 0.4f, 0.6f * s + 0.4f, 1));
}

// Ids count from 1. One outside the range is clamped, so 0 gives the first chip's sprite and an id
// past the end gives the last one's.
std::string ChipButton::SpriteNameOf(int32_t id)
{
    const size_t index = size_t(std::clamp(id, 1, int32_t(ChipManager::kChipIdNames.size())) - 1);
    std::string name = ChipManager::kChipIdNames[index];
    // The lambda takes an unsigned char because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return kSpritePrefix + name;
}

// shownY is read after docking, when the panel is in its final place, and hiddenY lies one panel
// height below. With shownY at -300 and a height of 120, hiddenY is -420.
void ChipPanelBase::Awake()
{
    const float height = DockAcrossCanvas(get_transform().Get(), rect, kBottomEdge);
    shownY = get_transform()->get_localPosition().y;
    hiddenY = shownY - height;
}

void ChipPanelBase::Show() { SlideY(get_transform().Get(), shownY, kSlideSeconds); }

void ChipPanelBase::Hide() { SlideY(get_transform().Get(), hiddenY, kSlideSeconds); }

// Asks the own seat to select the chip and does not write selectedKind itself. Choosing the
// current kind again does nothing and plays no sound.
void ChipPanelBase::SelectKind(int32_t id)
{
    if (selectedKind == id)
        return;
    if (TableVoice* voice = TableVoice::get_Instance())
        voice->PlayFixedA();
    if (OwnSeat* own = TablesOwnSeat())
        own->SelectChip(id, true);
}

// Writes the same chipFlag that TableCamera::OnMoveFinished sets, so whichever runs last decides.
void ChipPanelBase::SetTableChipFlag(bool flag)
{
    if (RouletteTable* table = RouletteTable::get_Instance())
        table->chipFlag = flag;
}

// Like CancelAll and Repeat below, this hands the request to the own seat and does nothing if
// there is none.
void ChipPanelBase::UndoLast()
{
    if (OwnSeat* own = TablesOwnSeat())
        own->UndoLast();
}

void ChipPanelBase::CancelAll()
{
    if (OwnSeat* own = TablesOwnSeat())
        own->CancelAll();
}

void ChipPanelBase::Repeat()
{
    if (OwnSeat* own = TablesOwnSeat())
        own->Repeat();
}

// Runs after the base class's Awake, which has to measure shownY before Reset slides the panel to
// it. Init comes before Reset because the selection needs the buttons and the marker.
void ChipPanel::Start()
{
    Init();
    ownSeat = sr::Ref<TableSeat>(TablesOwnSeat());
    Reset();
}

void ChipPanel::Init()
{
    KolviEngine::Transform* own = get_transform().Get();
    toolButtons.clear();
    for (size_t i = 0; i < kToolNames.size(); ++i)
    {
        const sr::Ref<KolviEngine::GameObject> tool = GameCore::FindChildObjectLogged(own, kToolNames[i], "ChipPanel");
        // A missing tool is stored as null, since OnToolClick tells the tools apart by their index
        // in this list.
        toolButtons.push_back(tool);
        if (!tool)
            continue;
        GameCore::PointerEventRelay* relay = GameCore::ComponentUtil::GetOrAddComponent(tool.Get()).Get();
        relay->Callback(GameCore::PointerEventRelay::Click) = GameCore::ObjectCallback::Bind<&ChipPanel::OnToolClick>(this);
        relay->Callback(GameCore::PointerEventRelay::Enter) = GameCore::ObjectCallback::Bind<&ChipPanel::ShowTip>(this);
        relay->Callback(GameCore::PointerEventRelay::Exit) = GameCore::ObjectCallback::Bind<&ChipPanel::OnToolLeft>(this);
    }
    tipBox = GameCore::FindChildComponentLogged<KolviEngine::UI::Image>(own, kTipName, "ChipPanel");
    if (tipBox)
    {
        tipText = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(tipBox->get_transform().Get(), kTipTextName, "ChipPanel");
        tipBox->get_gameObject()->SetActive(false);
    }
    confirmButton = GameCore::FindChildComponentLogged<KolviEngine::UI::Button>(own, kConfirmName, "ChipPanel");
    // The confirm button is bound here; whether it can be seen is up to ShowConfirm and
    // HideConfirm.
    GameCore::BindButton<&ChipPanel::OnConfirm>(confirmButton.Get(), this);
    buttons.clear();
    // Sized for the full row before the search, so that the chip with id k sits at index k - 1
    // even when another child is missing.
    buttons.resize(kChipNames.size());
    const sr::Ref<KolviEngine::Transform> row = GameCore::FindChildLogged(own, kChipRowName, "ChipPanel");
    if (!row)
        return;
    for (int32_t k = 1; k <= int32_t(kChipNames.size()); ++k)
    {
        const sr::Ref<KolviEngine::Transform> child = GameCore::FindChildLogged(row.Get(), kChipNames[size_t(k - 1)], "ChipPanel");
        if (!child)
            continue;
        const sr::Ref<ChipButton> button = child->get_gameObject()->AddComponent<ChipButton>();
        button->SetKind(k);
        // Without this link ChipButton::OnClick has no panel to report to.
        button->panel = sr::Ref<ChipPanel>(this);
        buttons[size_t(k - 1)] = button;
    }
    // Found before the first selection, which moves the marker to the chosen chip.
    marker = GameCore::FindChildLogged(row.Get(), kMarkerName, "ChipPanel");
    SetSelectedKind(kFirstKind);
}

void ChipPanel::Reset()
{
    SetSelectedKind(kFirstKind);
    SlideY(get_transform().Get(), shownY, kSlideSeconds);
    HideConfirm();
}

void ChipPanel::SetButtonScale(int32_t id, float s)
{
    if (ChipButton* button = Button(id))
        button->SetScale(s);
}

// Highlights one chip, shrinks the others and puts the marker at the chosen chip's x, keeping the
// marker's own height. If no button has the id, the chips are all deselected and the marker stays
// where it was.
void ChipPanel::SetSelectedKind(int32_t id)
{
    selectedKind = id;
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        ChipButton* button = buttons[i].Get();
        if (!button)
            continue;
        const int32_t k = int32_t(i + 1);
        button->SetSelected(k == id);
        if (k == id && marker)
        {
            KolviEngine::Vector3 at = marker->get_localPosition();
            at.x = button->get_transform()->get_localPosition().x;
            marker->set_localPosition(at);
        }
    }
}

// Shows the button just while the own seat is marked. Otherwise it hides it, so the method can
// also be called to bring the button up to date.
void ChipPanel::ShowConfirm()
{
    const OwnSeat* own = TablesOwnSeat();
    if (confirmButton && own && own->isMarked)
        confirmButton->get_gameObject()->SetActive(true);
    else
        HideConfirm();
}

void ChipPanel::HideConfirm()
{
    if (confirmButton)
        confirmButton->get_gameObject()->SetActive(false);
}

void ChipPanel::OnConfirm()
{
    if (OwnSeat* own = TablesOwnSeat())
        own->KeepRoundBets();
}

// The indices follow the order of kToolNames, from which Init fills the list: undo, cancel and
// repeat. Reordering the names changes what the tools do.
void ChipPanel::OnToolClick(sr::Ref<KolviEngine::GameObject> tool)
{
    if (tool == toolButtons[0])
        UndoLast();
    else if (tool == toolButtons[1])
        CancelAll();
    else if (tool == toolButtons[2])
        Repeat();
}

// Shows the tip of the tool under the pointer and schedules its hiding after kTipSeconds. The text
// is found by comparing the object's name with kToolNames; a name that is not there gives an empty
// tip.
void ChipPanel::ShowTip(sr::Ref<KolviEngine::GameObject> object)
{
    // A timer left from the tool before would hide the new tip too early.
    CancelInvoke(sr::String::FromUtf8("HideTip").Get());
    std::string text;
    for (size_t i = 0; object && i < kToolNames.size(); ++i)
        if (object->get_name()->ToUtf8() == kToolNames[i])
            text = kToolTips[i];
    if (!tipBox || !tipText)
        return;
    GameCore::ShowText(tipText.Get(), text);
    const sr::Ref<KolviEngine::RectTransform> box(sr::As<KolviEngine::RectTransform>(tipBox->get_transform().Get()));
    if (box)
    {
        // Read first, as the docking call at the end needs the unchanged height.
        const float height = box->get_rect().height;
        // The preferred width belongs to the text set just above, so the text has to come first.
        box->SetSizeWithCurrentAnchors(kHorizontal, tipText->get_preferredWidth() + kTipMargin);
        const KolviEngine::Vector3 textAt = tipText->get_transform()->get_localPosition();
        const float x = object ? object->get_transform()->get_localPosition().x : 0;
        // The x puts the box over the tool. The docking call that follows sets the vertical place
        // anew, with an inset of minus the height: a box 40 high begins 40 units above the panel's
        // top edge.
        box->set_localPosition(KolviEngine::Vector3(x, textAt.y, textAt.z));
        // Above the panel, whatever the box's own height.
        box->SetInsetAndSizeFromParentEdge(kTopEdge, -height, height);
    }
    tipBox->get_gameObject()->SetActive(true);
    Invoke(sr::String::FromUtf8("HideTip").Get(), kTipSeconds);
}

void ChipPanel::HideTip()
{
    if (tipBox)
        tipBox->get_gameObject()->SetActive(false);
}

// Ids run from 1 to the number of buttons. An id outside that range and a chip whose child was
// missing both give null.
ChipButton* ChipPanel::Button(int32_t id) const
{
    return id >= 1 && size_t(id) <= buttons.size() ? buttons[size_t(id - 1)].Get() : nullptr;
}

// The counterpart of ChipPanelBase::Awake for the top edge, so the hidden place is one height
// above: 300 with a height of 80 gives 380.
void BetInfoPanelBase::Awake()
{
    const float height = DockAcrossCanvas(get_transform().Get(), rect, kTopEdge);
    shownY = get_transform()->get_localPosition().y;
    hiddenY = shownY + height;
}

void BetInfoPanelBase::Show() { SlideY(get_transform().Get(), shownY, kSlideSeconds); }

void BetInfoPanelBase::Hide() { SlideY(get_transform().Get(), hiddenY, kSlideSeconds); }

// Takes over the seat's figures at once, so a change of seat does not make the numbers run up from
// the old ones. With null the last figures stay, and Update no longer changes them.
void BetInfoPanelBase::SetSeat(TableSeat* shown)
{
    seat = sr::Ref<TableSeat>(shown);
    if (!seat)
        return;
    shownGold = seat->gold;
    shownSecond = seat->winnings;
}

void BetInfoPanelBase::Update()
{
    if (seat)
    {
        const float dt = KolviEngine::Time::get_deltaTime();
        shownGold = Approach(seat->gold, shownGold, dt);
        shownSecond = Approach(seat->winnings, shownSecond, dt);
    }
    if (RouletteTable::get_Instance())
        frameToggle = !frameToggle;
}

// Closes part of the gap per frame, so a rising number runs up. If kRate * dt is 0.25 and the gap
// is above kStepAtOnce, going from 0 to 1000 gives 250, then 437. A small gap, a falling value or
// a frame so long that the share reaches 1 goes straight to the target, so it is never overshot.
int64_t BetInfoPanelBase::Approach(int64_t target, int64_t shown, float dt)
{
    if (target - shown > kStepAtOnce && dt * kRate < 1)
        return shown + int64_t(double(target - shown) * double(kRate * dt));
    return target;
}

// Prefers the seat's name, then the current user's nickname, and ends with an empty string if
// neither exists.
std::string BetInfoPanelBase::DisplayName() const
{
    if (seat)
        return seat->DisplayName();
    sr::Ref<GameCore::IUserInfo> user;
    if (GameCore::CurrentUser* current = GameCore::CurrentUser::get_Instance())
        user = current->get_UserData();
    const sr::Ref<sr::String> name = user ? user->get_NickName() : nullptr;
    return name ? name->ToUtf8() : std::string();
}

int64_t BetInfoPanelBase::BetTotal() const { return seat ? seat->betTotal : 0; }

void BetInfoPanel::Awake()
{
    // This Awake takes the place of the base one, which must still run: it sets rect, shownY and
    // hiddenY, and Start slides to shownY.
    BetInfoPanelBase::Awake();
    KolviEngine::Transform* own = get_transform().Get();
    countdown = GameCore::FindChildComponentLogged<KolviEngine::UI::Slider>(own, kCountdownName, "BetInfoPanel");
    // The fill image is searched below the slider, so it stays null when the slider is missing.
    if (countdown)
        fillImage = GameCore::FindChildComponentLogged<KolviEngine::UI::Image>(countdown->get_transform().Get(), kFillName, "BetInfoPanel");
    countdownText = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(own, kCountdownTextName, "BetInfoPanel");
    goldText = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(own, kGoldName, "BetInfoPanel");
    nameText = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(own, kNameName, "BetInfoPanel");
    GameCore::BindButton<&BetInfoPanel::OnLeaveClick>(
        GameCore::FindChildComponentLogged<KolviEngine::UI::Button>(own, kLeaveName, "BetInfoPanel").Get(), this);
}

// Asks before leaving. The restart sits in the callback handed to the message, so nothing happens
// at once, and while the application is quitting the question is not asked.
void BetInfoPanel::RequestLeave()
{
    if (GameHall::AppRoot::IsQuitting())
        return;
    GameCore::ContentEnvironment::Current().showMessage(kLeaveQuestion, [] { GameHall::HallInterface::Restart(); }, nullptr);
}

// Ties the panel to seat 0 and slides it in. The name is written just here, so a later SetSeat
// does not change the text by itself.
void BetInfoPanel::Start()
{
    const RouletteTable* table = RouletteTable::get_Instance();
    SetSeat(table ? table->SeatAt(0) : nullptr);
    SlideY(get_transform().Get(), shownY, kSlideSeconds);
    if (nameText)
        GameCore::ShowText(nameText.Get(), DisplayName());
}

void BetInfoPanel::Update()
{
    // Runs first, so that the gold drawn below is this frame's value.
    BetInfoPanelBase::Update();
    const RouletteTable* table = RouletteTable::get_Instance();
    if (!table)
        return;
    if (seat && goldText)
        GameCore::ShowNumber(goldText.Get(), shownGold);
    ShowCountdown(table->countdown.length, table->countdown.elapsed);
    // The bet total goes into the countdown's text, and just in games that are not single chair.
    if (!GameController::get_Instance()->IsSingleChair() && countdownText)
        GameCore::ShowNumber(countdownText.Get(), BetTotal());
}

// Shows the share of time left as the slider's value and as a colour from green over yellow to
// red. A length of 0 returns before the division.
void BetInfoPanel::ShowCountdown(float length, float elapsed)
{
    if (!countdown || length == 0)
        return;
    const float g = 1.0f - std::clamp(elapsed / length, 0.0f, 1.0f);
    if (g < kEmptyBelow)
        countdown->set_value(0);
    // Below this share the colour stays as it was last set and the slider is not moved any
    // further, so a 0 set just above remains.
    if (g < kKeepColour)
        return;
    // Of 20 s, 5 gone leave g = 0.75: red 0.5 and green 1. With 15 gone, g = 0.25 gives red 1 and
    // green 0.5. At one half both are 1, which is yellow.
    if (fillImage)
        fillImage->set_color(KolviEngine::Color(std::min(1.0f, 2 - 2 * g), std::max(0.0f, std::min(1.0f, 2 * g)), 0, 1));
    countdown->set_value(g);
}

// The amount is shown on every call, but the table message appears once until HideWin sets
// winMessagePending again. Several wins in a row thus bring one message.
void BetInfoPanel::ShowWin(int64_t amount)
{
    if (TableUi* ui = TableUi::get_Instance())
        if (TopPanel* top = ui->get_TopPanel())
            top->ShowAmount(amount);
    if (!winMessagePending)
        return;
    if (RouletteTable* table = RouletteTable::get_Instance())
        table->ShowTableMessage(kWinMessage);
    winMessagePending = false;
}

// Slides the amount away and allows the message for the next win. TopPanel moves by a distance
// from where it stands, so this belongs after a ShowWin that slid it in.
void BetInfoPanel::HideWin()
{
    if (TableUi* ui = TableUi::get_Instance(); ui && ui->topPanel)
        ui->topPanel->Hide();
    winMessagePending = true;
}
} // namespace Roulette
