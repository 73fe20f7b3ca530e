// TFramesForm: layout, frame buttons, labels, menus, keys, the time zoom, dragging and typing of
// the frames editor; its drawing area shows a TFramesPicture over the time axis.
#include "gui/frames/TFramesForm.h"

#include "core/boxes/TBoxView.h"
#include "core/export/PlotTicks.h"
#include "core/frames/TFrameSet.h"
#include "core/frames/TFramesEditorGeometry.h"
#include "core/measure/MeasurePoints.h"
#include "gui/base/InputNumber.h"
#include "gui/base/RgbColor.h"
#include "gui/base/THelpWindow.h"
#include "gui/base/TQuestions.h"
#include "gui/frames/TFrameWindowDialog.h"
#include "gui/view/TListBtnPanel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>
#include <exception>
#include <limits>
#include <string>
#include <vector>

namespace {

const QColor kSilver = ToQColor(kEditorSilver);

// Gives the first character of the locale's decimal point as a plain char. A German locale gives
// ','; a character outside Latin-1, such as the Arabic separator, converts to 0 and falls back to
// '.', as an empty text does.
char DecimalSeparator() {
    const QString point = QLocale().decimalPoint();
    const char c = point.isEmpty() ? '.' : point.at(0).toLatin1();
    return c != 0 ? c : '.';
}

// The window's client area: lays the controls out after each resize.
class TFramesClient : public QWidget {
public:
    TFramesClient(TFramesForm* form) : QWidget(form), m_Form(form) {}

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        m_Form->LayoutControls();
    }

private:
    TFramesForm* m_Form;
};

// The drawing area: hands its paint and mouse events to the window.
class TFramesPaintBox : public QWidget {
public:
    // Mouse tracking brings move events with no button held, which the time readout needs. The
    // opaque attribute stops Qt from clearing the background first, so PBPaint has to cover the
    // whole area.
    TFramesPaintBox(TFramesForm* form, QWidget* parent) : QWidget(parent), m_Form(form) {
        setMouseTracking(true);
        setCursor(Qt::CrossCursor);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_Form->PBPaint(painter);
    }
    // Frames are spans of time, so only the horizontal position is passed on here and in the other
    // mouse handlers.
    void mousePressEvent(QMouseEvent* event) override {
        m_Form->PBMouseDown(event->button(), event->position().toPoint().x());
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        m_Form->PBMouseMove(event->position().toPoint().x());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        m_Form->PBMouseUp(event->button(), event->position().toPoint().x());
    }
    // The second press of a double click: not a drag.
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        m_Form->PBDoubleClick(event->button(), event->position().toPoint().x());
    }
    void wheelEvent(QWheelEvent* event) override {
        event->accept();
        // Some systems turn Shift and the wheel into a horizontal turn.
        const QPoint angle = event->angleDelta();
        m_Form->PBWheel(angle.y() != 0 ? angle.y() : angle.x(), event->position().toPoint().x());
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        // The menu is built anew before it is shown, because its entries depend on the frame
        // selected now. popup returns at once and the choice arrives later through the actions'
        // signals.
        m_Form->PrepareMenu();
        m_Form->PBMenu()->popup(event->globalPos());
        event->accept();
    }

private:
    TFramesForm* m_Form;
};

// The time axis under the drawing area: ticks at round times (ms) of the part shown.
class TFramesTimeAxis : public QWidget {
public:
    TFramesTimeAxis(TFramesForm* form, QWidget* parent) : QWidget(parent), m_Form(form) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_Form->TimeAxisPaint(painter);
    }

private:
    TFramesForm* m_Form;
};

// Pixels: a tick's length, the gap between it and its text, and the room a tick takes at least
// beside the width of its text.
constexpr int kTickLength = 3;
constexpr int kTickTextGap = 1;
constexpr int kTickSpacing = 16;

} // namespace

// The settings are copied, while the frame set is held by reference and changed in place. The
// controls are made and connected first, then the type menu is filled, and the frame buttons come
// last because selecting one uses the labels, the tick and the drawing area.
TFramesForm::TFramesForm(TFrameSet& frames, const TFramesFormSettings& settings, QWidget* parent)
    : TPlaceForm(parent, Qt::Dialog), m_Frames(frames), m_Settings(settings),
      m_Picture([this](const QString& message) { ReportPaintError(message); }) {
    setObjectName(QStringLiteral("FramesForm"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kSilver);
    setPalette(palette);
    setAutoFillBackground(true);

    auto* client = new TFramesClient(this);
    setCentralWidget(client);

    m_Btns = new TListBtnPanel(client);
    m_Btns->setObjectName(QStringLiteral("Btns"));
    m_Btns->SetGap(2);
    m_Btns->SetAcceleratorCaptions(true);

    m_FrameView = new QFrame(client);
    m_FrameView->setObjectName(QStringLiteral("FrameView"));
    m_Points = new QLabel(m_FrameView);
    m_Points->setObjectName(QStringLiteral("Points"));
    m_FrameType = new QCheckBox(m_FrameView);
    m_FrameType->setObjectName(QStringLiteral("FrameType"));
    m_MousePos = new QLabel(m_FrameView);
    m_MousePos->setObjectName(QStringLiteral("MousePos"));

    m_BtnPanel = new QFrame(client);
    m_BtnPanel->setObjectName(QStringLiteral("BtnPanel"));
    m_BtnPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    const auto makeButton = [this](const char* name, const char* caption, int top) {
        auto* button = new QPushButton(QString::fromLatin1(caption), m_BtnPanel);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(7, top, 89, 33);
        button->setAutoDefault(false);
        return button;
    };
    m_BtnOk = makeButton("BtnOk", "&Ok", 4);
    m_BtnCancel = makeButton("BtnCancel", "&Cancel", 40);
    m_BtnSet = makeButton("BtnSet", "&Set Number", 88);
    m_BtnHelp = makeButton("BtnHelp", "&Help", 124);

    m_PB = new TFramesPaintBox(this, client);
    m_PB->setObjectName(QStringLiteral("PB"));
    m_TimeAxis = new TFramesTimeAxis(this, client);
    m_TimeAxis->setObjectName(QStringLiteral("TimeAxis"));

    m_Popup = new QMenu(this);
    m_Popup->setObjectName(QStringLiteral("Popup"));
    m_PBMenu = new QMenu(this);
    m_PBMenu->setObjectName(QStringLiteral("PBMenu"));
    m_SetWindowAction = new QAction(QStringLiteral("Set Start and Finish..."), this);
    m_FitAction = new QAction(QStringLiteral("Fit to Frames"), this);
    m_FitAction->setShortcut(QKeySequence(Qt::Key_F));
    m_WholeAction = new QAction(QStringLiteral("Whole Block"), this);
    m_WholeAction->setShortcut(QKeySequence(Qt::Key_Home));
    // The keys act through the window's key handling; the menu only shows them.
    for (QAction* action : {m_FitAction, m_WholeAction})
        action->setShortcutContext(Qt::WidgetShortcut);
    connect(m_SetWindowAction, &QAction::triggered, this,
            [this] { Guard([this] { SetFrameWindow(SelectedFrame()); }); });
    connect(m_FitAction, &QAction::triggered, this, [this] { Guard([this] { FitToFrames(); }); });
    connect(m_WholeAction, &QAction::triggered, this, [this] { ShowWholeAxis(); });

    connect(m_Btns, &TListBtnPanel::Clicked, this, [this] { Guard([this] { BtnsClick(); }); });
    // The bar has no menu of its own: a right click on it offers the window's.
    connect(m_Btns, &TListBtnPanel::PopupRequested, this, [this](const QPoint& globalPos, int) {
        if (QMenu* menu = ContextMenu()) menu->popup(globalPos);
    });
    // The toggled signal also fires when code changes the tick, unlike clicked. BtnsClick,
    // SetFrameWindow and PBMouseUp count on this to reach FrameTypeClick through setChecked, so
    // connecting clicked instead would break them.
    connect(m_FrameType, &QCheckBox::toggled, this,
            [this] { Guard([this] { FrameTypeClick(); }); });
    connect(m_Popup, &QMenu::triggered, this,
            [this](QAction* item) { Guard([this, item] { PopupClick(item); }); });
    connect(m_BtnOk, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(m_BtnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(m_BtnSet, &QPushButton::clicked, this, [this] { Guard([this] { BtnSetClick(); }); });
    connect(m_BtnHelp, &QPushButton::clicked, this, [this] { BtnHelpClick(); });

    // The window sees every key before its controls do.
    qApp->installEventFilter(this);

    // The initial size comes first so that a stored placement loaded after it can replace it.
    resize(kInitialWidth, kInitialHeight);
    LoadPlacement(m_Settings.Placement, this);
    setWindowTitle(m_Settings.Title);
    setWindowIcon(m_Settings.Icon);
    // Each menu item carries the index of its type as data; PopupClick stores that number as the
    // frame's Kind, so items and types must keep the same order.
    const std::vector<std::string>& types = m_Frames.FrameTypes();
    for (std::size_t i = 0; i < types.size(); ++i)
        m_Popup->addAction(QString::fromStdString(types[i]))->setData(static_cast<int>(i));
    RebuildFrameButtons();
    m_FrameType->setFocus();
}

// Override cursors belong to the whole application, so a window destroyed in mid-drag has to give
// its cursor back or it would stay over the other windows too.
TFramesForm::~TFramesForm() {
    qApp->removeEventFilter(this);
    if (m_Dragging) QApplication::restoreOverrideCursor();
}

QString TFramesForm::Placement() const {
    return SavePlacement(*this);
}

// Runs the window with an event loop of its own and returns when SetModalResult stops it. Modality
// is set before show, because Qt does not apply a change of it to a visible window.
int TFramesForm::ShowModal() {
    m_ModalResult = mrNone;
    setWindowModality(Qt::ApplicationModal);
    show();
    m_FrameType->setFocus();
    QEventLoop loop;
    m_Loop = &loop;
    // A result set while the window was being shown found no loop to stop; entering the loop then
    // would wait for an end that has already been given.
    if (m_ModalResult == mrNone) loop.exec(QEventLoop::DialogExec);
    m_Loop = nullptr;
    hide();
    return m_ModalResult;
}

// The result is stored before the loop is told to quit, as ShowModal returns the stored value.
// With no loop running the call just stores it.
void TFramesForm::SetModalResult(int result) {
    m_ModalResult = result;
    if (result != mrNone && m_Loop) m_Loop->quit();
}

// Closing the window by its frame counts as Cancel, but a result chosen earlier is kept.
void TFramesForm::closeEvent(QCloseEvent* event) {
    if (m_ModalResult == mrNone) SetModalResult(mrCancel);
    event->accept();
}

int TFramesForm::SelectedFrame() const {
    return m_Btns->ItemIndex();
}

bool TFramesForm::ValidFrame(int i) const {
    return i >= 0 && i < m_Frames.Count();
}

double TFramesForm::MaxTime() const {
    return m_Frames.MaxTime(m_Settings.Blocks);
}

// Built afresh for each use, since the width, the zoom and the longest time can change between
// calls. Without a zoomed span the axis runs from 0 to MaxTime.
TFramesEditorGeometry TFramesForm::Geometry() const {
    if (m_Shown) return TFramesEditorGeometry(*m_Shown, m_PB->width());
    return TFramesEditorGeometry(MaxTime(), m_PB->width());
}

TFrameSpan TFramesForm::WholeAxis() const {
    return {0.0, MaxTime()};
}

// An empty value means the whole axis and follows MaxTime as frames change, while a stored span
// stays fixed even if it equals the whole axis now. A new span also lets a paint error be reported
// again.
void TFramesForm::SetShown(std::optional<TFrameSpan> shown) {
    if (shown == m_Shown) return;
    m_Shown = shown;
    m_PaintErrorReported = false;
    RepaintPB();
}

// The time under x is read with the present geometry, before SetShown replaces it; afterwards the
// same x could stand for another time.
void TFramesForm::ZoomTimeAt(double factor, int x) {
    const TFrameSpan shown = m_Shown.value_or(WholeAxis());
    SetShown(ZoomedSpan(shown, factor, XToTime(x), WholeAxis()));
}

void TFramesForm::FitToFrames() {
    SetShown(FitToFramesSpan(m_Frames, WholeAxis()));
}

void TFramesForm::ShowWholeAxis() {
    SetShown(std::nullopt);
}

int TFramesForm::TimeToX(double t) const {
    return Geometry().TimeToX(t);
}

double TFramesForm::XToTime(int x) const {
    return Geometry().XToTime(x);
}

TFrameSpan TFramesForm::SpanOf(int i) const {
    return ValidFrame(i) ? m_Frames.Frame(i).Span : TFrameSpan{};
}

// Gathers what the picture needs as it stands at this moment. The frames and blocks go in as
// pointers, so the picture sees the live data and not a copy.
TFramesScene TFramesForm::Scene() const {
    return {&m_Frames, m_Settings.Blocks, m_View, m_PB->size(), font(),
            m_Shown,   m_Settings.Measure};
}

// Drops the kept picture so that the next paint builds it anew; update only queues that paint. The
// axis goes along because its range may have changed too. DrawFrame and DrawMarker skip the
// invalidation and draw onto the picture that is there.
void TFramesForm::RepaintPB() {
    m_Picture.Invalidate();
    m_PB->update();
    if (m_TimeAxis) m_TimeAxis->update();
}

void TFramesForm::TimeAxisPaint(QPainter& painter) {
    const QRect area = m_TimeAxis->rect();
    painter.fillRect(area, kSilver);
    // The drawing area's width is used, not the axis's own, so that a tick stands exactly under
    // the time it marks.
    const int width = m_PB->width();
    if (width < 3) return;
    try {
        const TFramesEditorGeometry geometry = Geometry();
        const QFontMetrics metrics(font());
        const std::string point(1, DecimalSeparator());
        const auto text = [&](double v, double step) {
            return QString::fromStdString(PlotTickText(v, step, point));
        };
        // As many ticks as texts of the widest kind fit side by side, the unit after the last.
        const double first = geometry.First();
        const double last = geometry.MaxTime();
        const int widest = std::max(metrics.horizontalAdvance(text(first, last - first)),
                                    metrics.horizontalAdvance(text(last, last - first)));
        const QString unit = QStringLiteral(" ms");
        // A label is centred on its tick, so the unit after the last one reaches half its width
        // towards its neighbour. With texts of 30 pixels and a unit of 20 the room is 30 + 10 + 16
        // = 56, and a width of 560 asks for 10 ticks; a narrow axis still asks for 2.
        const int room = widest + metrics.horizontalAdvance(unit) / 2 + kTickSpacing;
        const std::vector<double> ticks = PlotTicks(first, last, std::max(2, width / room));
        const double step = PlotTickStep(ticks);
        painter.setPen(Qt::black);
        painter.setFont(font());
        painter.drawLine(0, 0, width - 1, 0);
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            const int x = geometry.TimeToX(ticks[i]);
            painter.drawLine(x, 0, x, kTickLength);
            QString label = text(ticks[i], step);
            if (i + 1 == ticks.size()) label += unit;
            // Measured after the unit is added, so the last label fits as a whole. On an axis 300
            // wide, a label of 40 at x = 299 would start at 279 and is moved to 260. The inner max
            // keeps the upper bound from falling below 0, which std::clamp requires.
            const int w = metrics.horizontalAdvance(label);
            // Texts stay inside the axis at its ends.
            const int left = std::clamp(x - w / 2, 0, std::max(0, width - w));
            painter.drawText(left, kTickLength + kTickTextGap + metrics.ascent(), label);
        }
    } catch (const std::exception&) {
        // An axis of no time (reported by the drawing area) has no ticks.
    }
}

QImage TFramesForm::Canvas() {
    return m_Picture.Surface(Scene());
}

void TFramesForm::PBPaint(QPainter& painter) {
    painter.drawImage(0, 0, m_Picture.Surface(Scene()));
}

// Draws one frame onto the existing picture, which is enough when nothing else in it has to
// disappear or move; otherwise RepaintPB is needed.
void TFramesForm::DrawFrame(int i) {
    if (!ValidFrame(i)) return;
    m_Picture.DrawFrame(Scene(), i);
    m_PB->update();
}

void TFramesForm::DrawMarker(const QString& text, int x, QColor colour, bool shortMarker) {
    m_Picture.DrawMarker(Scene(), text, x, colour, shortMarker);
    m_PB->update();
}

void TFramesForm::LayoutControls() {
    // The client area can be resized while the constructor is still making the controls. These two
    // are made last, so once both exist the others can be placed as well.
    if (!m_PB || !m_TimeAxis) return;
    const QWidget* client = centralWidget();
    const int w = client->width();
    const int h = client->height();
    m_Btns->setGeometry(0, 0, w, kBtnsHeight);
    m_FrameView->setGeometry(0, kBtnsHeight, w, kFrameViewHeight);
    const int top = kBtnsHeight + kFrameViewHeight;
    // A window lower than the two bars leaves 0 here, not a negative height. The axis takes at
    // most this much, so the drawing area's height cannot fall below 0 either.
    const int rest = std::max(0, h - top);
    m_BtnPanel->setGeometry(std::max(0, w - kBtnPanelWidth), top, kBtnPanelWidth, rest);
    // The axis takes a line of ticks and their times under the drawing area.
    const int axis = std::min(rest, QFontMetrics(font()).height() + kTickLength + kTickTextGap + 2);
    const int width = std::max(0, w - kBtnPanelWidth);
    m_PB->setGeometry(0, top, width, rest - axis);
    m_TimeAxis->setGeometry(0, top + rest - axis, width, axis);
    m_Points->move(0, (kFrameViewHeight - m_Points->height()) / 2);
    PlaceMousePos();
    RepaintPB();
}

// The label is fitted to its text first, because its right alignment depends on its new width.
void TFramesForm::PlaceMousePos() {
    m_MousePos->adjustSize();
    m_MousePos->move(m_FrameView->width() - m_MousePos->width(),
                     (kFrameViewHeight - m_MousePos->height()) / 2);
}

// Buttons come and go only at the end, so the remaining ones keep their captions and index. A new
// button is named by the count before it is added: going from 3 to 5 frames makes buttons 3 and 4.
// The frame set must already have its new count.
void TFramesForm::RebuildFrameButtons() {
    const int count = m_Frames.Count();
    // Deleting the last button selects the one before the current one; the click handler ignores
    // an index past the frame set meanwhile.
    while (m_Btns->Count() > count) m_Btns->DeleteButton(m_Btns->Count() - 1);
    while (m_Btns->Count() < count)
        m_Btns->AddButton(QString::fromStdString(FrameButtonCaption(m_Btns->Count())));
    m_Btns->SetItemIndex(InitialFrameButton(count));
}

// Brings the points text, the type caption, the tick and the menu state in line with the selected
// frame. An index outside the set leaves them all as they were.
void TFramesForm::BtnsClick() {
    const int i = SelectedFrame();
    if (!ValidFrame(i)) return;
    const TFrame& frame = m_Frames.Frame(i);
    // Only measurement frames, from 2 on, have a type to choose; for the first two ContextMenu
    // returns null.
    m_PopupActive = i >= 2;

    m_Points->setText(QString::fromStdString(FramePointsText(frame.Span, DecimalSeparator())));
    m_Points->adjustSize();
    m_Points->move(0, (kFrameViewHeight - m_Points->height()) / 2);

    const QString caption = QString::fromStdString(FrameTypeCaption(i, m_Frames));
    const int width = QFontMetrics(font()).horizontalAdvance(caption) + 20;
    m_FrameType->setGeometry(m_Points->x() + m_Points->width() + 3, 0, width, kFrameViewHeight);
    m_FrameType->setEnabled(true);
    // A change of the tick runs the switch's handler, as a click does.
    m_FrameType->setChecked(frame.Enabled);
    m_FrameType->setText(caption);
    // The first two frames always take part. Ticking also writes to the set through
    // FrameTypeClick: selecting frame 1 while it is stored as off turns it on. Disabling the box
    // afterwards keeps the user from unticking it.
    if (i < 2) {
        m_FrameType->setChecked(true);
        m_FrameType->setEnabled(false);
    }
}

// Writes the tick to whichever frame is selected, so a caller must select the frame before
// changing the tick. When BtnsClick shows another frame's state, this stores the value the frame
// already had.
void TFramesForm::FrameTypeClick() {
    const int i = SelectedFrame();
    if (!ValidFrame(i)) return;
    m_Frames.Frame(i).Enabled = m_FrameType->isChecked();
    m_PaintErrorReported = false;
    // A frame whose kind marks points on the blocks is drawn anew with them or without them.
    const bool marks = i >= 2 && MeasureMarksOf(m_Frames.Frame(i).Kind) != mmNone &&
                       m_Settings.Blocks && !m_Settings.Blocks->empty();
    // Drawing the one frame again cannot take away points marked on the blocks, so the whole
    // picture is rebuilt in that case.
    if (marks)
        RepaintPB();
    else
        DrawFrame(i);
}

void TFramesForm::PopupClick(QAction* item) {
    const int i = SelectedFrame();
    if (!ValidFrame(i) || !item) return;
    // The marks of the kind it had go with it.
    const bool marked = MeasureMarksOf(m_Frames.Frame(i).Kind) != mmNone;
    m_Frames.Frame(i).Kind = static_cast<std::uint8_t>(item->data().toInt());
    m_Btns->SetItemIndex(i);
    // Called directly because a new kind does not change the tick, and without a change toggled is
    // not emitted.
    FrameTypeClick();
    // FrameTypeClick looks at the new kind only. Going from a kind with marks to one without would
    // redraw just the frame and leave the old marks standing.
    if (marked) RepaintPB();
}

// Clearing does not delete the actions added here, since the window or the type menu owns them;
// the separators belong to this menu and go. The types appear only for a frame that can have one.
void TFramesForm::PrepareMenu() {
    m_PBMenu->clear();
    if (ContextMenu()) {
        m_PBMenu->addActions(m_Popup->actions());
        m_PBMenu->addSeparator();
    }
    m_SetWindowAction->setEnabled(ValidFrame(SelectedFrame()));
    m_PBMenu->addAction(m_SetWindowAction);
    m_PBMenu->addSeparator();
    m_PBMenu->addAction(m_FitAction);
    m_PBMenu->addAction(m_WholeAction);
}

void TFramesForm::SetFrameWindow(int i) {
    if (!ValidFrame(i)) return;
    // The times of the blocks shown; from 0 on without them.
    const TBlockList* blocks = m_Settings.Blocks;
    // NaN stands for no upper limit: there is no block whose length could bound the times.
    const double limit = blocks && !blocks->empty() ? LongestDuration(*blocks)
                                                    : std::numeric_limits<double>::quiet_NaN();
    const char separator = DecimalSeparator();
    const auto check = [limit, separator](TFrameSpan span) -> std::optional<QString> {
        if (const auto error = FrameWindowError(span, limit, separator))
            return QString::fromStdString(*error);
        return std::nullopt;
    };
    const QString title = QStringLiteral("Frame %1: Start and Finish").arg(i);
    const std::optional<TFrameSpan> span =
        AskFrameWindow(this, title, m_Frames.Frame(i).Span, check);
    // An empty answer leaves the frame untouched. The index is tested again because the set may
    // have changed while the question was open.
    if (!span || !ValidFrame(i)) return;
    m_Frames.Frame(i).Span = *span;
    m_PaintErrorReported = false;
    // The frame is selected before the tick is set, since FrameTypeClick writes to the selected
    // frame and would otherwise switch on a different one.
    m_Btns->SetItemIndex(i);
    // Ticking makes an off frame take part again, as a drag does.
    m_FrameType->setChecked(true);
    m_Btns->SetItemIndex(i);
    RepaintPB();
}

void TFramesForm::BtnSetClick() {
    const int answer =
        InputNumber(QStringLiteral("Set number of frames"), QStringLiteral("      Input number"),
                    kMinFrameCount, kMaxFrameCount, m_Frames.Count(), QStringLiteral("Set Number"));
    const int count = FrameCountAfterSetNumber(m_Frames.Count(), answer);
    // The set changes before the buttons are rebuilt, because they are counted from it. An
    // unchanged count leaves the frames alone, though the selection still goes back to the initial
    // button.
    if (count != m_Frames.Count()) m_Frames.SetCount(count);
    m_PaintErrorReported = false;
    RebuildFrameButtons();
    RepaintPB();
}

void TFramesForm::BtnHelpClick() {
    ShowHelpTopic(m_Settings.HelpContext);
}

QMenu* TFramesForm::ContextMenu() const {
    return m_PopupActive ? m_Popup : nullptr;
}

// exec waits here until the menu closes. With one of the first two frames selected there is no
// menu, and the event is still accepted so that it goes no further.
void TFramesForm::contextMenuEvent(QContextMenuEvent* event) {
    if (QMenu* menu = ContextMenu()) menu->exec(event->globalPos());
    event->accept();
}

// Installed on the application, so events of other windows pass through here too; comparing the
// receiver's window leaves the keys of question boxes and other dialogs alone.
bool TFramesForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is removed so that keypad keys act like the main ones. Ctrl and Plus
        // together, or Shift and F, go on to the focused control, while Shift and Plus zooms.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        // A plus is a shifted key on many keyboards.
        if (mods == Qt::NoModifier || (mods == Qt::ShiftModifier && key->key() == Qt::Key_Plus))
            return FormKeyDown(key->key());
    }
    return TPlaceForm::eventFilter(watched, event);
}

// True means the key is used up and does not reach the focused control. Return therefore confirms
// even while the Cancel button has the focus, whereas Tab and Space keep their usual work.
bool TFramesForm::FormKeyDown(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        SetModalResult(mrOk);
        return true;
    case Qt::Key_Escape:
        SetModalResult(mrCancel);
        return true;
    case Qt::Key_F11:
        SetView(ViewAfterF11(m_View));
        return true;
    case Qt::Key_F12:
        SetView(ViewAfterF12(m_View));
        return true;
    case Qt::Key_F1:
        BtnHelpClick();
        return true;
    case Qt::Key_F:
        Guard([this] { FitToFrames(); });
        return true;
    case Qt::Key_Home:
        ShowWholeAxis();
        return true;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        // A key has no mouse position, so the zoom is centred on the middle of the drawing area.
        Guard([this] { ZoomTimeAt(kWheelZoom, m_PB->width() / 2); });
        return true;
    case Qt::Key_Minus:
        Guard([this] { ZoomTimeAt(1 / kWheelZoom, m_PB->width() / 2); });
        return true;
    default:
        return false;
    }
}

void TFramesForm::SetView(TViewType view) {
    m_View = view;
    m_PaintErrorReported = false;
    RepaintPB();
}

void TFramesForm::PBMouseDown(Qt::MouseButton button, int x) {
    if (button != Qt::LeftButton) return;
    Guard([&] {
        const int i = SelectedFrame();
        // A drag already running is not begun again, because a second override cursor would be
        // stacked and one release removes only one.
        if (!ValidFrame(i) || m_Dragging) return;
        const TFrameSpan span = SpanOf(i);
        // Kept before anything changes, so that a double click can undo what its first click does
        // to the frame's span and tick.
        m_DragStart = {i, span, m_Frames.Frame(i).Enabled, x};
        const QString text = QString::number(i);
        const int startX = TimeToX(span.Start);
        const int finishX = TimeToX(span.Finish);
        DrawMarker(text, startX, kSilver, false);
        DrawMarker(text, finishX, kSilver, false);
        m_DownX = x;
        DrawMarker(text, x, ToQColor(kDragWhite), false);
        // Set only after the markers are drawn: if drawing throws, no drag has begun and no cursor
        // is left to restore.
        m_Dragging = true;
        QApplication::setOverrideCursor(Qt::SizeHorCursor);
    });
}

// Only the time readout follows the mouse, also during a drag; the frame's span is not changed
// until the button is released.
void TFramesForm::PBMouseMove(int x) {
    Guard([&] {
        m_MousePos->setText(QString::fromStdString(MousePosText(XToTime(x), DecimalSeparator())));
        PlaceMousePos();
    });
}

void TFramesForm::PBMouseUp(Qt::MouseButton button, int x) {
    // Only the release that ends a drag begun here counts.
    if (button != Qt::LeftButton || !m_Dragging) return;
    // The drag ends and the cursor is restored before the guarded work, so an error in it cannot
    // leave the window stuck in a drag.
    m_Dragging = false;
    QApplication::restoreOverrideCursor();
    Guard([&] {
        const int i = SelectedFrame();
        if (!ValidFrame(i)) return;
        DrawMarker(QString::number(i), m_DownX, kSilver, false);
        m_Frames.Frame(i).Span = Geometry().DragSpan(m_DownX, x);
        // A click without movement may be the first half of a double click, which puts it back.
        if (x == m_DownX && m_DragStart.Frame == i)
            m_ClickUndo = m_DragStart;
        else
            m_ClickUndo.reset();
        m_PaintErrorReported = false;
        // Ticking makes an off frame take part again and redraws it.
        m_FrameType->setChecked(true);
        m_Btns->SetItemIndex(i);
        RepaintPB();
    });
}

// Qt sends press, release, then the double click, so the first click has already gone through
// PBMouseDown and PBMouseUp and changed the frame. That change is undone first, then the start and
// finish are asked for.
void TFramesForm::PBDoubleClick(Qt::MouseButton button, int x) {
    if (button != Qt::LeftButton) return;
    Guard([&] {
        if (m_ClickUndo && std::abs(m_ClickUndo->X - x) <= kMarkerReach &&
            ValidFrame(m_ClickUndo->Frame)) {
            TFrame& frame = m_Frames.Frame(m_ClickUndo->Frame);
            frame.Span = m_ClickUndo->Span;
            frame.Enabled = m_ClickUndo->Enabled;
            m_Btns->SetItemIndex(m_ClickUndo->Frame);
            RepaintPB();
        }
        m_ClickUndo.reset();
        // Looked up after the undo, so the frame is found by its real span and not by the one the
        // first click gave it.
        const int i = FrameAt(m_Frames, Geometry(), x, SelectedFrame());
        if (!ValidFrame(i)) return;
        m_Btns->SetItemIndex(i);
        SetFrameWindow(i);
    });
}

// A usual wheel notch is 120, so one notch gives the factor kWheelZoom, two give its square and
// half a notch its square root. A notch back gives the inverse, which cancels a notch forward.
void TFramesForm::PBWheel(int delta, int x) {
    if (delta == 0) return;
    Guard([&] { ZoomTimeAt(std::pow(kWheelZoom, delta / 120.0), x); });
}

// Qt does not support exceptions passing through its event loop, so handlers run inside this and
// an error becomes a message box. Changes made before the throw are not undone.
void TFramesForm::Guard(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        TQuestions::Current().Message(this, QString::fromStdString(e.what()), TMsgStyle::Error,
                                      mbOK);
    }
}

void TFramesForm::ReportPaintError(const QString& message) {
    // Once until the frames or the view change, not at every repaint; shown after the paint.
    if (m_PaintErrorReported) return;
    m_PaintErrorReported = true;
    // The zero timer runs once control is back in the event loop, so no message box opens inside a
    // paint event. With this window as context the call is dropped if the window is destroyed
    // first, and the message is captured by copy because it is used later.
    QTimer::singleShot(0, this, [this, message] {
        TQuestions::Current().Message(this, message, TMsgStyle::Error, mbOK);
    });
}
