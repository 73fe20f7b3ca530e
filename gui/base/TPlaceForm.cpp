// TPlaceForm: keeping the restored placement, applying and producing placement texts, Ctrl+Tab.
#include "gui/base/TPlaceForm.h"

#include "core/model/TPlacement.h"
#include "gui/base/ScreenFit.h"

#include <QGuiApplication>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <algorithm>
#include <vector>

namespace {
// Every form alive, the most recently active first.
std::vector<QWidget*>& ActivationOrder() {
    static std::vector<QWidget*> order;
    return order;
}

void MoveToFront(QWidget* form) {
    auto& order = ActivationOrder();
    std::erase(order, form);
    order.insert(order.begin(), form);
}

void AddCtrlTab(QWidget* form) {
    auto* ctrlTab = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), form);
    ctrlTab->setContext(Qt::WindowShortcut);
    QObject::connect(ctrlTab, &QShortcut::activated, form,
                     [] { TPlaceForm::BringLastFormToFront(); });
}

// Moves an enrolled window to the front of the order whenever it becomes active.
class TActivationFollower : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate) MoveToFront(static_cast<QWidget*>(watched));
        return false;
    }
};

} // namespace

void CentreOnDisplay(QWidget* form) {
    const QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // A frame not known yet is taken to be as large as the room kept for it.
    const QSize frame = form->frameGeometry() != form->geometry()
                            ? form->frameGeometry().size()
                            : form->size().grownBy(kFrameReserve);
    form->move(area.left() + (area.width() - frame.width()) / 2,
               area.top() + (area.height() - frame.height()) / 2);
}

TPlaceForm::TPlaceForm(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags) {
    ActivationOrder().push_back(this);
    AddCtrlTab(this);
}

TPlaceForm::~TPlaceForm() {
    std::erase(ActivationOrder(), this);
}

QList<QWidget*> TPlaceForm::Forms() {
    QList<QWidget*> forms;
    for (QWidget* form : ActivationOrder())
        if (form->isVisible()) forms.push_back(form);
    return forms;
}

void TPlaceForm::EnrolForm(QWidget* window) {
    if (!window || std::ranges::find(ActivationOrder(), window) != ActivationOrder().end()) return;
    ActivationOrder().push_back(window);
    window->installEventFilter(new TActivationFollower(window));
    // Only the address is used once the window is going: it leaves the order before it is freed.
    QObject::connect(window, &QObject::destroyed,
                     [window] { std::erase(ActivationOrder(), window); });
    AddCtrlTab(window);
}

void TPlaceForm::BringLastFormToFront() {
    const QList<QWidget*> forms = Forms();
    if (forms.isEmpty()) return;
    QWidget* last = forms.back();
    last->raise();
    last->activateWindow();
}

bool TPlaceForm::Unplaced() const {
    return windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen);
}

void TPlaceForm::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // (-4, -4) is where some window systems put a maximized window's frame.
    const QPoint p = pos();
    if (!Unplaced() && !(p.x() == -4 && p.y() == -4)) m_RestoredPos = p;
}

void TPlaceForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (!Unplaced()) m_RestoredSize = size();
}

void TPlaceForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) MoveToFront(this);
}

void TPlaceForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_CentreOnShow) {
        m_CentreOnShow = false;
        CentreOnDisplay(this);
    }
}

void LoadPlacement(const QString& text, QWidget* form) {
    if (!form) return;
    const TPlacement p = ParsePlacement(text.toStdString());
    form->move(p.Left, p.Top);
    form->resize(p.Width, p.Height);
    // Off the screen, larger than it or too small to use (a damaged settings file): onto the
    // screen, at a usable size.
    FitOnScreen(form, QSize(TPlacement::kDefaultWidth, TPlacement::kDefaultHeight));
    auto* placed = qobject_cast<TPlaceForm*>(form);
    if (p.Centred()) {
        CentreOnDisplay(form);
        if (placed && !form->isVisible()) placed->m_CentreOnShow = true;
    }
    // A hidden window hears of its move and size only when shown, and not at all when it is shown
    // maximized; record what was applied, as a window placed while normal would.
    if (placed && !placed->Unplaced()) {
        placed->m_RestoredPos = form->pos();
        placed->m_RestoredSize = form->size();
    }
    if (p.Maximized()) form->setWindowState(form->windowState() | Qt::WindowMaximized);
}

QString SavePlacement(const TPlaceForm& form) {
    const QPoint pos = form.RestoredPos();
    const QSize size = form.RestoredSize();
    return QString::fromStdString(
        FormatPlacement(pos.x(), pos.y(), size.width(), size.height(), form.isMaximized()));
}
