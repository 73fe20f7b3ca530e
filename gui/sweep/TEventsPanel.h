// TEventsPanel: the list of a box's events beside the sweep window, one sortable row per event;
// a click on a row asks to show its event, Delete asks to remove the selected ones.
#pragma once

#include "core/measure/events/TEvent.h"

#include <QString>
#include <QWidget>

#include <cstddef>
#include <vector>

class QTableView;
class TEventsModel;

// The columns: the block's 1-based position, the event's number in it, its onset and peak (ms
// from the block's first sample), amplitude, rise 10-90, half width and interval, two decimals for
// the times and four significant digits for the amplitude; a measure that cannot be found is an
// empty cell. A click on a heading sorts by its column (again: the other way round), numbers as
// numbers and empty cells last; the sort stays when the events change.
class TEventsPanel : public QWidget {
    Q_OBJECT
public:
    enum TColumn {
        ckBlock,
        ckNumber,
        ckOnset,
        ckPeak,
        ckAmplitude,
        ckRise,
        ckHalfWidth,
        ckInterval
    };

    explicit TEventsPanel(QWidget* parent = nullptr);
    ~TEventsPanel() override;

    // Shows events (the box's table, in its order; TEvent::Block the 0-based position), the
    // amplitude's heading with unit ("" for none) under it. The selection is cleared.
    void SetEvents(std::vector<TEvent> events, const QString& unit);
    int Count() const;

    // The row that shows event index of the table, -1 for none; and the event of a row.
    int RowOf(std::size_t index) const;
    std::size_t EventOfRow(int row) const;
    // The events of the selected rows, in the table's order.
    std::vector<std::size_t> SelectedEvents() const;
    // Selects event index alone and brings its row into sight.
    void SelectEvent(std::size_t index);

    QTableView* View() const { return m_View; }
    // Every column wide, six rows high.
    QSize sizeHint() const override;
    // The text of a cell as shown.
    QString Text(int row, TColumn column) const;
    void SortBy(TColumn column, Qt::SortOrder order);

signals:
    // A row was clicked, or the keys moved to it: show event index of the table.
    void EventChosen(std::size_t index);
    // Delete over the list: remove these events of the table.
    void RemoveRequested(std::vector<std::size_t> indices);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TEventsModel* m_Model = nullptr;
    QTableView* m_View = nullptr;
    bool m_Setting = false; // while the rows are made anew: no choice of the user's
};
