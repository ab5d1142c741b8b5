// The notice store filled on one thread (a web reply's) while another reads it: every read is a
// whole copy in id order, and nothing is lost.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "Game/Hall/Protocol/NoticeStore.h"
#include "Host/ScriptRuntime/Core/Heap.h"

namespace GameHall::Testing
{
namespace
{
constexpr int64_t kNoticeCount = 2000;

TEST(NoticeStoreConcurrencyTest, AReaderAlwaysSeesAWholeListInIdOrderWhileAWriterPutsNotices)
{
    const sr::Ref<NoticeStore> store = sr::New<NoticeStore>();
    std::atomic<bool> stop = false;
    std::atomic<int> faults = 0;
    std::thread reader([&] {
        while (!stop.load())
        {
            const std::vector<NoticeEntry> entries = store->Entries();
            for (size_t i = 1; i < entries.size(); ++i)
                if (entries[i - 1].id >= entries[i].id || entries[i].title.empty())
                    ++faults;
            if (!entries.empty() && !store->Find(entries.front().id))
                ++faults;
        }
    });
    // Descending ids, each put twice: every put lands at the front and the second replaces the first.
    for (int64_t id = kNoticeCount; id >= 1; --id)
    {
        store->Put({id, u"first", u"", u""});
        store->Put({id, u"second", u"", u""});
    }
    stop = true;
    reader.join();
    EXPECT_EQ(faults.load(), 0);
    EXPECT_EQ(store->Count(), kNoticeCount);
    EXPECT_EQ(store->Find(kNoticeCount / 2)->title, u"second");
}
} // namespace
} // namespace GameHall::Testing
