#pragma once
// The banker seat at the banker table: applying for it and leaving it with their two buttons, the
// panel of the current banker, the list of waiting players and the list's sliding panel, and the
// bank panel that moves gold between hand and bank (main 107). Models and logic are
// `SimpleSingleton`s or plain statics, views reached through `SimpleBehaviourSingleton`; views
// bind their children by fixed names at start (a missing one is one error line). Main thread.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "Game/Games/BankerAreas/BankerRecords.h"
#include "Game/Platform/Runtime/Singleton.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/InputField.h"
#include "UI/Controls/Toggle.h"
#include "UI/Graphics/Text.h"

namespace BankerAreas
{
// Only the queue's first entries are looked at.
inline constexpr size_t kQueueExamined = 180;

class BankerApplyLogic
{
public:
    static bool IsQueuedOrBanker();
    static void Apply();
    static void Cancel();
    static void RefreshButtons();
    // The own gold as the own panel shows it; none without a number there.
    static std::optional<int64_t> OwnShownGold();
};

// "Apply" and "Cancel".
class BankerApplyButtons final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BankerApplyButtons, KolviEngine::UserBehaviour)
public:
    void Start();
    void Show(bool canApply);
    sr::Ref<KolviEngine::GameObject> applyButton;
    sr::Ref<KolviEngine::GameObject> cancelButton;
};

class BankerInfoModel final : public GamePlatform::SimpleSingleton<BankerInfoModel>
{
public:
    // A seated banker's name, score, gold (the override when not 0) and rounds; an empty chair
    // blanks the panel and keeps the model.
    void Set(int32_t chair, int64_t score, int32_t rounds, int32_t goldOverride);
    void SetPlayer(int32_t chair, int64_t score);
    void SetAll(const std::u16string& name, int64_t score, int64_t gold, int32_t rounds);
    // Shown only while the rounds are not 0.
    void Refresh();

    std::u16string bankerName;
    int64_t bankerScore = 0;
    int64_t bankerGold = 0;
    int32_t bankerRounds = 0;
};

// "Name", "Score", "Gold", "Rounds".
class BankerInfoView final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BankerInfoView, KolviEngine::UserBehaviour)
public:
    void Start();
    void SetTexts(const std::u16string& name, const std::string& score, const std::string& gold, int32_t rounds);
    void SetScore(const std::string& score);
    sr::Ref<KolviEngine::UI::Text> nameText;
    sr::Ref<KolviEngine::UI::Text> scoreText;
    sr::Ref<KolviEngine::UI::Text> goldText;
    sr::Ref<KolviEngine::UI::Text> roundsText;
};

class BankerQueueModel final : public GamePlatform::SimpleSingleton<BankerQueueModel>
{
public:
    void SetQueue(const std::array<int16_t, kQueueLength>& chairs);
    void Refresh();
    std::array<int16_t, kQueueLength> queue{};
};

// The rows under "Content", cloned from the inactive "Row" (its texts "Name" and "Gold").
class BankerQueueList final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BankerQueueList, KolviEngine::UserBehaviour)
public:
    void Start();
    void Clear();
    void AddRow(const std::u16string& name, const std::string& gold);
    sr::Ref<KolviEngine::Transform> content;
    sr::Ref<KolviEngine::GameObject> rowTemplate;
};

// The sliding list (its own transform) with "Content" shown only while open; taken as open until
// the first hide.
class BankerQueuePanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BankerQueuePanel, KolviEngine::UserBehaviour)
public:
    static constexpr float kOpenY = -152.0f;
    static constexpr float kClosedY = -70.0f;
    static constexpr float kSeconds = 0.4f;

    void Awake();
    void Start();
    void Show();
    void Hide();
    sr::Ref<KolviEngine::Transform> panel;
    sr::Ref<KolviEngine::GameObject> contentObject;
    bool open = true;
};

// The bank at the table: "Root" with "InHand", "InBank", the inputs "Amount" and "Password", the
// mode toggle "Mode" (on: deposit) and the labels "WithdrawLabel", "DepositLabel", "WithdrawLabel2".
class BankPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BankPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char16_t* kNotInIdle = u"游戏进行中，不能操作银行";
    static constexpr const char16_t* kBadAmount = u"请输入正确的金额";
    static constexpr const char16_t* kShortInBank = u"银行存款不足";
    static constexpr const char16_t* kShortInHand = u"携带金币不足";
    static constexpr const char16_t* kNoPassword = u"请输入银行密码";
    static constexpr const char16_t* kDone = u"银行操作成功";
    static constexpr const char16_t* kEmptyAmount = u"0";

    static int64_t GoldInHand();
    static int64_t GoldInBank();

    void Start();
    void Open();
    void Close();
    void Reset(int64_t inHand, int64_t inBank);
    void SetBalances(int64_t inHand, int64_t inBank);
    void OnModeChanged();
    void AddAmount(int64_t increment);
    void Confirm();
    // The amount field as a number (an empty field is 0); none for a text that is no number.
    std::optional<int64_t> ReadAmount() const;
    bool IsDeposit() const { return modeToggle && modeToggle->get_isOn(); }

    sr::Ref<KolviEngine::GameObject> root;
    sr::Ref<KolviEngine::UI::Text> inHandText;
    sr::Ref<KolviEngine::UI::Text> inBankText;
    sr::Ref<KolviEngine::UI::InputField> amountInput;
    sr::Ref<KolviEngine::UI::InputField> passwordInput;
    sr::Ref<KolviEngine::UI::Toggle> modeToggle;
    sr::Ref<KolviEngine::GameObject> withdrawLabel;
    sr::Ref<KolviEngine::GameObject> depositLabel;
    sr::Ref<KolviEngine::GameObject> withdrawLabel2;
};
} // namespace BankerAreas
