/*
 * Drives the landlord table's chat window: typed lines, quick phrases, faces and voice messages.
 * Outgoing texts go to `GameController::SendChat`; incoming ones arrive as notices in
 * `OnNotification`, which checks them and hands them on to be added as clones of a line template.
 * `LineCount` numbers the lines and sets how far the list moves up. Voice lines register their
 * fill image by message number, and `PlayVoice` uses that map to animate the right line until the
 * player reports the end. `Bind` must have run first, as it finds the scene parts the other
 * methods use.
 */
#include "Game/Games/Landlord/ChatPanel.h"

#include <algorithm>
#include <optional>

#include "Game/Core/Common/ComponentUtil.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Games/Landlord/CardLogic.h"
#include "Game/Games/Landlord/ChatControls.h"
#include "Game/Games/Landlord/GameController.h"
#include "Game/Games/Landlord/NotifyCenter.h"
#include "Game/Games/Landlord/SeatFiguresPanel.h"
#include "Game/Games/Landlord/SeatInfoPanel.h"
#include "Game/Games/Landlord/TableAssetLoader.h"
#include "Game/Games/Landlord/TableNotices.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Sound/VoicePlayer.h"
#include "ScriptAPI/Core/Services.h"

namespace Landlord
{
namespace ChatWindow
{
constexpr const char* kChatOwner = "Landlord chat";
constexpr int32_t kChatBundle = 0;
// A received chat's values: the sender, the phrase mark (-1 for typed texts and faces) and the
// phrase number.
constexpr size_t kChatValues = 3;
constexpr int64_t kTypedMark = -1;

void Show(KolviEngine::Transform* object, bool shown)
{
    if (object)
        object->get_gameObject()->SetActive(shown);
}

// The search resumes at the place of the erasure, so a part formed by joining the two remaining
// sides there is not looked for further back. `part` must not be empty, since an empty match would
// never advance.
void RemoveAll(std::string& text, std::string_view part)
{
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
}

// At most the field's limit of UTF-16 units, cut where a whole character ends.
sr::Ref<sr::String> Bounded(sr::String* text)
{
    const std::u16string_view view = text->View();
    if (view.size() <= size_t(LandlordChatPanel::kInputLimit))
        return sr::Ref<sr::String>(text);
    size_t kept = size_t(LandlordChatPanel::kInputLimit);
    // A unit from 0xD800 to 0xDBFF is the first half of a surrogate pair. If it is the last one
    // kept, its second half lies beyond the cut, so it is dropped too and the result is one unit
    // shorter than the limit.
    if (view[kept - 1] >= 0xD800 && view[kept - 1] <= 0xDBFF)
        --kept;
    return sr::String::New(std::u16string(view.substr(0, kept)));
}

// Text buttons carry their number as a string: "7" gives 7. Null, an object of another type or
// text that is no whole number gives no value, which callers must test.
std::optional<int32_t> WholeParameter(sr::Object* parameter)
{
    const auto* text = parameter ? sr::As<sr::String>(parameter) : nullptr;
    return text ? GameCore::ParseWhole<int32_t>(text->View()) : std::nullopt;
}

sr::Ref<sr::Object> ExpressionArgument(int32_t chair, int32_t phrase)
{
    // The phrase takes the upper 32 bits and the chair the lower ones: chair 2 with phrase 3 gives
    // 3 * 4294967296 + 2 = 12884901890. The chair passes through `uint32_t` first, because a chair
    // of -1 widened with its sign would set all the upper bits and overwrite the phrase.
    return BoxArgument<int64_t>(int64_t(uint64_t(uint32_t(phrase)) << 32 | uint32_t(chair)));
}
} // namespace ChatWindow
using namespace ChatWindow;

// The inverse of `Parse`: face 12 becomes the marker, "12" and the end mark, and `Parse` turns
// that back into "12".
std::string ChatFace::TextOf(int32_t face)
{
    return std::string(SeatInfoPanel::kEmoticonMarker) + std::to_string(face) + SeatInfoPanel::kEmoticonEnd;
}

bool ChatFace::Parse(std::string_view text, std::string& faceName)
{
    // The marker counts anywhere in the text. When it is missing, `faceName` is left as it was, so
    // callers may use it only after a true result.
    if (text.find(SeatInfoPanel::kEmoticonMarker) == std::string_view::npos)
        return false;
    faceName = std::string(text);
    RemoveAll(faceName, SeatInfoPanel::kEmoticonMarker);
    RemoveAll(faceName, SeatInfoPanel::kEmoticonEnd);
    return true;
}

KV_REFLECT(LandlordChatPanel, "Kolvi.Game.Landlord", "LandlordChatPanel", GameCore::kGameAssembly)
{
    KV_F(ChatRoot);
    KV_F(Input);
    KV_F(LineTemplate);
    KV_F(ListObject);
    KV_F(SendButton);
    KV_F(ScrollView);
    KV_F(LineContainer);
    KV_F(FaceObject);
    KV_F(VoiceObject);
    KV_F(PhraseButton);
    KV_F(PhraseList);
    KV_F(PhraseTemplate);
    KV_F(WindowButton);
    KV_F(LineCount);
    KV_F(Expanded);
    KV_F(VoicePlaying);
    KV_F(PlayingFill);
    b.Trace(&LandlordChatPanel::VoiceLines);
    b.Trace(&LandlordChatPanel::m_VoiceFill);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(TogglePhraseList);
    KV_M(ToggleWindow);
}

// The position in this list is the phrase's number in chat messages, and it also selects the voice
// clip and the seat expression. Number 1 is "Nice play!"; moving an entry would pair its text with
// another entry's clip and expression.
const std::array<std::string, LandlordChatPanel::kPhrases>& LandlordChatPanel::Phrases()
{
    static const std::array<std::string, kPhrases> phrases = {
        "Hurry up, please!",          "Nice play!",          "Well, that was lucky.", "Don't leave, let's play again!",
        "Sorry, I was away.",         "You two are a team!", "What a hand!",          "I'll think about it...",
        "Let's be friends!",          "Thanks!",             "Good game, everyone!",
    };
    return phrases;
}

LandlordChatPanel* LandlordChatPanel::Instance()
{
    // The reference can outlast the engine object it points to, so a destroyed panel is reported
    // as null here.
    return KolviEngine::Object::IsTruthy(s_Instance.Get()) ? s_Instance.Get() : nullptr;
}

void LandlordChatPanel::OnDestroy()
{
    // If another panel has bound itself in the meantime, the reference is that panel's and stays.
    if (s_Instance.Get() == this)
        s_Instance = nullptr;
}

// Meant to run once for each panel: a second run would add another end-edit listener, further
// picker and recorder components and a second set of phrase items. Parts that are not found stay
// null, and the other methods test for that.
void LandlordChatPanel::Bind()
{
    using GameCore::FindChildComponentLogged;
    using GameCore::FindChildLogged;
    s_Instance = sr::Ref<LandlordChatPanel>(this);
    LineCount = 0;
    KolviEngine::Transform* root = get_transform().Get();
    Input = FindChildComponentLogged<KolviEngine::UI::InputField>(root, kInput, kChatOwner);
    if (Input)
    {
        Input->set_characterLimit(kInputLimit);
        Input->get_onEndEdit()->AddListener(
            KolviEngine::EngineAction<sr::Ref<sr::String>>::Bind<&LandlordChatPanel::SendTypedText>(this));
    }
    ChatRoot = GameCore::FindChildObjectLogged(root, kChatRoot, kChatOwner);
    // The window parts start as the scene has them, so that two presses always give them back.
    Expanded = ChatRoot && ChatRoot->get_activeSelf();
    LineTemplate = FindChildLogged(root, kLineTemplate, kChatOwner);
    ListObject = FindChildLogged(root, kList, kChatOwner);
    ScrollView = FindChildComponentLogged<KolviEngine::UI::ScrollRect>(root, kList, kChatOwner);
    LineContainer = FindChildLogged(root, kLines, kChatOwner);
    // Sending happens when the field's editing ends; the button only ends it.
    SendButton = FindChildComponentLogged<KolviEngine::UI::Button>(root, kSend, kChatOwner);
    FaceObject = FindChildLogged(root, kFaces, kChatOwner);
    if (FaceObject)
        FaceObject->get_gameObject()->AddComponent<FacePicker>();
    VoiceObject = FindChildLogged(root, kVoice, kChatOwner);
    if (VoiceObject)
        VoiceObject->get_gameObject()->AddComponent<VoiceRecordButton>();
    PhraseButton = FindChildComponentLogged<KolviEngine::UI::Button>(root, kPhraseButton, kChatOwner);
    GameCore::BindButton<&LandlordChatPanel::TogglePhraseList>(PhraseButton.Get(), this);
    PhraseList = GameCore::FindChildObjectLogged(root, kPhraseList, kChatOwner);
    PhraseTemplate = GameCore::FindChildObjectLogged(root, kPhraseTemplate, kChatOwner);
    // Hidden so that only the clones made from it are seen; `BuildPhraseItems` shows each clone
    // itself.
    if (PhraseTemplate)
        PhraseTemplate->SetActive(false);
    // Needs `PhraseTemplate`, so it has to come after the lookup above.
    BuildPhraseItems();
    WindowButton = FindChildComponentLogged<KolviEngine::UI::Button>(root, kWindowButton, kChatOwner);
    GameCore::BindButton<&LandlordChatPanel::ToggleWindow>(WindowButton.Get(), this);
}

void LandlordChatPanel::BuildPhraseItems()
{
    if (!PhraseTemplate)
        return;
    KolviEngine::Transform* parent = PhraseTemplate->get_transform()->get_parent().Get();
    // One callback serves all the items, because each button passes its own text as the parameter
    // and that text is the phrase number.
    const sr::Ref<GameCore::TextCallback> clicked = GameCore::TextCallback::FromLambda(
        [this](sr::Ref<sr::Object> parameter) { OnPhraseClicked(std::move(parameter)); });
    for (size_t i = 0; i < kPhrases; ++i)
    {
        const sr::Ref<KolviEngine::GameObject> item = KolviEngine::Object::Instantiate<KolviEngine::GameObject>(PhraseTemplate.Get());
        KolviEngine::Transform* transform = item->get_transform().Get();
        transform->SetParent(parent, false);
        transform->set_localScale(KolviEngine::Vector3(1.0f, 1.0f, 1.0f));
        item->SetActive(true);
        const sr::Ref<GameCore::TextButton> button = item->AddComponent<GameCore::TextButton>();
        // The button's text is the index, not the wording; `OnPhraseClicked` parses it back. The
        // wording goes into the item's text part below.
        button->Text = sr::String::FromUtf8(std::to_string(i));
        button->Clicked = clicked;
        GameCore::ShowText(GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(transform, kPhraseText, kChatOwner).Get(),
                           Phrases()[i]);
    }
}

// The names listed here have to match the branches of `OnNotification`: a notice handled there but
// not listed here would not be asked for.
void LandlordChatPanel::GetNotificationNames()
{
    NameList.emplace_back(Notice::ChatText);
    NameList.emplace_back(Notice::ChatVoice);
}

void LandlordChatPanel::OnNotification(std::string_view name, sr::Object* argument)
{
    if (name == Notice::ChatText)
    {
        // An argument that is missing or of another type is dropped without a log entry, unlike a
        // voice notice, which is logged.
        if (const auto* chat = argument ? sr::As<GameHall::RoomChatEvent>(argument) : nullptr)
            ShowTextMessage(*chat);
    }
    else if (name == Notice::ChatVoice)
    {
        const auto* voice = argument ? sr::As<GameHall::VoiceMessageEvent>(argument) : nullptr;
        // The first value is the sender's user number and the second the voice message number;
        // both have to be present before they are read.
        if (voice && voice->Values.size() >= 2)
            ShowVoiceMessage(int32_t(voice->Values[0]), int32_t(voice->Values[1]));
        else
            GameCore::Log("A voice message without its sender and number", kChatOwner);
    }
}

void LandlordChatPanel::SendTypedText(sr::Ref<sr::String> text)
{
    // Editing can end with nothing typed, and an empty line is not sent.
    if (!text || text->Length() == 0)
        return;
    // The length is limited again here, as it also is for received texts in `ShowTextMessage`.
    GameController::Instance()->SendChat(Bounded(text.Get()).Get(), 0, -1);
}

void LandlordChatPanel::TogglePhraseList()
{
    if (PhraseList)
        PhraseList->SetActive(!PhraseList->get_activeSelf());
}

void LandlordChatPanel::HidePhraseList()
{
    if (PhraseList)
        PhraseList->SetActive(false);
}

void LandlordChatPanel::ToggleWindow()
{
    // `Expanded` is the state that counts, not the active flags of the parts. All of them are set
    // to the same value, so parts that started out of step agree after the first press.
    const bool shown = !Expanded;
    if (ChatRoot)
        ChatRoot->SetActive(shown);
    ChatWindow::Show(ListObject.Get(), shown);
    ChatWindow::Show(FaceObject.Get(), shown);
    ChatWindow::Show(VoiceObject.Get(), shown);
    Expanded = !Expanded;
}

void LandlordChatPanel::OnPhraseClicked(sr::Ref<sr::Object> parameter)
{
    const std::optional<int32_t> index = WholeParameter(parameter.Get());
    // Valid numbers run from 0 to `kPhrases` - 1. The check has to come before the cast to
    // `size_t` below, where a negative number would become a huge index.
    if (!index || *index < 0 || *index >= int32_t(kPhrases))
        return GameCore::Log("A phrase item without a phrase number", kChatOwner);
    HidePhraseList();
    const sr::Ref<GameController> controller = GameController::Instance();
    const sr::Ref<GameCore::IUserInfo> me = controller->GetMyPlayer();
    // Without a record of the own player the id is 0, and the chair lookup and the sent message
    // both use that.
    const int32_t ownId = me ? me->get_UserId() : 0;
    // The own seat's expression is posted directly, without waiting for the message to come back.
    // The value holds both chair and phrase, as packed by `ExpressionArgument`.
    NotifyCenter::Post(SeatFiguresPanel::kExpression, ExpressionArgument(controller->FindChairByUserId(ownId), *index).Get());
    controller->SendChat(sr::Autorelease(sr::String::FromUtf8(Phrases()[size_t(*index)])), *index, ownId);
}

void LandlordChatPanel::ShowTextMessage(const GameHall::RoomChatEvent& chat)
{
    if (Input)
        Input->set_text(sr::String::Empty().Get());
    // All three values are read below, so a shorter message is dropped before the first read.
    if (chat.Values.size() < kChatValues)
        return GameCore::Log("A chat line without its sender and phrase", kChatOwner);
    const int32_t senderId = int32_t(chat.Values[0]);
    const int64_t mark = chat.Values[1];
    const int64_t phrase = chat.Values[2];
    const sr::Ref<GameController> controller = GameController::Instance();
    const sr::Ref<GameCore::IUserInfo> sender = controller->GetPlayerByUserId(senderId);
    // The line needs the sender's nickname and portrait, so a message from someone who is not at
    // the table cannot be shown.
    if (!sender)
        return GameCore::Log("A chat line from user " + std::to_string(senderId) + ", who is not at the table", kChatOwner);
    const sr::Ref<KolviEngine::Transform> line =
        AddLine(GameCore::Utf8(sender->get_NickName().Get()), sender->get_PortraitFlag());
    // A message without text still gets its line, with an empty string. Longer texts are cut to
    // the limit that typed ones have.
    std::string text = chat.Text ? GameCore::Utf8(Bounded(chat.Text.Get()).Get()) : std::string();
    // The line is null without a template; the phrase's clip and expression below still follow in
    // that case.
    if (line)
        FillTextLine(line.Get(), text);
    ScrollToNewest();
    // Typed texts and faces end here; only quick phrases have a clip and an expression.
    if (mark == kTypedMark)
        return;
    // Checked in 64 bits, so a large number cannot wrap into the valid range through the casts to
    // `int32_t` below.
    if (phrase < 0 || phrase >= int64_t(kPhrases))
        return GameCore::Log("A quick phrase numbered " + std::to_string(phrase) + " is none of the " +
                                 std::to_string(kPhrases),
                             kChatOwner);
    // The clip's name is a base number plus the phrase: for phrase 3 of a sender with the portrait
    // flag it is `kFlaggedVoiceBase` + 3, otherwise `kPlainVoiceBase` + 3.
    LastVoice = std::to_string((sender->get_PortraitFlag() ? kFlaggedVoiceBase : kPlainVoiceBase) + int32_t(phrase));
    TableAssetLoader::get_Instance().PlayClip(LastVoice);
    NotifyCenter::Post(SeatFiguresPanel::kExpression, ExpressionArgument(controller->FindChairByUserId(senderId), int32_t(phrase)).Get());
}

void LandlordChatPanel::ShowVoiceMessage(int32_t senderId, int32_t voiceId)
{
    const sr::Ref<GameCore::IUserInfo> sender = GameController::Instance()->GetPlayerByUserId(senderId);
    if (!sender)
        return GameCore::Log("A voice message from user " + std::to_string(senderId) + ", who is not at the table", kChatOwner);
    const sr::Ref<KolviEngine::Transform> line = AddLine(GameCore::Utf8(sender->get_NickName().Get()), sender->get_PortraitFlag());
    if (line)
        FillVoiceLine(line.Get(), voiceId);
    ScrollToNewest();
}

// Returns the new line with its name and portrait filled in, for `FillTextLine` or `FillVoiceLine`
// to complete, or null without a template. Callers scroll afterwards.
sr::Ref<KolviEngine::Transform> LandlordChatPanel::AddLine(const std::string& nickname, bool voiceSet)
{
    if (!LineTemplate)
        return nullptr;
    const sr::Ref<KolviEngine::GameObject> line =
        KolviEngine::Object::Instantiate<KolviEngine::GameObject>(LineTemplate->get_gameObject().Get());
    // Named with the count before it is raised, so the first line has number 0. `FindLine` builds
    // the same name to find it again.
    line->set_name(sr::String::FromUtf8(kLinePrefix + std::to_string(LineCount)).Get());
    KolviEngine::Transform* transform = line->get_transform().Get();
    transform->SetParent(LineTemplate->get_parent().Get(), false);
    transform->set_localScale(KolviEngine::Vector3(1.0f, 1.0f, 1.0f));
    GameCore::ShowText(GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(transform, kLineName, kChatOwner).Get(), nickname);
    if (const sr::Ref<KolviEngine::UI::Image> portrait =
            GameCore::FindChildComponentLogged<KolviEngine::UI::Image>(transform, kLinePortrait, kChatOwner))
    {
        // The portrait follows the same flag as the phrase clips: true takes the first voice
        // prefix, false the second.
        const std::string sprite = std::string(CardLogic::kVoicePrefixes[voiceSet ? 0 : 1]) + kPortraitSuffix;
        portrait->set_sprite(GameCore::ResourceLoader::get_Instance().LoadSprite(sprite, kChatBundle).Get());
    }
    line->SetActive(true);
    ++LineCount;
    if (LineCount > kVisibleLines && LineContainer)
    {
        KolviEngine::Vector3 at = LineContainer->get_localPosition();
        // The offset is computed from the total, not added to the old position, so it cannot
        // drift. Two lines more than `kVisibleLines` put the container at twice `kLineHeight`.
        at.y = float(LineCount - kVisibleLines) * kLineHeight;
        LineContainer->set_localPosition(at);
    }
    return sr::Ref<KolviEngine::Transform>(transform);
}

void LandlordChatPanel::FillTextLine(KolviEngine::Transform* line, const std::string& text)
{
    // The template holds the parts for every kind of line, so the voice part is hidden before
    // either the text or the face is shown.
    ChatWindow::Show(GameCore::FindChildLogged(line, kLineVoice, kChatOwner).Get(), false);
    const sr::Ref<KolviEngine::UI::Text> textPart = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(line, kLineText, kChatOwner);
    std::string faceName;
    if (!ChatFace::Parse(text, faceName))
    {
        if (textPart)
        {
            textPart->get_gameObject()->SetActive(true);
            GameCore::ShowText(textPart.Get(), text);
        }
        return;
    }
    if (textPart)
        textPart->get_gameObject()->SetActive(false);
    GameCore::Log("Chat face " + faceName, kChatOwner);
    if (const sr::Ref<KolviEngine::UI::Image> face = GameCore::FindChildComponentLogged<KolviEngine::UI::Image>(line, kLineFace, kChatOwner))
    {
        face->set_sprite(
            GameCore::ResourceLoader::get_Instance().LoadSprite(SeatInfoPanel::kEmoticonPrefix + faceName, kChatBundle).Get());
        // Has to follow `set_sprite`, because the size is taken from the sprite that is set at
        // that moment.
        face->SetNativeSize();
        face->get_gameObject()->SetActive(true);
    }
}

void LandlordChatPanel::FillVoiceLine(KolviEngine::Transform* line, int32_t voiceId)
{
    // A voice line shows no text, so the text part is hidden even if the voice part turns out to
    // be missing.
    if (const sr::Ref<KolviEngine::Transform> textPart = GameCore::FindChildLogged(line, kLineText, kChatOwner))
        ChatWindow::Show(textPart.Get(), false);
    const sr::Ref<KolviEngine::Transform> voicePart = GameCore::FindChildLogged(line, kLineVoice, kChatOwner);
    if (!voicePart)
        return;
    ChatWindow::Show(voicePart.Get(), true);
    // A button already on the template comes along with the clone and is reused; a second one
    // would leave two components on the same object.
    sr::Ref<GameCore::TextButton> button = voicePart->get_gameObject()->GetComponent<GameCore::TextButton>();
    if (!button)
        button = voicePart->get_gameObject()->AddComponent<GameCore::TextButton>();
    // The message number travels as the button's text, and `PlayVoice` parses it back on the
    // click.
    button->Text = sr::String::FromUtf8(std::to_string(voiceId));
    button->Clicked = GameCore::TextCallback::FromLambda([this](sr::Ref<sr::Object> parameter) { PlayVoice(std::move(parameter)); });
    // A number seen again is the newer line's.
    VoiceLines[voiceId] = GameCore::FindChildComponentLogged<KolviEngine::UI::Image>(line, kLineVoiceFill, kChatOwner);
}

void LandlordChatPanel::ScrollToNewest()
{
    // Value 0 is the end of the list where the newest line stands. A view without a vertical
    // scrollbar is left as it is.
    if (ScrollView)
        if (const sr::Ref<KolviEngine::UI::Scrollbar> bar = ScrollView->get_verticalScrollbar())
            bar->set_value(0.0f);
}

void LandlordChatPanel::PlayVoice(sr::Ref<sr::Object> parameter)
{
    const std::optional<int32_t> voiceId = WholeParameter(parameter.Get());
    // The number is checked before the player is asked, so a bad parameter leaves a running voice
    // and its animation untouched.
    if (!voiceId)
        return GameCore::Log("A voice line without its message number", kChatOwner);
    const sr::Ref<GamePlatform::VoicePlayer> player = GamePlatform::BehaviourSingleton<GamePlatform::VoicePlayer>::get_Instance();
    if (!player)
        return;
    // The player outlives the table: its end finds the panel only while the panel lives.
    player->PlayVoiceById(*voiceId, [self = sr::Ref<LandlordChatPanel>(this)](int32_t) {
        if (KolviEngine::Object::IsTruthy(self.Get()))
            self->StopVoice();
    });
    VoicePlaying = true;
    const auto found = VoiceLines.find(*voiceId);
    // A number without a registered line gives null. The voice still plays, and the fill routine
    // ends at its first check.
    PlayingFill = found == VoiceLines.end() ? nullptr : found->second;
    // The previous routine is stopped first; it reads `PlayingFill` anew at each step and would
    // otherwise drive the new line's image along with the new routine.
    if (m_VoiceFill)
        StopCoroutine(m_VoiceFill.Get());
    m_VoiceFill = StartCoroutine(VoiceFillRoutine(sr::Ref<LandlordChatPanel>(this)));
}

sr::Enumerator LandlordChatPanel::VoiceFillRoutine(sr::Ref<LandlordChatPanel> panel)
{
    // The image belongs to a line that may be destroyed during the wait, so it is tested again
    // before each write. The counted `panel` parameter keeps the panel object alive across the
    // waits.
    while (panel->VoicePlaying && KolviEngine::Object::IsTruthy(panel->PlayingFill.Get()))
    {
        // The fill is a random amount at each step, not a measured level, so it only shows that a
        // voice is playing.
        panel->PlayingFill->set_fillAmount(KolviEngine::Random::Range(0.0f, 1.0f));
        co_yield sr::New<KolviEngine::WaitForSeconds>(kVoiceFillSeconds);
    }
}

void LandlordChatPanel::StopVoice()
{
    // Runs when the player reports the end of a voice. Besides the flag, the coroutine is stopped
    // directly, so that it does not sit out its last wait.
    VoicePlaying = false;
    if (m_VoiceFill)
        StopCoroutine(m_VoiceFill.Get());
    m_VoiceFill = nullptr;
    // A full image is the resting state; without this the line would keep the last random amount.
    if (KolviEngine::Object::IsTruthy(PlayingFill.Get()))
        PlayingFill->set_fillAmount(1.0f);
}

// Walks the template's siblings and compares names, so its cost grows with the number of lines.
// Number 0 is the first line added; a number that was not given out yields null.
sr::Ref<KolviEngine::Transform> LandlordChatPanel::FindLine(int32_t number) const
{
    if (!LineTemplate)
        return nullptr;
    const sr::Ref<KolviEngine::Transform> parent = LineTemplate->get_parent();
    const std::string wanted = kLinePrefix + std::to_string(number);
    for (int32_t i = 0; parent && i < parent->get_childCount(); ++i)
    {
        const sr::Ref<KolviEngine::Transform> child = parent->GetChild(i);
        // The template stands among the lines under the same parent and is left out, whatever its
        // name.
        if (child.Get() != LineTemplate.Get() && GameCore::Utf8(child->get_name().Get()) == wanted)
            return child;
    }
    return nullptr;
}
} // namespace Landlord
