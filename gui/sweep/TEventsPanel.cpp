// TEventsPanel: the events table's model (the events with their sort order) and its view.
#include "gui/sweep/TEventsPanel.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numeric>

// The events as rows, in the order of the last sort.
class TEventsModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces the rows inside a model reset, which makes the view drop its old indexes. The sort
    // column and direction are kept, so Arrange puts the new events in the order last chosen.
    void SetEvents(std::vector<TEvent> events, const QString& unit) {
        beginResetModel();
        m_Events = std::move(events);
        m_Unit = unit;
        m_Order.resize(m_Events.size());
        // Starts again from 0, 1, 2 and so on, since the old order may hold indexes beyond the new
        // events.
        std::iota(m_Order.begin(), m_Order.end(), std::size_t{0});
        Arrange();
        endResetModel();
    }
    // Turns a row into an index in m_Events. The row is not checked, so it must lie within 0 to
    // rowCount() - 1.
    std::size_t EventOfRow(int row) const { return m_Order[static_cast<std::size_t>(row)]; }
    // The reverse of EventOfRow, by a linear search of m_Order; an index that no row shows gives
    // -1.
    int RowOf(std::size_t index) const {
        const auto at = std::find(m_Order.begin(), m_Order.end(), index);
        return at == m_Order.end() ? -1 : static_cast<int>(at - m_Order.begin());
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        // A valid parent is a cell, and cells have no children in a flat table.
        return parent.isValid() ? 0 : static_cast<int>(m_Events.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 8;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole) return {};
        return Text(m_Events[EventOfRow(index.row())], index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        // Two lines each, the unit under the name, so that the columns stay narrow.
        switch (section) {
        case TEventsPanel::ckBlock:
            return QStringLiteral("Block\n");
        case TEventsPanel::ckNumber:
            return QStringLiteral("No.\n");
        case TEventsPanel::ckOnset:
            return QStringLiteral("Onset\nms");
        case TEventsPanel::ckPeak:
            return QStringLiteral("Peak\nms");
        case TEventsPanel::ckAmplitude:
            // The unit belongs to the events last set, so the reset in SetEvents also refreshes
            // this heading.
            return QStringLiteral("Amplitude\n") + m_Unit;
        case TEventsPanel::ckRise:
            return QStringLiteral("Rise\nms");
        case TEventsPanel::ckHalfWidth:
            return QStringLiteral("Half width\nms");
        default:
            return QStringLiteral("Interval\nms");
        }
    }
    void sort(int column, Qt::SortOrder order) override {
        emit layoutAboutToBeChanged();
        m_Column = column;
        m_Descending = order == Qt::DescendingOrder;
        // Going back to the table's order first makes the stable sort settle ties by table
        // position, not by the previous sort. With column -1 Arrange does nothing, and this order
        // is what remains.
        std::iota(m_Order.begin(), m_Order.end(), std::size_t{0});
        Arrange();
        // The rows' contents moved: every persistent index follows its event.
        emit layoutChanged();
    }

    // Formats by the default locale, without group separators: with a decimal point, an onset of
    // 1234.5 reads "1234.50". An amplitude of 12.346 reads "12.35", and one of 12346 takes an
    // exponent, as four digits cannot hold it. NaN gives an empty cell.
    QString Text(const TEvent& e, int column) const {
        const double v = Value(e, column);
        if (std::isnan(v)) return {};
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        switch (column) {
        case TEventsPanel::ckBlock:
        case TEventsPanel::ckNumber:
            return locale.toString(static_cast<qlonglong>(v));
        case TEventsPanel::ckAmplitude:
            return locale.toString(v, 'g', 4);
        default:
            return locale.toString(v, 'f', 2);
        }
    }

private:
    // Gives each column as a double, so that sorting and display share one source and numbers are
    // not compared as text. A column without a case of its own reads as the interval.
    static double Value(const TEvent& e, int column) {
        switch (column) {
        case TEventsPanel::ckBlock:
            // Stored positions count from 0 and shown ones from 1.
            return static_cast<double>(e.Block) + 1;
        case TEventsPanel::ckNumber:
            return e.Number;
        case TEventsPanel::ckOnset:
            return e.OnsetMs;
        case TEventsPanel::ckPeak:
            return e.PeakMs;
        case TEventsPanel::ckAmplitude:
            return e.Amplitude;
        case TEventsPanel::ckRise:
            return e.Rise1090Ms;
        case TEventsPanel::ckHalfWidth:
            return e.HalfWidthMs;
        default:
            return e.IntervalMs;
        }
    }
    // m_Order by the sort's column, the table's order among equals; empty cells last either way.
    void Arrange() {
        if (m_Column < 0) return;
        std::stable_sort(m_Order.begin(), m_Order.end(), [this](std::size_t a, std::size_t b) {
            const double x = Value(m_Events[a], m_Column);
            const double y = Value(m_Events[b], m_Column);
            // NaN compares false with everything, which would break the ordering std::stable_sort
            // requires. Here a number precedes NaN and two NaNs are equal, whatever the direction.
            if (std::isnan(x) || std::isnan(y)) return !std::isnan(x) && std::isnan(y);
            // Descending swaps the operands instead of negating the result, since a negated
            // comparison would put equal values before each other.
            return m_Descending ? y < x : x < y;
        });
    }

    std::vector<TEvent> m_Events;
    std::vector<std::size_t> m_Order;
    QString m_Unit;
    int m_Column = -1; // the table's own order until a heading is clicked
    bool m_Descending = false;
};

TEventsPanel::TEventsPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("EventsPanel"));
    // This widget is the parent of both the model and the view, and so deletes them.
    m_Model = new TEventsModel(this);
    m_View = new QTableView(this);
    m_View->setObjectName(QStringLiteral("EventsTable"));
    // The view gets a new selection model with this call, so it must come before the connection to
    // selectionModel() below.
    m_View->setModel(m_Model);
    m_View->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_View->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_View->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Enabling sorting sorts at once by the header's current indicator, so the indicator is
    // cleared after this call, not before.
    m_View->setSortingEnabled(true);
    // The table's own order until the user sorts it.
    m_View->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_View->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_View->verticalHeader()->hide();
    m_View->verticalHeader()->setDefaultSectionSize(m_View->fontMetrics().height() + 4);
    // Key presses go to the focused table rather than to this panel, so Delete has to be caught by
    // a filter.
    m_View->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_View);
    connect(m_View->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // m_Setting holds back changes made by SetEvents and SelectEvent; the current
                // index is invalid when no row is current.
                if (!m_Setting && current.isValid()) emit EventChosen(EventOfRow(current.row()));
            });
    connect(m_View, &QTableView::clicked, this, [this](const QModelIndex& index) {
        // Also a click on the row already current.
        if (index.isValid()) emit EventChosen(EventOfRow(index.row()));
    });
}

TEventsPanel::~TEventsPanel() = default;

// The reset can change the current row, which the flag keeps from being reported as the user's
// choice.
void TEventsPanel::SetEvents(std::vector<TEvent> events, const QString& unit) {
    m_Setting = true;
    m_Model->SetEvents(std::move(events), unit);
    m_Setting = false;
}

// The width adds room for a vertical scroll bar, so that its appearance does not cover the last
// column.
QSize TEventsPanel::sizeHint() const {
    constexpr int kRows = 6;
    const int width = m_View->horizontalHeader()->length() + 2 * m_View->frameWidth() +
                      m_View->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int height = m_View->horizontalHeader()->sizeHint().height() +
                       kRows * m_View->verticalHeader()->defaultSectionSize() +
                       2 * m_View->frameWidth();
    return {width, height};
}

int TEventsPanel::Count() const {
    return m_Model->rowCount();
}

int TEventsPanel::RowOf(std::size_t index) const {
    return m_Model->RowOf(index);
}

std::size_t TEventsPanel::EventOfRow(int row) const {
    return m_Model->EventOfRow(row);
}

// Rows are turned into event indexes before sorting: if the selected rows show events 5 and 1, the
// result is 1, 5 in any sort order.
std::vector<std::size_t> TEventsPanel::SelectedEvents() const {
    std::vector<std::size_t> events;
    for (const QModelIndex& row : m_View->selectionModel()->selectedRows())
        events.push_back(EventOfRow(row.row()));
    std::sort(events.begin(), events.end());
    return events;
}

// An event without a row leaves the selection as it is. Otherwise its row becomes current without
// EventChosen being emitted, so a caller answering that signal does not set it off again.
void TEventsPanel::SelectEvent(std::size_t index) {
    const int row = RowOf(index);
    if (row < 0) return;
    m_Setting = true;
    const QModelIndex at = m_Model->index(row, 0);
    m_View->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
    m_View->scrollTo(at);
    m_Setting = false;
}

// Asks the model as the view does, so both show the same text; a row out of range gives an invalid
// index and thus an empty string.
QString TEventsPanel::Text(int row, TColumn column) const {
    return m_Model->data(m_Model->index(row, column), Qt::DisplayRole).toString();
}

void TEventsPanel::SortBy(TColumn column, Qt::SortOrder order) {
    m_View->sortByColumn(column, order);
}

// Takes Delete even when nothing is selected, and passes other events on. The rows stay until the
// owner calls SetEvents.
bool TEventsPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_View && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        const std::vector<std::size_t> selected = SelectedEvents();
        if (!selected.empty()) emit RemoveRequested(selected);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
