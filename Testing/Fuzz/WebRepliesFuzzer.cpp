// The hall's web replies: the first byte picks the reader (the coin shop's product list, the prize
// shop's list, the notice board's list, the marquee's notices, a match's stored start text), the
// rest is the reply as the request hands it over (UTF-8, read into UTF-16 as the panels do). A
// reply that reads must hold what the panels show: every price finite, not below nothing and
// written back to the same price, every start time written back to the same time.
#include <cmath>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "Game/Hall/UI/Lobby/MatchRoomView.h"
#include "Game/Hall/UI/Lobby/NoticeBoard.h"
#include "Game/Hall/UI/Lobby/NoticeMarquee.h"
#include "Game/Hall/UI/Lobby/PrizeShopPanel.h"
#include "Game/Hall/UI/Lobby/ShopPanel.h"
#include "Testing/Fuzz/QuietGameLogs.h"

namespace
{
using namespace GameHall::UI;

enum Reader : uint8_t
{
    kShop,
    kPrizeShop,
    kNoticeBoard,
    kMarquee,
    kMatchStart,
    kReaderCount,
};

void ReadShop(std::u16string_view reply)
{
    // The shop's reader keeps the products before a bad element and logs the rest itself.
    for (const ProductInfo& product : ShopPanel::ParseList(reply))
        if (!std::isfinite(product.price) || product.price < 0 || ParsePrice(PriceText(product.price)) != product.price)
            std::abort();
}

// The readers that raise on the first bad element, as their panels expect.
void ReadRaising(Reader reader, std::u16string_view reply)
{
    try
    {
        if (reader == kPrizeShop)
            (void)PrizeShopPanel::ParseList(reply);
        else if (reader == kNoticeBoard)
            (void)NoticePanel::ParseList(reply);
        else
        {
            std::vector<MarqueeNotice> notices;
            NoticeMarquee::ReadNotices(reply, notices);
        }
    }
    catch (const std::exception&)
    {
    }
}

void ReadMatchStart(const std::string& text)
{
    const int64_t start = MatchRoomView::ParseStart(text);
    if (start != 0 && MatchRoomView::ParseStart(MatchRoomView::FormatStart(start)) != start)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        QuietGameLogs();
        return true;
    }();
    (void)quiet;
    if (size == 0)
        return 0;
    const Reader reader = Reader(data[0] % kReaderCount);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (reader == kMatchStart)
        ReadMatchStart(text);
    else if (reader == kShop)
        ReadShop(sr::Utf8ToUtf16(text));
    else
        ReadRaising(reader, sr::Utf8ToUtf16(text));
    return 0;
}
