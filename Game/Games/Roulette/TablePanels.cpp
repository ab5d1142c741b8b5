#include "Game/Games/Roulette/TablePanels.h"

#include <algorithm>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Games/Roulette/GameController.h"
#include "Game/Games/Roulette/RouletteTable.h"
#include "Game/Games/Roulette/RouletteWheelOrder.h"
#include "Game/Games/Roulette/TableVoice.h"
#include "Host/Tween/Tween.h"
#include "ScriptAPI/Core/Services.h"

namespace Roulette
{
KV_REFLECT(NumberBoard, "Kolvi.Game.Roulette", "NumberBoard", GameCore::kGameAssembly)
{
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

namespace
{
constexpr const char* kPanelTag = "Roulette";

sr::Ref<sr::String> Text(const std::string& text) { return sr::String::FromUtf8(text); }

// The shown width of a rectangle (0 without one).
float WidthOf(KolviEngine::RectTransform* rect) { return rect ? rect->get_rect().width : 0.0f; }

void SlideX(KolviEngine::Transform* transform, float x, float seconds)
{
    Tweening::DOLocalMoveX(transform, x, seconds);
}
} // namespace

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

void NumberBoard::Add(int32_t number)
{
    while (int32_t(numbers.size()) >= capacity && !numbers.empty())
        numbers.erase(numbers.begin());
    numbers.push_back(number);
    Refresh();
}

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
    number = shown;
    slot = at;
    Apply();
    SlideIn();
}

void ResultPanel::Next()
{
    slot = (slot + 1) % kPocketCount;
    number = RouletteWheelOrder::GetLayout(kLayout)[size_t(slot)];
    stepTime = 9.0f;
    Apply();
}

void ResultPanel::Apply()
{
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

void ResultPanel::SlideIn() { SlideX(get_transform().Get(), get_transform()->get_localPosition().x + kSlide, kSlideSeconds); }

void ResultPanel::SlideOut() { SlideX(get_transform().Get(), get_transform()->get_localPosition().x - kSlide, kSlideSeconds); }

void TopPanel::Awake()
{
    amountText = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(get_transform().Get(), kAmountName, "TopPanel");
    rect = sr::Ref<KolviEngine::RectTransform>(sr::As<KolviEngine::RectTransform>(get_transform().Get()));
}

void TopPanel::ShowAmount(int64_t amount)
{
    if (amountText)
        amountText->set_text(Text("+" + std::to_string(amount)).Get());
    TableVoice::PlayVoice(kVoiceName);
    SlideIn();
}

void TopPanel::SlideIn() { SlideBy(WidthOf(rect.Get())); }

void TopPanel::Hide() { SlideBy(-WidthOf(rect.Get())); }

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

void MessagePanel::SlideIn()
{
    const float x = WidthOf(parentRect.Get()) * 0.5f - (WidthOf(Box()) * 0.5f + 10);
    const sr::Ref<Tweening::Tweener> tween = Tweening::DOLocalMoveX(get_transform().Get(), x, kSlideSeconds);
    if (autoHide)
        tween->OnComplete(Tweening::TweenCallback::Bind<&MessagePanel::StartAutoHide>(this));
}

void MessagePanel::StartAutoHide()
{
    if (autoHide)
        StartCoroutine(AutoHide());
}

sr::Enumerator MessagePanel::AutoHide()
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(autoHideSeconds);
    SlideOut();
}

void MessagePanel::SlideOut()
{
    const float x = WidthOf(Box()) * 0.5f + 50 + WidthOf(parentRect.Get()) * 0.5f;
    Tweening::DOLocalMoveX(get_transform().Get(), x, kSlideSeconds);
}

void MessagePanel::Hide()
{
    StopAllCoroutines();
    SlideOut();
}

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

std::optional<int32_t> DesignatePanel::DesignatedNumber(const std::string& entry)
{
    if (entry == RouletteWheelOrder::kDoubleZeroText)
        return kDoubleZero;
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

void DesignatePanel::OnConfirm()
{
    const sr::Ref<sr::String> entry = inputText ? inputText->get_text() : nullptr;
    if (const std::optional<int32_t> n = DesignatedNumber(entry ? entry->ToUtf8() : std::string()))
        GameController::get_Instance()->SendDesignateNumber(*n);
    Hide();
}

void DesignatePanel::Show() { get_gameObject()->SetActive(true); }

void DesignatePanel::Hide() { get_gameObject()->SetActive(false); }
} // namespace Roulette
