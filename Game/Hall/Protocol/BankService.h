#pragma once
// The hall's bank (main 121): opening the bank, moving gold between the carried gold (the user's
// `Balance`) and the bank (`SecondBalance`), transfers to other players, the bank's record list
// and the password change. Each request listens for its reply on the hall client; the replies
// update the signed-in user's two balances and post one event per kind of operation. Passwords
// leave only as their digests and never enter a log line.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "Game/Core/Events/CoreEvents.h"
#include "Game/Hall/Protocol/BankRecords.h"
#include "Game/Platform/Network/NetMessage.h"
#include "Host/ScriptRuntime/Core/Object.h"

namespace GameHall
{
// 0x8000002F: the bank was opened (or not).
using BankInfoEvent = GameCore::FeatureResultAEvent;
// 0x80000030: a transfer's outcome.
using BankTransferEvent = GameCore::FeatureResultBEvent;
// 0x80000031: a password change's outcome.
using BankPasswordEvent = GameCore::FeatureResultCEvent;
// 0x80000032: a deposit's or withdrawal's outcome.
using BankMoveEvent = GameCore::FeatureResultDEvent;

class BankService final : public sr::Object
{
    KV_CLASS(BankService, sr::Object)
public:
    static constexpr int32_t kBankMain = 121;
    static constexpr int32_t kInfoSub = 21;
    static constexpr int32_t kMoveSub = 23;
    static constexpr int32_t kTransferSub = 24;
    static constexpr int32_t kRecordsSub = 25;
    static constexpr int32_t kPasswordSub = 28;
    static constexpr int32_t kWithdrawKind = 1;
    static constexpr int32_t kDepositKind = 2;

    static BankService& get_Instance();

    // The bank token of the last accepted opening reply (zeros before one), sent with every
    // deposit.
    std::array<int8_t, MSG_GP_S_BANK_INFO_RES::kTokenLength> Token{};
    // True once an opening reply was accepted; never cleared.
    bool Opened = false;
    // The opening reply's last value, kept for the panels.
    int32_t InfoValue = 0;

    // Main thread. Every request goes out on the hall client of the moment (none while the
    // application quits); an amount of 0 or less sends nothing.
    void RequestInfo();
    void Deposit(int64_t amount);
    void Withdraw(int64_t amount, const std::u16string& password);
    // By id, the target id names the receiver (never the user himself); otherwise the name does.
    void Transfer(const std::u16string& targetName, int32_t targetId, bool byId, const std::u16string& password, int64_t amount);
    void RequestRecords();
    void ChangePassword(const std::u16string& oldPassword, const std::u16string& newPassword);
    // Takes the bank's reply handlers off the hall client (the bank panel does when it closes);
    // the next request registers its handler again.
    void Unregister();

    void OnInfo(const GamePlatform::NetMessage& message);
    void OnMoveResult(const GamePlatform::NetMessage& message);
    void OnTransferResult(const GamePlatform::NetMessage& message);
    void OnRecords(const GamePlatform::NetMessage& message);
    void OnPasswordResult(const GamePlatform::NetMessage& message);

private:
    // The move record of the signed-in user, its text field the secret's bytes as they stand.
    void SendMove(int32_t kind, int64_t amount, std::span<const int8_t, MSG_GP_S_BANK_INFO_RES::kTokenLength> secret);
};
} // namespace GameHall
