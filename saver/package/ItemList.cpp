/*
 * Implements appending, bounded copying and the kind queries of an item list. Each Add calls
 * OnChange after the record is in place, so a handler already sees the new Count.
 */
#include "saver/package/ItemList.h"

#include <algorithm>

TItemRecord& TItemList::Add()
{
    TItemRecord& record = m_records.emplace_back();
    Changed();
    return record;
}

TItemRecord& TItemList::Add(TItemRecord&& record)
{
    TItemRecord& added = m_records.emplace_back(std::move(record));
    Changed();
    return added;
}

void TItemList::GetItem(int index, TItemRecord& item) const
{
    // An index of -1 or Count leaves `item` as the caller set it.
    if (index >= 0 && index < Count())
        item = m_records[std::size_t(index)];
}

void TItemList::Changed()
{
    if (OnChange)
        OnChange(this);
}

bool TItemList::HasKind(std::uint8_t kind) const
{
    return std::any_of(m_records.begin(), m_records.end(), [kind](const TItemRecord& r) { return r.Kind == kind; });
}

bool TItemList::HasVideo() const
{
    // Real items count as video, so a list holding only Real items gives HasVideo true.
    return std::any_of(m_records.begin(), m_records.end(),
                       [](const TItemRecord& r) { return r.Kind == ItemKindMovie || r.Kind == ItemKindReal; });
}
