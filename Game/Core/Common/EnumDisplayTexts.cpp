/*
 * Registers four enumerations with the script runtime, giving each member its name, its value and
 * a Chinese display text held as an attribute. The registrations only describe the enumerations,
 * so a lookup by value finds a name or text just for the members listed here. NativePaymentType
 * stands apart from them: it is a plain mapping from payment channel to the number the native
 * bridge expects, and it uses neither names nor texts.
 */
#include "Game/Core/Common/EnumDisplayTexts.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Platform/Bridge/EnumDescription.h"
#include "Host/ScriptRuntime/Core/Reflect.h"

namespace GameCore
{
using GamePlatform::EnumDescription;

// A kind added to the enumeration needs a line here as well, or it has no registered name or text.
KV_ENUM(GemKind, kCoreNamespace, "GemKind", kGameAssembly)
{
    e.Member("Drill", GemKind::Drill).Attr<EnumDescription>(u"钻头");
    e.Member("WhiteJade", GemKind::WhiteJade).Attr<EnumDescription>(u"白玉");
    e.Member("Jasper", GemKind::Jasper).Attr<EnumDescription>(u"碧玉");
    e.Member("BlackJade", GemKind::BlackJade).Attr<EnumDescription>(u"墨玉");
    e.Member("Agate", GemKind::Agate).Attr<EnumDescription>(u"玛瑙");
    e.Member("Amber", GemKind::Amber).Attr<EnumDescription>(u"琥珀");
    e.Member("Emerald", GemKind::Emerald).Attr<EnumDescription>(u"祖母绿");
    e.Member("CatsEye", GemKind::CatsEye).Attr<EnumDescription>(u"猫眼石");
    e.Member("Amethyst", GemKind::Amethyst).Attr<EnumDescription>(u"紫水晶");
    // This text means jadeite, though it is often translated as emerald; the emerald above has its
    // own word, so the two must not be swapped.
    e.Member("Jadeite", GemKind::Jadeite).Attr<EnumDescription>(u"翡翠");
    e.Member("Pearl", GemKind::Pearl).Attr<EnumDescription>(u"珍珠");
    e.Member("RedGem", GemKind::RedGem).Attr<EnumDescription>(u"红宝石");
    e.Member("GreenGem", GemKind::GreenGem).Attr<EnumDescription>(u"绿宝石");
    e.Member("YellowGem", GemKind::YellowGem).Attr<EnumDescription>(u"黄宝石");
    e.Member("BlueGem", GemKind::BlueGem).Attr<EnumDescription>(u"蓝宝石");
    e.Member("Diamond", GemKind::Diamond).Attr<EnumDescription>(u"钻石");
}

// The values run by animal and then by colour, red, green, yellow: the first panda is 2 * 3 + 1 =
// 7. The twelve animal results take 1 to 12, and the last three take 13 to 15.
KV_ENUM(AnimalResult, kCoreNamespace, "AnimalResult", kGameAssembly)
{
    e.Member("RedRabbit", AnimalResult::RedRabbit).Attr<EnumDescription>(u"红色兔子");
    e.Member("GreenRabbit", AnimalResult::GreenRabbit).Attr<EnumDescription>(u"绿色兔子");
    e.Member("YellowRabbit", AnimalResult::YellowRabbit).Attr<EnumDescription>(u"黄色兔子");
    e.Member("RedMonkey", AnimalResult::RedMonkey).Attr<EnumDescription>(u"红色猴子");
    e.Member("GreenMonkey", AnimalResult::GreenMonkey).Attr<EnumDescription>(u"绿色猴子");
    e.Member("YellowMonkey", AnimalResult::YellowMonkey).Attr<EnumDescription>(u"黄色猴子");
    e.Member("RedPanda", AnimalResult::RedPanda).Attr<EnumDescription>(u"红色熊猫");
    e.Member("GreenPanda", AnimalResult::GreenPanda).Attr<EnumDescription>(u"绿色熊猫");
    e.Member("YellowPanda", AnimalResult::YellowPanda).Attr<EnumDescription>(u"黄色熊猫");
    e.Member("RedLion", AnimalResult::RedLion).Attr<EnumDescription>(u"红色狮子");
    e.Member("GreenLion", AnimalResult::GreenLion).Attr<EnumDescription>(u"绿色狮子");
    e.Member("YellowLion", AnimalResult::YellowLion).Attr<EnumDescription>(u"黄色狮子");
    // This text and the next two are the customary baccarat words for banker, tie and player.
    e.Member("Banker", AnimalResult::Banker).Attr<EnumDescription>(u"庄");
    e.Member("Tie", AnimalResult::Tie).Attr<EnumDescription>(u"和");
    e.Member("Player", AnimalResult::Player).Attr<EnumDescription>(u"闲");
}

// These values are the game's own channel numbers; the native bridge counts differently, so
// NativePaymentType has to translate them.
KV_ENUM(PayChannel, kCoreNamespace, "PayChannel", kGameAssembly)
{
    e.Member("Alipay", PayChannel::Alipay).Attr<EnumDescription>(u"支付宝");
    e.Member("WeChat", PayChannel::WeChat).Attr<EnumDescription>(u"微信");
    e.Member("PointCard", PayChannel::PointCard).Attr<EnumDescription>(u"点卡");
    e.Member("DinPay", PayChannel::DinPay).Attr<EnumDescription>(u"智付");
    e.Member("AppStore", PayChannel::AppStore).Attr<EnumDescription>(u"苹果商店");
}

// A cast will not do in place of this table: Alipay is 0 as a channel but 2 for the bridge, where
// 0 means WeChat. Since 0 is a real payment type, callers must test whether there is a value and
// not fall back to 0.
std::optional<int32_t> NativePaymentType(PayChannel channel)
{
    switch (channel)
    {
    case PayChannel::Alipay:
        return 2;
    case PayChannel::WeChat:
        return 0;
    case PayChannel::DinPay:
        return 1;
    case PayChannel::AppStore:
        return 3;
    // Leaves the switch for the empty answer, as does a number that matches no channel. Without a
    // default case, compilers that check switches can warn about a channel added later.
    case PayChannel::PointCard:
        break;
    }
    return std::nullopt;
}

// The room server sends these as numbers, so a member's place in the enumeration decides which
// text the player gets; inserting one in the middle shifts all that follow.
KV_ENUM(SitResult, kCoreNamespace, "SitResult", kGameAssembly)
{
    e.Member("Success", SitResult::Success).Attr<EnumDescription>(u"成功坐下");
    e.Member("GameStarted", SitResult::GameStarted).Attr<EnumDescription>(u"游戏已经开始，请选择其他游戏桌");
    e.Member("SeatTaken", SitResult::SeatTaken).Attr<EnumDescription>(u"该座位已经被别人捷足先登啦。请选择其他座位");
    e.Member("WrongPassword", SitResult::WrongPassword).Attr<EnumDescription>(u"密码错误");
    e.Member("SameIp", SitResult::SameIp).Attr<EnumDescription>(u"IP 相同");
    e.Member("HighDisconnectRate", SitResult::HighDisconnectRate).Attr<EnumDescription>(u" 断线率太高");
    e.Member("ExperienceTooLow", SitResult::ExperienceTooLow).Attr<EnumDescription>(u"经验值太低");
    e.Member("ExperienceTooHigh", SitResult::ExperienceTooHigh).Attr<EnumDescription>(u"经验值太高");
    e.Member("Unwelcome", SitResult::Unwelcome).Attr<EnumDescription>(u"不受欢迎");
    // A separate answer from ExperienceTooLow, 9 against 6, though the two texts say nearly the
    // same.
    e.Member("NotEnoughExperience", SitResult::NotEnoughExperience).Attr<EnumDescription>(u"经验值不够");
    e.Member("CannotLeave", SitResult::CannotLeave).Attr<EnumDescription>(u"不能离开");
    e.Member("WrongSeat", SitResult::WrongSeat).Attr<EnumDescription>(u"不是这位置");
    e.Member("MatchOver", SitResult::MatchOver).Attr<EnumDescription>(u"比赛结束");
    e.Member("GoldTooLow", SitResult::GoldTooLow).Attr<EnumDescription>(u"金币太低");
    e.Member("MatchQueueNotice", SitResult::MatchQueueNotice).Attr<EnumDescription>(u"比赛场排队提示");
    e.Member("SameIpPrefix3", SitResult::SameIpPrefix3).Attr<EnumDescription>(u"IP前3 相同");
    e.Member("SameIpPrefix4", SitResult::SameIpPrefix4).Attr<EnumDescription>(u"IP前4 相同");
    e.Member("NoSpectators", SitResult::NoSpectators).Attr<EnumDescription>(u"不允许旁观");
    e.Member("BaccaratTableFull", SitResult::BaccaratTableFull).Attr<EnumDescription>(u"百家乐 桌子座位满了，无法分配座位给玩家 ");
    e.Member("QuickSitFailed", SitResult::QuickSitFailed).Attr<EnumDescription>(u"快速坐下失败");
}
} // namespace GameCore
