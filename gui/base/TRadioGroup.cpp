// TRadioGroup: a captioned group of radio buttons with one chosen item, laid out in columns.
#include "gui/base/TRadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, int columns,
                         QWidget* parent)
    : QGroupBox(caption, parent), m_Group(new QButtonGroup(this)) {
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setVerticalSpacing(0);
    const int count = static_cast<int>(items.size());
    const int perColumn = columns > 0 ? (count + columns - 1) / columns : count;
    for (int i = 0; i < count; ++i) {
        auto* button = new QRadioButton(items[i], this);
        m_Group->addButton(button, i);
        m_Buttons.push_back(button);
        layout->addWidget(button, perColumn > 0 ? i % perColumn : i,
                          perColumn > 0 ? i / perColumn : 0);
    }
    connect(m_Group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (!checked || id == m_ItemIndex) return;
        m_ItemIndex = id;
        emit Click();
    });
}

void TRadioGroup::SetItemIndex(int index) {
    if (index == m_ItemIndex) return;
    if (index >= 0 && index < Count()) {
        // idToggled stores the index and emits Click.
        m_Buttons[static_cast<std::size_t>(index)]->setChecked(true);
        return;
    }
    // An exclusive group cannot be left with no button checked.
    m_Group->setExclusive(false);
    for (auto* button : m_Buttons) button->setChecked(false);
    m_Group->setExclusive(true);
    m_ItemIndex = index;
    emit Click();
}
