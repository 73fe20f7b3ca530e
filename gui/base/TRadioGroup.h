// TRadioGroup: a captioned group of radio buttons with one chosen item, laid out in columns.
#pragma once

#include <QGroupBox>
#include <QStringList>
#include <vector>

class QButtonGroup;
class QRadioButton;

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    // The items fill the columns one after the other, top to bottom (6 items in 2 columns: items
    // 0..2 in the first column, 3..5 in the second). The caption's "&" marks the accelerator that
    // moves the focus to the chosen button.
    TRadioGroup(const QString& caption, const QStringList& items, int columns = 1,
                QWidget* parent = nullptr);

    // The chosen item, from 0. An index outside the items checks no button and is kept as it was
    // given until the user picks an item, so a value the group cannot show survives a round trip.
    int ItemIndex() const { return m_ItemIndex; }
    void SetItemIndex(int index);

    int Count() const { return static_cast<int>(m_Buttons.size()); }
    QRadioButton* Button(int index) const { return m_Buttons.at(static_cast<std::size_t>(index)); }

signals:
    // The chosen item changed, by the user or by SetItemIndex.
    void Click();

private:
    QButtonGroup* m_Group;
    std::vector<QRadioButton*> m_Buttons;
    int m_ItemIndex = -1;
};
