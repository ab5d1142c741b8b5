#pragma once
// What a panel's list shows, for the panels' tests: the rows are the copies of a hidden template
// row under its parent, each row's texts in its named columns.
#include <span>
#include <string>
#include <vector>

#include "Game/Core/Common/ViewUtil.h"
#include "Game/Core/Common/GameLog.h"
#include "UI/Graphics/Text.h"

namespace GameTables
{
using ListRow = std::vector<std::string>;

// The texts of each row under the template's parent, the template left out, in the columns' order.
inline std::vector<ListRow> ListedRowTexts(KolviEngine::Transform* rowTemplate, std::span<const char* const> columns)
{
    std::vector<ListRow> rows;
    const sr::Ref<KolviEngine::Transform> parent = rowTemplate->get_parent();
    for (int32_t child = 0; child < parent->get_childCount(); ++child)
    {
        const sr::Ref<KolviEngine::Transform> row = parent->GetChild(child);
        if (row.Get() == rowTemplate)
            continue;
        ListRow texts;
        for (const char* column : columns)
            texts.push_back(GameCore::Utf8(
                row->Find(sr::Autorelease(sr::String::FromUtf8(column)))->GetComponent<KolviEngine::UI::Text>()->get_text().Get()));
        rows.push_back(texts);
    }
    return rows;
}
} // namespace GameTables
