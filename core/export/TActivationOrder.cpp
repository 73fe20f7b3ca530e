// TActivationOrder: the windows in activation order.
#include "core/export/TActivationOrder.h"

#include <algorithm>

// Dropping the id before inserting it keeps every id listed once: activating 7 in 3, 5, 7 gives 7,
// 3, 5.
void TActivationOrder::Activated(TId id) {
    Removed(id);
    m_Ids.insert(m_Ids.begin(), id);
}

void TActivationOrder::Added(TId id) {
    if (!Contains(id)) m_Ids.push_back(id);
}

void TActivationOrder::Removed(TId id) {
    std::erase(m_Ids, id);
}

bool TActivationOrder::Contains(TId id) const {
    return std::find(m_Ids.begin(), m_Ids.end(), id) != m_Ids.end();
}
