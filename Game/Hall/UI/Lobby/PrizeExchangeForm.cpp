/*
 * Collects three inputs for exchanging a prize, checks them and sends them as a web request.
 * SetPrize fills the form from a tile and wires the inputs once; the end of an edit stores and
 * checks a value, and Submit checks all three again before SendRequest. The reply is parsed on the
 * request's thread into a small outcome, which is then applied on the main thread to the player's
 * points and the tips. A shared pointer cell lets the reply find out whether the form still
 * exists.
 */
#include "Game/Hall/UI/Lobby/PrizeExchangeForm.h"

#include <regex>
#include <stdexcept>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Hall/Protocol/HallWebNames.h"
#include "Game/Hall/Protocol/ServerClient.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Lobby/PrizeItemView.h"
#include "Game/Hall/UI/Lobby/WebReplyReading.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Game/Platform/Threads/ThreadManager.h"

namespace GameHall::UI
{
namespace
{
using KolviEngine::Transform;

// Longer input is no phone number; the bound keeps the pattern's work small.
constexpr size_t kMaxPatternInput = 64;

// A null string becomes an empty one, so the checks treat a missing text like an empty field.
std::u16string TextOrEmpty(sr::String* text)
{
    return text ? std::u16string(text->View()) : std::u16string();
}

// The outcome of an exchange reply, read on the request's thread.
struct PrizeExchangeOutcome
{
    const char16_t* tip = nullptr;
    bool storePoints = false;
    int32_t points = 0;
};

// The code is looked at first: -1 and 0 end with their own tips, while another code, or none,
// moves on to the points list. A reply that is no object gets the general tip.
PrizeExchangeOutcome ReadExchangeReply(std::u16string_view text)
{
    const GamePlatform::JsonValue root = GamePlatform::JsonReader::Parse(text);
    if (!root.Is<GamePlatform::JsonObject>())
        return {PrizeExchangeForm::kTipF};
    if (root.Find(HallWeb::kPrizeExchangeCode))
    {
        const int64_t code = WebReplyReading::NumberOf<int64_t>(root, HallWeb::kPrizeExchangeCode);
        if (code == -1)
            return {PrizeExchangeForm::kTipR1};
        if (code == 0)
            return {PrizeExchangeForm::kTipR2};
    }
    // Neither a deciding code nor a list: the empty outcome has no tip and stores nothing, so
    // OnReply just takes the waiting tip down.
    if (!root.Find(HallWeb::kPrizeExchangeList))
        return {};
    PrizeExchangeOutcome outcome;
    size_t read = 0;
    try
    {
        // Each element overwrites the one before, so the last readable one counts: 5 then 8 gives
        // 8. If the second element throws, the 5 stays and read is 1, so it is still stored.
        for (const GamePlatform::JsonValue& element : WebReplyReading::ListOf(root, HallWeb::kPrizeExchangeList))
        {
            outcome.points = WebReplyReading::NumberInText<int32_t>(element, HallWeb::kPrizeExchangePoints);
            ++read;
        }
    }
    catch (const std::exception& error)
    {
        GameCore::LogWithStack(std::string("the exchange's points list is malformed: ") + error.what(),
                               PrizeExchangeForm::kTag);
    }
    // Points that were never read are not stored as 0.
    if (read == 0)
        return {PrizeExchangeForm::kTipF};
    outcome.tip = PrizeExchangeForm::kTipD;
    outcome.storePoints = true;
    return outcome;
}
} // namespace

KV_REFLECT(PrizeExchangeForm, kUiNamespace, "PrizeExchangeForm", GameCore::kGameAssembly)
{
    KV_F(picture);
    KV_F(prizeNameText);
    KV_F(prizeCostText);
    KV_F(inputA);
    KV_F(inputB);
    KV_F(inputC);
    KV_F(submitButton);
    KV_F(prizeView);
    KV_F(centre);
    KV_F(initialised).Private();
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(OnEndEditA);
    KV_M(OnEndEditB);
    KV_M(OnEndEditC);
    KV_M(Submit);
}

// Clears the cell that pending replies share. They hold their own reference to it, so it outlives
// the form and tells them that the form is gone.
void PrizeExchangeForm::OnDestroy()
{
    *m_Live = nullptr;
}

void PrizeExchangeForm::Awake()
{
    Init();
}

// Runs from both Awake and SetPrize, since a prize can be set before the form has woken. The flag
// makes the second call return at once.
void PrizeExchangeForm::Init()
{
    if (initialised)
        return;
    initialised = true;
    using namespace PrizeShopNames;
    Transform* own = get_transform().Get();
    const auto find = [own](const char* path) { return TransformUtil::FindRequired(own, path, kTag); };
    if (const sr::Ref<Transform> found = find(kFormPicture))
        picture = found->GetComponent<KolviEngine::UI::RawImage>();
    if (const sr::Ref<Transform> found = find(kFormName))
        prizeNameText = found->GetComponent<KolviEngine::UI::Text>();
    if (const sr::Ref<Transform> found = find(kFormCost))
        prizeCostText = found->GetComponent<KolviEngine::UI::Text>();
    // Maps the three paths to the fields by position, so the order of kFormInputs decides which
    // input is A, B or C.
    sr::Ref<KolviEngine::UI::InputField>* inputs[3] = {&inputA, &inputB, &inputC};
    for (size_t i = 0; i < 3; ++i)
        if (const sr::Ref<Transform> found = find(kFormInputs[i]))
            *inputs[i] = found->GetComponent<KolviEngine::UI::InputField>();
    if (const sr::Ref<Transform> found = find(kFormSubmit))
        submitButton = found->GetComponent<KolviEngine::UI::Button>();
}

// A null tile clears the chosen prize and returns, leaving the shown picture and texts as they
// were and binding nothing.
void PrizeExchangeForm::SetPrize(PrizeItemView* tile)
{
    Init();
    prizeView = tile;
    if (!tile)
        return;
    if (picture && tile->picture)
    {
        // The texture goes in before SetNativeSize, which takes the size from the texture then in
        // place.
        picture->set_texture(tile->picture->get_texture().Get());
        picture->SetNativeSize();
    }
    if (prizeNameText)
        prizeNameText->set_text(sr::String::New(tile->Prize().name).Get());
    if (prizeCostText)
        prizeCostText->set_text(sr::String::FromUtf8(std::to_string(tile->Prize().cost)).Get());
    // Bound once: the form shows one prize after another.
    if (bound)
        return;
    // Without this flag a second prize would add the listeners again, and one click would run
    // Submit twice.
    bound = true;
    using Edit = KolviEngine::EngineAction<sr::Ref<sr::String>>;
    if (inputA)
        inputA->get_onEndEdit()->AddListener(Edit::Bind<&PrizeExchangeForm::OnEndEditA>(this));
    if (inputB)
        inputB->get_onEndEdit()->AddListener(Edit::Bind<&PrizeExchangeForm::OnEndEditB>(this));
    if (inputC)
        inputC->get_onEndEdit()->AddListener(Edit::Bind<&PrizeExchangeForm::OnEndEditC>(this));
    if (submitButton)
        submitButton->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<&PrizeExchangeForm::Submit>(this));
}

void PrizeExchangeForm::OnEndEditA(sr::Ref<sr::String> text)
{
    // Stored before the check because CheckA reads the field, not an argument. A refused text
    // leaves the input blank but is not accepted by that: Submit runs the same check again.
    valueA = TextOrEmpty(text.Get());
    if (!CheckA() && inputA)
        inputA->set_text(sr::String::New(u"").Get());
}

void PrizeExchangeForm::OnEndEditB(sr::Ref<sr::String> text)
{
    valueB = TextOrEmpty(text.Get());
    if (!CheckB() && inputB)
        inputB->set_text(sr::String::New(u"").Get());
}

// Being empty is the sole ground for refusing this value, so there is nothing to clear in the
// input.
void PrizeExchangeForm::OnEndEditC(sr::Ref<sr::String> text)
{
    valueC = TextOrEmpty(text.Get());
    CheckC();
}

bool PrizeExchangeForm::MatchesPatternA(std::u16string_view text)
{
    if (text.size() > kMaxPatternInput)
        return false;
    // The pattern is compiled once, on the first call, and kept for later ones. regex_match must
    // cover the whole text, so a match inside longer input does not count.
    static const std::regex pattern(kPatternA);
    return std::regex_match(sr::Utf16ToUtf8(text), pattern);
}

// Accepts UTF-16 units from 0x4E00 to 0x9FA5 and spaces. One digit, Latin letter or other sign is
// enough to refuse, and so is a character outside the basic plane, whose surrogates lie above
// 0x9FA5. An empty text passes, which is why CheckB tests for that first.
bool PrizeExchangeForm::IsFullName(std::u16string_view text)
{
    int32_t digits = 0, letters = 0, others = 0;
    for (const char16_t unit : text)
    {
        if (unit >= u'0' && unit <= u'9')
            ++digits;
        else if ((unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z'))
            ++letters;
        else if (unit != u' ' && (unit < 0x4E00 || unit > 0x9FA5))
            ++others;
    }
    return digits == 0 && letters == 0 && others == 0;
}

bool PrizeExchangeForm::CheckA()
{
    if (valueA.empty())
    {
        ShowShopTip(kTipA1);
        return false;
    }
    if (MatchesPatternA(valueA))
        return true;
    ShowShopTip(kTipA2);
    return false;
}

bool PrizeExchangeForm::CheckB()
{
    if (!valueB.empty() && IsFullName(valueB))
        return true;
    ShowShopTip(kTipB);
    return false;
}

bool PrizeExchangeForm::CheckC()
{
    if (!valueC.empty())
        return true;
    ShowShopTip(kTipC);
    return false;
}

void PrizeExchangeForm::Submit()
{
    // Stops at the first failing check, so one tip is shown at a time, in the order B, A, C. The
    // checks read the values stored at the end of an edit, not the inputs' current text.
    if (!CheckB() || !CheckA() || !CheckC())
        return;
    const sr::Ref<sr::String> waiting = sr::String::New(std::u16string_view(kWaitingTip));
    // Stays up while the request runs; OnReply hides it before it shows the result.
    TipPanel::Show(waiting.Get(), true, false, false, 0);
    SendRequest();
}

void PrizeExchangeForm::SendRequest()
{
    const std::string url = sr::Utf16ToUtf8(ServiceUrls::get_Instance().GetServiceUrl());
    // Keeps a second submit from sending the same exchange twice. The check goes by url and action
    // name, which is why the request gets that action as its key below.
    if (GamePlatform::HttpRequest::IsRunning(url, HallWeb::kPrizeExchangeAction))
    {
        GameCore::Log("an exchange is still on its way", kTag);
        return;
    }
    // The callback holds the cell and not the form itself, because the form may be destroyed
    // before the reply arrives.
    const std::shared_ptr<PrizeExchangeForm*> live = m_Live;
    const std::shared_ptr<GamePlatform::HttpRequest> request =
        GamePlatform::HttpRequest::Get(url, [live](GamePlatform::HttpRequest& finished) { OnReply(live, finished); });
    if (!request)
        return;
    const sr::Ref<GameCore::IUserInfo> user = GameCore::CurrentUser::get_Instance()->get_UserData();
    request->set_Key(HallWeb::kPrizeExchangeAction);
    request->AddParameter(HallWeb::kServiceActionParameter, HallWeb::kPrizeExchangeAction);
    // Without a user the id is sent as 0, and likewise the prize id below when no prize is set.
    request->AddParameter(HallWeb::kServiceUserParameter, std::to_string(user ? user->get_UserId() : 0));
    request->AddParameter(HallWeb::kPrizeExchangePrize, std::to_string(prizeView ? prizeView->Prize().id : 0));
    request->AddParameter(HallWeb::kPrizeExchangeNote, sr::Utf16ToUtf8(valueC));
    request->AddParameter(HallWeb::kPrizeExchangeName, sr::Utf16ToUtf8(valueB));
    request->AddParameter(HallWeb::kPrizeExchangePhone, sr::Utf16ToUtf8(valueA));
    request->AddParameter(HallWeb::kPrizeExchangeEmpty, "");
    // Comes last, so that the key and all parameters are in place before the request's thread uses
    // them.
    request->StartThread();
}

void PrizeExchangeForm::OnReply(const std::shared_ptr<PrizeExchangeForm*>& live, GamePlatform::HttpRequest& request)
{
    // The general tip is the starting value, so a failed request needs no branch of its own.
    PrizeExchangeOutcome outcome{kTipF};
    if (!request.IsError)
    {
        GameCore::Log("[exchange][reply] " + request.get_Text(), kTag);
        // Catches what the parsing throws, so that an unreadable reply ends in a tip and the
        // main-thread part below still runs to hide the waiting tip.
        try
        {
            outcome = ReadExchangeReply(sr::Utf8ToUtf16(request.get_Text()));
        }
        catch (const std::exception& error)
        {
            GameCore::LogWithStack(std::string("the exchange reply is unreadable: ") + error.what(), kTag);
            outcome = {kTipF};
        }
    }
    // The cell is read inside the main-thread call and not before it, so the form cannot be
    // destroyed between the check and its use. The outcome is copied in, and its tip points to a
    // constant.
    GamePlatform::ThreadUtil::RunOnMainThreadAndWait([live, outcome] {
        PrizeExchangeForm* self = *live;
        TipPanel::Hide();
        if (outcome.storePoints)
        {
            const sr::Ref<GameCore::IUserInfo> user = GameCore::CurrentUser::get_Instance()->get_UserData();
            // The points belong to the user and are stored even when the form is gone; the refresh
            // below is what needs the form. The cast gives null for a missing user or one without
            // this interface.
            if (auto* wallet = dynamic_cast<GameCore::IUserExtra*>(user.Get()))
                wallet->set_Number16(outcome.points);
            if (self && KolviEngine::Object::IsTruthy(self) && self->centre)
                self->centre->RefreshPoints();
        }
        if (outcome.tip)
            ShowShopTip(outcome.tip);
    });
}
} // namespace GameHall::UI
