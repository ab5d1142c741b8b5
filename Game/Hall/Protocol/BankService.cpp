/*
 * Sends the bank's requests and turns their replies into balance changes and events. A request
 * fills a packed record for the signed-in user and hands it to the hall client together with a
 * lambda that leads the reply to its handler here. Balances move on replies, not on requests: an
 * opening sets both, a deposit or withdrawal shifts gold between them, and a transfer lowers the
 * bank's. The opening reply also stores the token that later deposits send, so the bank has to be
 * opened before a deposit can carry one. Withdrawals, transfers and password changes carry digests
 * instead.
 */
#include "Game/Hall/Protocol/BankService.h"

#include <cstring>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Hall/Services/HallRules.h"
#include "Game/Hall/Protocol/HallClient.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/Protocol/ProtocolRecords.h"
#include "Game/Platform/Runtime/SettingsStore.h"
#include "Game/Platform/Runtime/Singleton.h"

namespace GameHall
{
namespace
{
constexpr std::string_view kBankTag = "BankService";
// A param has its meaning per sub only: 2 refuses an opening or a move, but marks a transfer as
// done and a password as changed. These constants must not be shared between handlers.
constexpr int32_t kInfoRefusedParam = 2;
constexpr int32_t kMoveDoneParam = 0;
constexpr int32_t kTransferDoneParam = 2;
constexpr int32_t kRecordsParam = 1;

constexpr const char16_t* kInfoRefusedText = u"银行打开失败";
constexpr const char16_t* kInfoOpenedText = u"银行已打开";
constexpr const char16_t* kWithdrawDoneText = u"取款成功";
constexpr const char16_t* kDepositDoneText = u"存款成功";
constexpr const char16_t* kMoveRefusedText = u"存取失败";
constexpr const char16_t* kTransferRefusedText = u"转账失败";
// Indexed by the reply's param less one, so the order of the entries matters, and the handler has
// to bound the param to 1 or 2 first.
constexpr const char16_t* kPasswordChangedTexts[] = {u"银行密码已修改", u"银行密码已修改，请重新打开银行"};

// The decimal digits of a number, as a display text.
std::u16string Digits(int64_t value)
{
    const std::string digits = std::to_string(value);
    // A number's digits and its minus sign are ASCII, so widening each char gives the same text in
    // UTF-16.
    return std::u16string(digits.begin(), digits.end());
}

// The digest text of a typed password (its hexadecimal digits).
std::u16string DigestText(const std::u16string& password)
{
    // An MD5 digest is 32 hexadecimal digits, which fits the 50-byte digest fields of the bank's
    // records.
    const std::string digest = GamePlatform::Md5HexGbk(password);
    return std::u16string(digest.begin(), digest.end());
}

// A refusal's text names its code: the server's codes have no wording of their own here.
std::u16string RefusalText(const char16_t* what, int32_t param)
{
    // The parentheses build a string first; `what` plus a literal alone would add two pointers and
    // not compile. Param 3 with the transfer wording gives 转账失败（3）.
    return what + (u"（" + Digits(param) + u"）");
}

bool IsMoveRefusal(int32_t param)
{
    // Param 3 is not among them, nor is 6 or above: the caller logs such replies and posts no
    // event.
    return param == 1 || param == 2 || param == 4 || param == 5;
}

// Picks the wording by param. Codes 3, 4, 5 and 9 show the code alone, 6 and 7 add the reply's
// figure, 8 adds the figure and the amount, and the rest share one fixed text without a code.
std::u16string TransferText(int32_t param, const MSG_GP_BANK_TRANSFER& reply, int32_t ownId)
{
    const std::u16string figure = Digits(reply.Figure);
    switch (param)
    {
    case kTransferDoneParam:
        // A done transfer sent by someone else gets an empty text; the caller still posts its
        // event.
        if (reply.SenderId != ownId)
            return {};
        return u"已向 " + GamePlatform::MessageSerializer::BytesToString(reply.TargetName) + u"（ID " + Digits(reply.TargetId) +
               u"）转出 " + Digits(reply.Amount) + u"，" + figure;
    case 3:
    case 4:
    case 5:
    case 9: return RefusalText(kTransferRefusedText, param);
    case 6:
    case 7: return RefusalText(kTransferRefusedText, param) + u"：" + figure;
    case 8: return RefusalText(kTransferRefusedText, param) + u"：" + figure + u"，" + Digits(reply.Amount);
    default: return kTransferRefusedText;
    }
}

sr::Ref<GameCore::IUserInfo> SignedInUser()
{
    // Null when nobody is signed in, so each caller checks before it reads or changes the user.
    return GameCore::CurrentUser::get_Instance()->get_UserData();
}

// The signed-in user's two balances move by the amount: carried gold by `toGold`, the bank the
// other way.
void MoveBalances(int64_t toGold)
{
    // The sum of the two balances stays the same. From 1000 carried and 50 banked, a withdrawal of
    // 20 passes 20 and gives 1020 and 30; a deposit of 20 passes -20 and gives 980 and 70.
    if (const sr::Ref<GameCore::IUserInfo> user = SignedInUser())
    {
        user->set_Balance(user->get_Balance() + toGold);
        user->set_SecondBalance(user->get_SecondBalance() - toGold);
    }
}
} // namespace

KV_REFLECT(BankService, "Kolvi.Game.Hall", "BankService", GameCore::kGameAssembly) {}

BankService& BankService::get_Instance() { return GamePlatform::Singleton<BankService>::get_Instance(); }

// The reply's lambda holds a plain `this`, which does not keep the service alive. An instance that
// can go away, like those the tests make, has to call `Unregister` first; the same holds for the
// other requests.
void BankService::RequestInfo()
{
    GameCore::Log("bank info request", kBankTag);
    if (const sr::Ref<HallClient> hall = HallClient::get_Instance())
        hall->SendEmptyAndListen(kBankMain, kInfoSub, [this](const GamePlatform::NetMessage& message) { OnInfo(message); });
}

void BankService::Deposit(int64_t amount)
{
    GameCore::Log("deposit", kBankTag);
    // A negative amount would ask for a move in the opposite direction, so it stops here together
    // with 0.
    if (amount <= 0)
    {
        GameCore::LogWithStack("no deposit of " + std::to_string(amount), kBankTag);
        return;
    }
    // Before the bank was ever opened the token is zeros, and goes out as such.
    if (LogSwitch::Verbose)
        GameCore::Log("deposit of " + std::to_string(amount), kBankTag);
    SendMove(kDepositKind, amount, Token);
}

void BankService::Withdraw(int64_t amount, const std::u16string& password)
{
    if (amount <= 0)
    {
        GameCore::LogWithStack("no withdrawal of " + std::to_string(amount), kBankTag);
        return;
    }
    // Zeroed first, so the bytes after the 32 digits go out as zeros.
    int8_t digest[MSG_GP_S_BANK_INFO_RES::kTokenLength]{};
    CopyText(digest, DigestText(password));
    SendMove(kWithdrawKind, amount, digest);
}

void BankService::SendMove(int32_t kind, int64_t amount, std::span<const int8_t, MSG_GP_S_BANK_INFO_RES::kTokenLength> secret)
{
    const sr::Ref<GameCore::IUserInfo> user = SignedInUser();
    const sr::Ref<HallClient> hall = HallClient::get_Instance();
    if (!user || !hall)
    {
        GameCore::Log("no bank move without a signed-in user on the hall", kBankTag);
        return;
    }
    MSG_GP_BANK_MOVE record{kind, user->get_UserId(), 0, {}, amount};
    // Copied as raw bytes because a token may fill all 50 without a terminator. The span's fixed
    // extent makes the compiler check that the source is exactly as long as the field.
    std::memcpy(record.Secret, secret.data(), secret.size());
    hall->SendAndListen(kBankMain, kMoveSub, record, [this](const GamePlatform::NetMessage& message) { OnMoveResult(message); });
}

void BankService::Transfer(const std::u16string& targetName, int32_t targetId, bool byId, const std::u16string& password,
                           int64_t amount)
{
    GameCore::Log("transfer of " + std::to_string(amount) + " to " + sr::Utf16ToUtf8(targetName), kBankTag);
    if (amount <= 0)
        return;
    const sr::Ref<GameCore::IUserInfo> user = SignedInUser();
    const sr::Ref<HallClient> hall = HallClient::get_Instance();
    if (!user || !hall)
    {
        GameCore::Log("no transfer without a signed-in user on the hall", kBankTag);
        return;
    }
    MSG_GP_BANK_TRANSFER record{};
    record.SenderId = user->get_UserId();
    record.TargetId = targetId;
    record.Amount = amount;
    // Only a transfer by id is checked against the user's own id. By name the flag stays 0, and
    // the target id is still sent as given.
    if (byId)
    {
        record.ById = 1;
        if (record.SenderId == targetId)
        {
            GameCore::Log("no transfer by id to the user's own id", kBankTag);
            return;
        }
    }
    // A missing nickname goes out as an empty one. If a name is too long for its 50 bytes, the
    // whole transfer is held back, since a shortened name could name another player.
    if (!CopyText(record.SenderName, user->get_NickName() ? std::u16string(user->get_NickName()->View()) : std::u16string()) ||
        !CopyText(record.TargetName, targetName) || !CopyText(record.PasswordDigest, DigestText(password)))
    {
        GameCore::Log("a name of the transfer does not fit its field; nothing sent", kBankTag);
        return;
    }
    hall->SendAndListen(kBankMain, kTransferSub, record,
                        [this](const GamePlatform::NetMessage& message) { OnTransferResult(message); });
}

void BankService::RequestRecords()
{
    if (const sr::Ref<HallClient> hall = HallClient::get_Instance())
        hall->SendEmptyAndListen(kBankMain, kRecordsSub, [this](const GamePlatform::NetMessage& message) { OnRecords(message); });
}

void BankService::ChangePassword(const std::u16string& oldPassword, const std::u16string& newPassword)
{
    const sr::Ref<GameCore::IUserInfo> user = SignedInUser();
    const sr::Ref<HallClient> hall = HallClient::get_Instance();
    if (!user || !hall)
        return;
    MSG_GP_C_BANK_PASSWORD_REQ record{};
    record.UserId = user->get_UserId();
    CopyText(record.OldDigest, DigestText(oldPassword));
    CopyText(record.NewDigest, DigestText(newPassword));
    hall->SendAndListen(kBankMain, kPasswordSub, record,
                        [this](const GamePlatform::NetMessage& message) { OnPasswordResult(message); });
}

void BankService::Unregister()
{
    const sr::Ref<HallClient> hall = HallClient::PeekInstance();
    // Without a hall client there is no registration to take off.
    if (!hall)
        return;
    for (const int32_t sub : {kInfoSub, kTransferSub, kRecordsSub, kMoveSub, kPasswordSub})
        hall->UnregisterHandler(kBankMain, sub);
}

void BankService::OnInfo(const GamePlatform::NetMessage& message)
{
    GameCore::Log("bank info reply " + std::to_string(message.Param()), kBankTag);
    if (message.Param() == kInfoRefusedParam)
    {
        // Passes the stored flag, not false: a refusal after an earlier accepted opening still
        // carries true, with the refusal's text.
        PostResult<BankInfoEvent>(Opened, kInfoRefusedText);
        return;
    }
    // A longer reply is read for its first bytes; a shorter one fails to decode (logged).
    const auto record = GamePlatform::MessageSerializer::BytesToStruct<MSG_GP_S_BANK_INFO_RES>(message.Payload());
    if (!record)
        return;
    // Nothing is changed until the record has been decoded, so a short reply leaves token, value,
    // balances and flag as they were.
    InfoValue = record->Value;
    std::memcpy(Token.data(), record->Token, Token.size());
    // Without a signed-in user the balances are skipped, but the token, the value and the event
    // still follow.
    if (const sr::Ref<GameCore::IUserInfo> user = SignedInUser())
    {
        user->set_SecondBalance(record->BankGold);
        user->set_Balance(record->Gold);
    }
    Opened = true;
    PostResult<BankInfoEvent>(true, kInfoOpenedText);
}

void BankService::OnMoveResult(const GamePlatform::NetMessage& message)
{
    if (message.Param() == kMoveDoneParam)
    {
        // The reply's kind and amount count, whatever was asked.
        const auto record = SizedRecord<MSG_GP_BANK_MOVE>(message);
        // Unlike the opening reply, this one must have exactly the record's 70 bytes; one more or
        // less changes nothing and posts nothing.
        if (!record)
            return;
        // The balances change before the event is posted, so a panel that reads them on the event
        // sees the new figures. A kind other than 1 or 2 does neither.
        if (record->Kind == kWithdrawKind)
        {
            MoveBalances(record->Amount);
            PostResult<BankMoveEvent>(true, kWithdrawDoneText);
        }
        else if (record->Kind == kDepositKind)
        {
            MoveBalances(-record->Amount);
            PostResult<BankMoveEvent>(true, kDepositDoneText);
        }
        return;
    }
    if (IsMoveRefusal(message.Param()))
        PostResult<BankMoveEvent>(false, RefusalText(kMoveRefusedText, message.Param()));
    else
        GameCore::Log("bank move reply " + std::to_string(message.Param()) + " is not shown", kBankTag);
}

void BankService::OnTransferResult(const GamePlatform::NetMessage& message)
{
    const auto record = SizedRecord<MSG_GP_BANK_TRANSFER>(message);
    if (!record)
        return;
    const sr::Ref<GameCore::IUserInfo> user = SignedInUser();
    const bool done = message.Param() == kTransferDoneParam;
    // Only the bank balance falls, because the amount goes to another player and not into the
    // carried gold. The sender is not compared here; it decides the text alone.
    if (done && user)
        user->set_SecondBalance(user->get_SecondBalance() - record->Amount);
    // Every reply of the right size posts an event, refusals included. With nobody signed in the
    // own id counts as 0.
    PostResult<BankTransferEvent>(done, TransferText(message.Param(), *record, user ? user->get_UserId() : 0));
}

void BankService::OnRecords(const GamePlatform::NetMessage& message)
{
    if (message.Param() != kRecordsParam)
        return;
    // The param is checked first, so a reply with another param is passed over without a log line
    // even when it has no payload.
    if (!message.HasPayload())
    {
        GameCore::Log("bank records without a payload", kBankTag);
        return;
    }
    // The records are only checked to be whole; the client keeps none of them.
    if (const auto records = GamePlatform::MessageSerializer::BytesToStructArray<MSG_GP_S_BANK_RECORD>(message.Payload()))
        GameCore::Log(std::to_string(records->size()) + " bank records", kBankTag);
}

void BankService::OnPasswordResult(const GamePlatform::NetMessage& message)
{
    const int32_t param = message.Param();
    // The check also keeps the index within the two texts: 1 reads entry 0 and 2 reads entry 1.
    // Other params post nothing.
    if (param == 1 || param == 2)
        PostResult<BankPasswordEvent>(true, kPasswordChangedTexts[param - 1]);
}
} // namespace GameHall
