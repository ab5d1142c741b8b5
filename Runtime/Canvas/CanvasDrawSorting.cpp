// The sort job: the entries' depths, then their records in drawing order.
#include <utility>
#include <vector>

#include "Runtime/Canvas/CanvasBatchJobs.h"

namespace canvasbatching
{
namespace
{
// The records by depth, material, texture and index. They arrive in index order and each pass of
// this least-significant-digit-first radix sort keeps the order of equal digits, so ties stay in
// index order; only the bytes in which the records differ get a pass.
void SortRecords(std::vector<CanvasSortRecord>& records, std::vector<CanvasSortRecord>& scratch)
{
    const auto key = [](const CanvasSortRecord& record, int field) {
        return field == 0 ? record.textureID
               : field == 1 ? uint32_t(record.materialID) ^ 0x80000000u
                            : uint32_t(record.depth) ^ 0x80000000u;
    };
    uint32_t differs[3] = {};
    for (const CanvasSortRecord& record : records)
        for (int field = 0; field < 3; ++field)
            differs[field] |= key(record, field) ^ key(records[0], field);
    scratch.resize(records.size());
    for (int field = 0; field < 3; ++field)
        for (int shift = 0; shift < 32; shift += 8)
        {
            if (((differs[field] >> shift) & 0xffu) == 0)
                continue;
            uint32_t histogram[256] = {};
            for (const CanvasSortRecord& record : records)
                ++histogram[(key(record, field) >> shift) & 0xffu];
            uint32_t offset = 0;
            for (uint32_t& bucket : histogram)
                offset += std::exchange(bucket, offset);
            for (const CanvasSortRecord& record : records)
                scratch[histogram[(key(record, field) >> shift) & 0xffu]++] = record;
            records.swap(scratch);
        }
}
}  // namespace

void SortJob(void* userData)
{
    CanvasBatchData& data = *static_cast<CanvasBatchData*>(userData);
    AssignCanvasDepths(data);
    if (data.job.entryCount > 0)
        SortRecords(data.sortRecords, data.sortScratch);
}
}  // namespace canvasbatching
