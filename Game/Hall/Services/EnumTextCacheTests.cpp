// The display texts of the game's four described enumerations, read through the hall's lookup,
// against a table of UTF-8 literals (spaces and full-width punctuation as the system shows them).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Core/Common/EnumDisplayTexts.h"
#include "Game/Hall/Services/EnumTextCache.h"
#include "Host/ScriptRuntime/Core/Exception.h"

namespace GameHall
{
namespace
{
using namespace GameCore;

template<class E>
std::string TextOf(E value)
{
    // Boxing keeps the enumeration's type with the value, which is how the lookup finds the right
    // map from an untyped object.
    return EnumTextCache::GetText(sr::BoxValue(value).Get())->ToUtf8();
}

// Compares the text byte for byte, so a missing space or a half-width mark fails. The enumeration
// is named at the call, because it can't be deduced from a braced list.
template<class E>
void ExpectTexts(const std::vector<std::pair<E, const char*>>& table)
{
    // A failure prints the member's number, as the text alone may not tell which row it was.
    for (const auto& [value, text] : table)
        EXPECT_EQ(TextOf(value), text) << static_cast<int64_t>(value);
}

TEST(EnumTextCacheTest, GemKindsShowTheirTexts)
{
    ExpectTexts<GemKind>({{GemKind::Drill, "钻头"},      {GemKind::WhiteJade, "白玉"}, {GemKind::Jasper, "碧玉"},
                          {GemKind::BlackJade, "墨玉"},  {GemKind::Agate, "玛瑙"},     {GemKind::Amber, "琥珀"},
                          {GemKind::Emerald, "祖母绿"},  {GemKind::CatsEye, "猫眼石"}, {GemKind::Amethyst, "紫水晶"},
                          {GemKind::Jadeite, "翡翠"},    {GemKind::Pearl, "珍珠"},     {GemKind::RedGem, "红宝石"},
                          {GemKind::GreenGem, "绿宝石"}, {GemKind::YellowGem, "黄宝石"}, {GemKind::BlueGem, "蓝宝石"},
                          {GemKind::Diamond, "钻石"}});
    // Together with the next line this pins the numbers near both ends of the range, which the
    // text table alone would not notice changing.
    EXPECT_EQ(static_cast<int32_t>(GemKind::WhiteJade), 2);
    EXPECT_EQ(static_cast<int32_t>(GemKind::Diamond), 16);
}

TEST(EnumTextCacheTest, AnimalResultsShowTheirTextsAndZeroHasNone)
{
    ExpectTexts<AnimalResult>({{AnimalResult::RedRabbit, "红色兔子"},    {AnimalResult::GreenRabbit, "绿色兔子"},
                               {AnimalResult::YellowRabbit, "黄色兔子"}, {AnimalResult::RedMonkey, "红色猴子"},
                               {AnimalResult::GreenMonkey, "绿色猴子"},  {AnimalResult::YellowMonkey, "黄色猴子"},
                               {AnimalResult::RedPanda, "红色熊猫"},     {AnimalResult::GreenPanda, "绿色熊猫"},
                               {AnimalResult::YellowPanda, "黄色熊猫"},  {AnimalResult::RedLion, "红色狮子"},
                               {AnimalResult::GreenLion, "绿色狮子"},    {AnimalResult::YellowLion, "黄色狮子"},
                               {AnimalResult::Banker, "庄"},             {AnimalResult::Tie, "和"},
                               {AnimalResult::Player, "闲"}});
    // The lookup copies as many bytes as the type has, so this fixes the one-byte case that the
    // values below go through.
    static_assert(sizeof(AnimalResult) == 1);
    EXPECT_EQ(static_cast<int>(AnimalResult::Player), 15);
    // No member has the value 0, so the number itself stands in the message in place of a name.
    EXPECT_EQ(TextOf(static_cast<AnimalResult>(0)), "0 has no display text in Kolvi.Game.AnimalResult");
    // 200 has its top bit set: it must be printed as 200, while sign extension of the byte would
    // give -56.
    EXPECT_EQ(TextOf(static_cast<AnimalResult>(200)), "200 has no display text in Kolvi.Game.AnimalResult");
}

TEST(EnumTextCacheTest, PayChannelsShowTheirTextsAndMapToTheBridgesPaymentTypes)
{
    ExpectTexts<PayChannel>({{PayChannel::Alipay, "支付宝"},
                             {PayChannel::WeChat, "微信"},
                             {PayChannel::PointCard, "点卡"},
                             {PayChannel::DinPay, "智付"},
                             {PayChannel::AppStore, "苹果商店"}});
    // The bridge's numbers are a mapping of their own and don't follow the order of the table
    // above.
    EXPECT_EQ(NativePaymentType(PayChannel::Alipay), 2);
    EXPECT_EQ(NativePaymentType(PayChannel::WeChat), 0);
    EXPECT_EQ(NativePaymentType(PayChannel::DinPay), 1);
    EXPECT_EQ(NativePaymentType(PayChannel::AppStore), 3);
    // The point card has a display text but no payment type in the bridge, so the result is empty
    // and a caller must handle that.
    EXPECT_EQ(NativePaymentType(PayChannel::PointCard), std::nullopt);
}

TEST(EnumTextCacheTest, SitResultsKeepTheirSpacesAndFullWidthPunctuation)
{
    // Some texts carry spaces at their edges: HighDisconnectRate starts with one and
    // BaccaratTableFull ends with one. They are part of the expected text and must not be trimmed
    // here.
    ExpectTexts<SitResult>({{SitResult::Success, "成功坐下"},
                            {SitResult::GameStarted, "游戏已经开始，请选择其他游戏桌"},
                            {SitResult::SeatTaken, "该座位已经被别人捷足先登啦。请选择其他座位"},
                            {SitResult::WrongPassword, "密码错误"},
                            {SitResult::SameIp, "IP 相同"},
                            {SitResult::HighDisconnectRate, " 断线率太高"},
                            {SitResult::ExperienceTooLow, "经验值太低"},
                            {SitResult::ExperienceTooHigh, "经验值太高"},
                            {SitResult::Unwelcome, "不受欢迎"},
                            {SitResult::NotEnoughExperience, "经验值不够"},
                            {SitResult::CannotLeave, "不能离开"},
                            {SitResult::WrongSeat, "不是这位置"},
                            {SitResult::MatchOver, "比赛结束"},
                            {SitResult::GoldTooLow, "金币太低"},
                            {SitResult::MatchQueueNotice, "比赛场排队提示"},
                            {SitResult::SameIpPrefix3, "IP前3 相同"},
                            {SitResult::SameIpPrefix4, "IP前4 相同"},
                            {SitResult::NoSpectators, "不允许旁观"},
                            {SitResult::BaccaratTableFull, "百家乐 桌子座位满了，无法分配座位给玩家 "},
                            {SitResult::QuickSitFailed, "快速坐下失败"}});
    // The last row's number, which would shift if a member were added or removed before it without
    // explicit values.
    EXPECT_EQ(static_cast<int32_t>(SitResult::QuickSitFailed), 19);
}

TEST(EnumTextCacheTest, ATypeIsBuiltOnceAndANullValueFails)
{
    // These calls make sure the type's map is in the cache, whether or not another test has built
    // it already. The second goes through the same cached map; building it again would throw.
    TextOf(SitResult::Success);
    TextOf(SitResult::SameIp);
    // Calls the builder directly, without the cache check that GetText makes first, so the
    // duplicate key raises the error.
    EXPECT_THROW(EnumTextCache::BuildTexts(sr::GetTypeObject(sr::ClassOf<SitResult>())), sr::ManagedException)
        << "the type's map is already cached";
    // The null check comes before the class of the value is read, so this is an exception to catch
    // and not a crash.
    EXPECT_THROW(EnumTextCache::GetText(nullptr), sr::ManagedException);
}
} // namespace
} // namespace GameHall
