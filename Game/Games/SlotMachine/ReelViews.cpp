/*
 * Carries a spin result through the reels to its end. The controller checks the result and stores
 * it in SlotData, the rollers bring the cells in, and the board reads SlotData again to rest, mark
 * lines and choose what follows. SlotData's State tells the stage: 3 rolling, 4 win display, 5
 * display over, 6 stopped without a win. The views find each other through static instances set in
 * Awake, so callers check them for null.
 */
#include "Game/Games/SlotMachine/ReelViews.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/SlotMachine/BetPanel.h"
#include "Game/Games/SlotMachine/BonusRing.h"
#include "Game/Games/SlotMachine/ButtonPanel.h"
#include "Game/Games/SlotMachine/GameController.h"
#include "Game/Games/SlotMachine/SlotData.h"
#include "Game/Games/SlotMachine/SlotEvents.h"
#include "Game/Games/SlotMachine/SlotScene.h"
#include "Game/Games/SlotMachine/SlotSoundBoard.h"
#include "ScriptAPI/Core/Services.h"

namespace SlotMachine
{
namespace
{
constexpr const char* kNamespace = "Kolvi.Game.SlotMachine";
constexpr const char* kReelTag = "SlotReels";

void SetLocalPosition(KolviEngine::Transform* moved, KolviEngine::Transform* to)
{
    // Local positions are copied, so the two land on the same spot only if their parents share a
    // frame. With either one missing nothing moves.
    if (moved && to)
        moved->set_localPosition(to->get_localPosition());
}

void ShowSprite(KolviEngine::UI::Image* image, KolviEngine::Sprite* sprite)
{
    // A null sprite is set as well, so a symbol without a sprite does not leave the previous
    // picture standing.
    if (image)
        image->set_sprite(sprite);
}

// The run along a line from `from` by `step` (one of the two directions of the working array):
// equal symbols count, a wild counts on either side and takes the symbol before it, the end mark
// ends the run.
int32_t RunLength(int32_t (&w)[kReelCount + 1], int32_t from, int32_t step)
{
    // Counts matching neighbours, not symbols: 3, 3, 3, 5, 4 read from the left gives 2 for three
    // equal symbols. The array is changed on the way, so it cannot be used for a second run.
    int32_t count = 0;
    for (int32_t p = from; p + step >= 0 && p + step <= int32_t(kReelCount); p += step)
    {
        const int32_t a = w[p];
        int32_t& b = w[p + step];
        // Tested ahead of the symbols because a wild matches any other value: five wilds would
        // otherwise count the mark as a sixth symbol.
        if (b == ReelBoard::kEndMark)
            break;
        if (a != 0 && b != 0 && a != b)
            break;
        // The wild becomes the symbol it continues. In 3, 0, 5 the 0 turns into 3 and the 5 then
        // ends the run; left as 0 it would join 3 and 5 into one run.
        if (a != 0 && b == 0)
            b = a;
        ++count;
    }
    return count;
}
} // namespace

KV_REFLECT(ReelController, kNamespace, "ReelController", GameCore::kGameAssembly)
{
    KV_F(ReelTops);
    KV_F(ReelBounds);
    KV_F(CellSlots);
    KV_F(SymbolSprites);
    KV_F(BoardSprites);
    KV_F(Spinning);
    KV_F(IdleView);
    KV_F(SpinView);
    KV_F(Rollers);
    KV_F(ResultCells);
    KV_F(BoardCells);
    KV_F(BoardAnimators);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(ShowIdle);
    KV_M(OnSpinResult);
    KV_M(StartRollers);
    KV_M(StopRollers);
}

KV_REFLECT(ReelRoller, kNamespace, "ReelRoller", GameCore::kGameAssembly)
{
    KV_F(ReelIndex);
    KV_F(TargetCell);
    KV_F(SymbolImage);
    KV_F(Parking);
    KV_F(Moving);
    KV_F(FallStep);
    KV_F(Wraps);
    KV_F(WrapLimit);
    KV_F(RollAnimator);
    KV_M(Awake);
    KV_M(Update);
    KV_M(StopAnimator);
    KV_M(Halt);
}

KV_REFLECT(ReelBoard, kNamespace, "ReelBoard", GameCore::kGameAssembly)
{
    KV_F(CellImages);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(ShowResultSymbols);
    KV_M(PlaceCell);
    KV_M(OnReelsStopped);
    KV_M(ClearHits);
    KV_M(AfterWinDisplay);
}

KV_REFLECT(WinBanner, kNamespace, "WinBanner", GameCore::kGameAssembly)
{
    KV_F(Root);
    KV_F(WinText);
    KV_F(BlinkSprites);
    KV_F(BlinkImage);
    KV_F(BlinkTime);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(Update);
    KV_M(ShowWin);
    KV_M(Hide);
    KV_M(RefreshWin);
}

// Enabling and disabling both walk this list, so a listener added here is also removed.
template<class Visit>
void ReelController::ForEachListener(Visit visit)
{
    visit(SlotEventId::SpinResult, GameCore::EventCallback::Bind<&ReelController::OnSpinResult>(this));
}

void ReelController::OnDestroy()
{
    // A newer object may have taken over the instance in its Awake; destroying the older one must
    // not clear it.
    if (s_Instance == this)
        s_Instance = nullptr;
}

void ReelController::OnEnable()
{
    GameCore::AddSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void ReelController::OnDisable()
{
    GameCore::RemoveSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void ReelController::ShowIdle(bool idle)
{
    GameCore::SetActiveIfDifferent(IdleView.Get(), idle);
    GameCore::SetActiveIfDifferent(SpinView.Get(), !idle);
}

void ReelController::SendSpin() { GameController::get_Instance()->SendSpin(); }

void ReelController::OnSpinResult(sr::Ref<GameCore::GameEvent> event)
{
    const SpinResultRecord& result = GameCore::ExpectEvent<SpinResultEvent>(event).Value;
    // All cells are checked before the first change, so a refused result leaves the credits, the
    // cells and the views of the last spin as they were.
    for (size_t cell = 0; cell < kCellCount; ++cell)
    {
        const int32_t symbol = result.cells[cell];
        if (symbol < 0 || symbol >= kSymbolCount)
        {
            GameCore::Log("Slot spin result with symbol " + std::to_string(symbol) + " in cell " + std::to_string(cell) +
                              " outside 0 to 8: the spin is not shown",
                          kReelTag);
            return;
        }
    }
    ShowIdle(false);
    ReelBoard* board = ReelBoard::Instance();
    if (board)
        board->cellStates.fill({});
    SlotData& data = SlotData::get_Instance();
    data.Credits = result.credits;
    // Kept through the rolling; OnReelsStopped decides by it between the win display and the next
    // spin.
    data.Win = result.win;
    RefreshSceneMeters();
    for (size_t cell = 0; cell < kCellCount; ++cell)
        data.Cells[cell] = result.cells[cell];
    // Reads the cells just copied, and has to run before the rollers start to move the result
    // cells into view.
    if (board)
        board->ShowResultSymbols();
    StartRollers();
}

void ReelController::StartRollers()
{
    Spinning = true;
    SlotData& data = SlotData::get_Instance();
    data.State = 3;
    // Goes with every change of State in these views.
    data.ButtonsFresh = false;
    WithSounds([](SlotSoundBoard& sounds) { sounds.PlayReel(); });
    for (const sr::Ref<KolviEngine::GameObject>& object : *Rollers)
        if (const sr::Ref<ReelRoller> roller = object ? object->GetComponent<ReelRoller>() : nullptr)
        {
            roller->Moving = true;
            // A roller that parked was left with a count of 1, so each start sets it back to have
            // the full number of wraps.
            roller->Wraps = 0;
            roller->Passes = 0;
        }
}

void ReelController::StopRollers()
{
    for (const sr::Ref<KolviEngine::GameObject>& object : *Rollers)
        if (const sr::Ref<ReelRoller> roller = object ? object->GetComponent<ReelRoller>() : nullptr)
            roller->Wraps = roller->WrapLimit;
    // The spin view stays up: hiding it now would freeze the rolling symbols before they bring the
    // cells in. The resting board shows the idle view once the last cell has landed.
}

void ReelRoller::Awake()
{
    SymbolImage = GetComponent<KolviEngine::UI::Image>();
    StopAnimator();
}

void ReelRoller::StopAnimator()
{
    // The animator binding has no stop; the roll animation is the scene's to end.
    if (RollAnimator)
        GameCore::Log("Slot rolling symbol's animator cannot be stopped: it runs on", kReelTag);
}

void ReelRoller::Update()
{
    ReelController* reels = ReelController::Instance();
    if (!reels)
        return;
    KolviEngine::Transform* bound = EntryAt(reels->ReelBounds.Get(), 1);
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    // Tests the position left by the previous frame. A step may carry the symbol below the bound,
    // but Wrap sets it exactly on the top, so the overshoot does not add up.
    if (bound && own->get_localPosition().y <= bound->get_localPosition().y)
        Wrap(*reels);
    if (Moving)
    {
        KolviEngine::Vector3 position = own->get_localPosition();
        position.y -= FallStep;
        own->set_localPosition(position);
    }
}

void ReelRoller::Wrap(ReelController& reels)
{
    ++Passes;
    KolviEngine::Transform* top = EntryAt(reels.ReelTops.Get(), ReelIndex);
    if (!top)
    {
        GameCore::Log("Slot rolling symbol of reel " + std::to_string(ReelIndex) + " without its top: halted", kReelTag);
        Moving = false;
        return;
    }
    SetLocalPosition(get_transform().Get(), top);
    ShowSprite(SymbolImage.Get(), reels.SymbolSprite(KolviEngine::Random::Range(0, kSymbolCount)));
    // With a limit of 8 and a start at 0, passes 1 to 8 send the symbol round again and the ninth
    // parks it.
    if (Wraps < WrapLimit)
    {
        ++Wraps;
        return;
    }
    if (TargetCell != 0)
    {
        if (ReelBoard* board = ReelBoard::Instance())
            board->PlaceCell(TargetCell);
    }
    SetLocalPosition(get_transform().Get(), Parking.Get());
    // An inactive object gets no Update, so the roller rests until OnReelsStopped activates it for
    // the next spin.
    get_gameObject()->SetActive(false);
    Moving = false;
    Wraps = 1;
}

void ReelBoard::OnDestroy()
{
    if (s_Instance == this)
        s_Instance = nullptr;
}

void ReelBoard::ShowResultSymbols()
{
    ReelController* reels = ReelController::Instance();
    const SlotData& data = SlotData::get_Instance();
    // Bounded by the scene's list as well as by the fifteen cells, so a shorter list fills only
    // the images it has.
    for (int32_t cell = 0; cell < CellImages->Count() && cell < int32_t(kCellCount); ++cell)
        ShowSprite((*CellImages)[cell].Get(), reels ? reels->SymbolSprite(data.Cells[cell]) : nullptr);
}

void ReelBoard::PlaceCell(int32_t cellNumber)
{
    if (cellNumber < 1 || cellNumber > int32_t(kCellCount))
    {
        GameCore::Log("Slot cell " + std::to_string(cellNumber) + " outside 1 to 15: not placed", kReelTag);
        return;
    }
    // Cell numbers start at 1 and the lists at 0: cell 15 is entry 14 in both.
    if (ReelController* reels = ReelController::Instance())
        SetLocalPosition(EntryAt(reels->ResultCells.Get(), cellNumber - 1), EntryAt(reels->CellSlots.Get(), cellNumber - 1));
    // Cell 15 stands for the whole board: the other fourteen are not counted, so the scene has to
    // give it to the roller that stops last. The method is named by a string, which a rename must
    // follow.
    if (cellNumber == int32_t(kCellCount))
        Invoke(sr::Autorelease(sr::String::FromUtf8("OnReelsStopped")), kRestSeconds);
}

void ReelBoard::OnReelsStopped()
{
    SlotData& data = SlotData::get_Instance();
    if (ReelController* reels = ReelController::Instance())
    {
        for (int32_t cell = 0; cell < int32_t(kCellCount); ++cell)
        {
            ShowSprite(EntryAt(reels->BoardCells.Get(), cell), EntryAt(reels->BoardSprites.Get(), data.Cells[cell]));
            // Back above the columns for the next spin. Cells are numbered column by column, three
            // to each: cells 0 to 2 go to top 0, cells 12 to 14 to top 4.
            SetLocalPosition(EntryAt(reels->ResultCells.Get(), cell), EntryAt(reels->ReelTops.Get(), cell / 3));
        }
        for (const sr::Ref<KolviEngine::GameObject>& roller : *reels->Rollers)
            if (roller)
                roller->SetActive(true);
        reels->ShowIdle(true);
    }
    // A negative amount also takes this branch. Its lines are played, but WinDisplay's test for an
    // amount above 0 fails, so neither the banner nor the collect follows, and the meters get 0
    // instead of the negative number.
    if (data.Win != 0)
    {
        data.State = 4;
        data.ButtonsFresh = false;
        StartCoroutine(WinDisplay());
        if (data.Win < 0)
            data.Win = 0;
    }
    else
    {
        data.State = 6;
        data.ButtonsFresh = false;
        // Without a win there is nothing to collect, so auto-spin asks again at once; after a win
        // the request has to wait for the collect.
        if (data.AutoSpin)
            ReelController::SendSpin();
    }
    RefreshSceneMeters();
}

void ReelBoard::EvaluateLines(const int32_t* cells, const LineTable& table, LineTable& hits, std::array<int32_t, kLineCount>& wins)
{
    for (size_t line = 0; line < kLineCount; ++line)
    {
        // One entry more than the reels, to hold the end mark: behind the last reel for the left
        // run, before the first for the right run.
        int32_t w[kReelCount + 1];
        for (size_t reel = 0; reel < kReelCount; ++reel)
            w[reel] = cells[table[line][reel]];
        w[kReelCount] = kEndMark;
        const int32_t k = RunLength(w, 0, 1);
        // Two matches are three symbols, the shortest winning run. The loop includes k itself, so
        // k = 2 marks reels 0, 1 and 2.
        if (k >= 2)
        {
            for (int32_t reel = 0; reel <= k; ++reel)
                hits[line][reel] = 1;
            wins[line] = 1;
        }
        w[0] = kEndMark;
        // Filled again from the cells because the left run replaced its wilds. In 3, 3, 0, 5, 5
        // the wild serves as 3 from the left and as 5 from the right, and both runs win; with the
        // 3 left in place the right one would be too short.
        for (size_t reel = 0; reel < kReelCount; ++reel)
            w[reel + 1] = cells[table[line][reel]];
        const int32_t m = RunLength(w, int32_t(kReelCount), -1);
        // All five are the left run's already.
        if (m == 2 || m == 3)
        {
            // Counts back from the last reel: m = 2 marks reels 4, 3 and 2.
            for (int32_t reel = int32_t(kReelCount) - 1; reel >= int32_t(kReelCount) - 1 - m; --reel)
                hits[line][reel] = 1;
            wins[line] = 1;
        }
    }
}

void ReelBoard::EvaluateLines()
{
    SlotData& data = SlotData::get_Instance();
    EvaluateLines(data.Cells.data(), data.LineTable, data.LineHits, data.LineWins);
}

void ReelBoard::PlayCell(int32_t cell, const char* suffix, bool symbolSprite)
{
    const int32_t symbol = SlotData::get_Instance().Cells[size_t(cell)];
    // Symbol 3 gives "3_line" during its line and "3_all" at the end; the animator needs states of
    // these names. It is stored before the lookups, so it is kept even without a controller.
    cellStates[size_t(cell)] = std::to_string(symbol) + suffix;
    ReelController* reels = ReelController::Instance();
    if (!reels)
        return;
    KolviEngine::UI::Image* image = EntryAt(reels->BoardCells.Get(), cell);
    const sr::Ref<KolviEngine::GameObject> object = image ? image->get_gameObject() : nullptr;
    // Off and on again, so the animation starts from its beginning.
    if (object)
        object->SetActive(false);
    if (symbolSprite)
        ShowSprite(image, reels->SymbolSprite(symbol));
    if (object)
        object->SetActive(true);
    if (KolviEngine::Animator* animator = EntryAt(reels->BoardAnimators.Get(), cell))
        animator->Play(sr::Autorelease(sr::String::FromUtf8(cellStates[size_t(cell)])));
}

sr::Enumerator ReelBoard::WinDisplay()
{
    EvaluateLines();
    SlotData& data = SlotData::get_Instance();
    for (size_t line = 0; line < kLineCount; ++line)
    {
        if (data.LineWins[line] != 1)
            continue;
        WithSounds([](SlotSoundBoard& sounds) { sounds.PlayLineWin(); });
        for (size_t reel = 0; reel < kReelCount; ++reel)
            if (data.LineHits[line][reel] == 1)
            {
                const int32_t cell = data.LineTable[line][reel];
                // Collects the cells of all winning lines, so the closing round plays a cell
                // shared by two lines once.
                data.CellHits[size_t(cell)] = 1;
                PlayCell(cell, kLineSuffix, false);
            }
        // Reached for winning lines only; the others take no time.
        co_yield sr::New<KolviEngine::WaitForSeconds>(kLineSeconds);
    }
    for (int32_t cell = 0; cell < int32_t(kCellCount); ++cell)
        if (data.CellHits[size_t(cell)] == 1)
            PlayCell(cell, kAllSuffix, true);
    WithSounds([](SlotSoundBoard& sounds) { sounds.PlayTotalWin(); });
    if (data.Win > 0)
    {
        co_yield sr::New<KolviEngine::WaitForSeconds>(kBannerDelaySeconds);
        // The banner copies the amount into its text, so it is shown before AfterWinDisplay, which
        // may send the collect that ends with the win at 0.
        if (WinBanner* banner = WinBanner::Instance())
            banner->ShowWin();
        AfterWinDisplay();
    }
    else
    {
        ClearHits();
        SetControl(8, true);
    }
}

// EvaluateLines and WinDisplay only ever set marks to 1, so without this the next win would also
// play the lines and cells of the last one.
void ReelBoard::ClearHits()
{
    SlotData& data = SlotData::get_Instance();
    data.CellHits.fill(0);
    data.LineWins.fill(0);
    for (auto& line : data.LineHits)
        for (int32_t& hit : line)
            hit = 0;
}

void ReelBoard::AfterWinDisplay()
{
    ClearHits();
    SlotData& data = SlotData::get_Instance();
    data.State = 5;
    data.ButtonsFresh = false;
    // A bonus state of 0 hands over to the ring and ends auto-spin, which also keeps the collect
    // below from being sent.
    if (data.BonusState == 0)
    {
        if (BonusRing* ring = BonusRing::Instance())
            ring->StartRoundStep();
        data.AutoSpin = false;
    }
    if (data.AutoSpin && BetPanel::Instance())
        BetPanel::SendCollect();
}

void WinBanner::OnDestroy()
{
    if (s_Instance == this)
        s_Instance = nullptr;
}

void WinBanner::Update()
{
    BlinkTime += KolviEngine::Time::get_deltaTime();
    if (BlinkTime <= kBlinkSeconds)
        return;
    // Starts again from 0 and drops the excess, so a blink lasts slightly over a second, depending
    // on the frame time.
    BlinkTime = 0.0f;
    if (!BlinkImage)
        return;
    KolviEngine::Sprite* first = EntryAt(BlinkSprites.Get(), 0);
    // Any sprite other than the first, even one outside the list, changes to the first, so the
    // blinking needs no index of its own.
    BlinkImage->set_sprite(BlinkImage->get_sprite().Get() == first ? EntryAt(BlinkSprites.Get(), 1) : first);
}

void WinBanner::ShowWin()
{
    RefreshWin();
    if (Root)
        Root->SetActive(true);
    // A later win counts its own 15 s.
    const sr::Ref<sr::String> hide = sr::String::FromUtf8("Hide");
    // Drops the hide still waiting from an earlier win: shown at 0 s and again at 10 s, the banner
    // goes at 25 s and not at 15 s.
    CancelInvoke(hide.Get());
    Invoke(hide.Get(), kHideSeconds);
}

void WinBanner::Hide() { GameCore::SetActiveIfDifferent(Root.Get(), false); }

// The text is a copy of the amount at this moment; a later change of the win shows only after
// another call.
void WinBanner::RefreshWin() { GameCore::ShowText(WinText.Get(), std::to_string(SlotData::get_Instance().Win)); }
} // namespace SlotMachine
