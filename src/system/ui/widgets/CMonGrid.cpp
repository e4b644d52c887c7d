/*
 * Builds and places a grid of cloned buttons. initData drops the tracked items when their count
 * differs from m_nSize, then checkItem adds or removes the difference through addItem and delItem,
 * and setItemPlace turns each index into a local position. The item's index in m_lstItems decides
 * both its number and its place, so items are added and removed only at the end. mLock is held
 * while the list changes.
 */
#include "system/ui/widgets/CMonGrid.h"

#include <algorithm>

#include "engine/ComponentFields.h"
#include "engine/Log.h"
#include "toolkit/widgets/UIButton.h"

void CMonGrid::DeclareFields(engine::Fields<CMonGrid>& f) {
    // Set on the screen that carries it.
    f.Field("itemPrefab", &CMonGrid::m_sItemFileName);
    f.Field("itemWidth", &CMonGrid::m_nItemWidth)
        .Field("itemHeight", &CMonGrid::m_nItemHeight)
        .Field("spaceRow", &CMonGrid::m_nSpaceRow)
        .Field("spaceColumn", &CMonGrid::m_nSpaceColumn)
        .Field("size", &CMonGrid::m_nSize)
        .Field("lineCount", &CMonGrid::m_nLineCount)
        .Field("baseX", &CMonGrid::m_nBaseX)
        .Field("baseY", &CMonGrid::m_nBaseY)
        .Field("onePage", &CMonGrid::m_nOnePage);
}

namespace {
std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
    // The search goes on after the inserted text: putting "_12" for "_1" brings in a new "_1", and
    // searching from the same spot would never end.
    for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
        s.replace(p, from.size(), to);
    return s;
}
}  // namespace

void CMonGrid::setItemPlace(int index) {
    if (index < 0 || index >= static_cast<int>(m_lstItems.size())) return;
    engine::GameObject* item = m_lstItems[static_cast<size_t>(index)].get();
    if (!item) return;
    const int pitchX = m_nItemWidth + m_nSpaceRow;
    const int pitchY = m_nItemHeight + m_nSpaceColumn;
    // No line length means one row; no remainder or division by zero.
    int col = index, row = 0, x = 0;
    if (m_nLineCount > 0) {
        col = index % m_nLineCount;
        // Pages stand side by side, each m_nLineCount columns wide. With the default sizes, index
        // 27 is page 1, row 1, column 2: x is 2 * 148 + 740 = 1036 and y is -126.
        if (m_nOnePage > 0) {
            const int page = index / m_nOnePage;
            row = (index % m_nOnePage) / m_nLineCount;
            x = m_nBaseX + col * pitchX + page * (m_nLineCount * pitchX);
        } else {
            row = index / m_nLineCount;
            x = m_nBaseX + col * pitchX;
        }
    } else {
        x = m_nBaseX + col * pitchX;
    }
    const int y = m_nBaseY - row * pitchY;
    engine::Transform* t = item->GetTransform();
    t->SetLocalPosition({static_cast<float>(x), static_cast<float>(y), 0});
    t->SetLocalScale({m_fScaleW, m_fScaleH, 1});
}

void CMonGrid::updateAllItemPlace() {
    std::lock_guard<std::recursive_mutex> lock(mLock);
    const int count = static_cast<int>(m_lstItems.size());
    for (int i = 0; i < count; ++i) setItemPlace(i);
}

void CMonGrid::AddOne(engine::GameObject* from, const std::string& baseName) {
    engine::Ref<engine::GameObject> item = engine::GameObject::Instantiate(from);
    if (!item) return;
    const int n = static_cast<int>(m_lstItems.size()) + 1;
    // Numbers start at 1 and continue from the items already there: with base name "btn_1" and
    // four items, the next is "btn_5".
    item->SetName(ReplaceAll(baseName, "_1", "_" + std::to_string(n)));
    item->SetActive(true);
    if (engine::Ref<toolkit::UIButton> b = item->GetComponent<toolkit::UIButton>()) b->btnKey = item->GetName();
    m_lstItems.push_back(item);
    item->GetTransform()->SetParent(GetTransform(), false);
    // Needs the item in the list already, since it is looked up by index.
    setItemPlace(static_cast<int>(m_lstItems.size()) - 1);
}

void CMonGrid::addItem(int count) {
    engine::GameObject* self = GetGameObject();
    if (!self || self->IsDestroyed() || count <= 0) return;
    if (!m_sItemFileName) {
        engine::Log::Error("CMonGrid(" + self->GetName() + "): no item template");
        return;
    }
    m_goFirst = engine::GameObject::Instantiate(m_sItemFileName.get());
    if (!m_goFirst) return;
    m_goFirst->SetName(m_goFirst->GetName() + "_1");
    const std::string baseName = m_goFirst->GetName();
    {
        std::lock_guard<std::recursive_mutex> lock(mLock);
        const size_t firstNew = m_lstItems.size();
        AddOne(m_goFirst.get(), baseName);
        // AddOne adds nothing when cloning fails, and then there is no first item to clone the
        // rest from. The pointer is to the object itself, so it stays valid when the list grows
        // and moves its references.
        if (m_lstItems.size() > firstNew) {
            engine::GameObject* first = m_lstItems[firstNew].get();
            for (int i = 1; i < count; ++i) AddOne(first, baseName);
        }
    }
    // The working copy is no item of the grid: it stays out of sight.
    m_goFirst->SetActive(false);
}

void CMonGrid::delItem(int count) {
    std::lock_guard<std::recursive_mutex> lock(mLock);
    // Asking for more than there are empties the list, and a count of 0 or less removes nothing.
    const int k = std::min(static_cast<int>(m_lstItems.size()), count);
    for (int i = 0; i < k; ++i) {
        engine::Ref<engine::GameObject> last = m_lstItems.back();
        m_lstItems.pop_back();
        if (last) engine::GameObject::Destroy(last.get());
    }
}

void CMonGrid::checkItem() {
    const int d = static_cast<int>(m_lstItems.size()) - m_nSize;
    if (d > 0)
        delItem(d);
    else if (d < 0)
        addItem(-d);
}

void CMonGrid::initData() {
    // With an unchanged count nothing is rebuilt or moved; resetPlace applies new spacing to the
    // existing items.
    if (static_cast<int>(m_lstItems.size()) == m_nSize) return;
    {
        std::lock_guard<std::recursive_mutex> lock(mLock);
        // The earlier layout is no longer tracked; it must not stay on screen.
        for (auto& item : m_lstItems) {
            if (item) item->SetActive(false);
        }
        m_lstItems.clear();
    }
    checkItem();
    updateAllItemPlace();
}

void CMonGrid::CopyFrom(const engine::Component& source) {
    SwitchableComponent::CopyFrom(source);
    // The source must be a CMonGrid, as the cast does not check. The scale values are not in
    // DeclareFields and are carried over here.
    const auto& o = static_cast<const CMonGrid&>(source);
    m_nScale = o.m_nScale, m_fScaleW = o.m_fScaleW, m_fScaleH = o.m_fScaleH;
}
