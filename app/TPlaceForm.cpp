// TPlaceForm: keeping the restored placement, applying and producing placement texts, Ctrl+Tab.
#include "app/TPlaceForm.h"

#include "model/TPlacement.h"

#include <QGuiApplication>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <algorithm>
#include <vector>

namespace {
// Every TPlaceForm alive, the most recently active first.
std::vector<TPlaceForm*>& ActivationOrder() {
    static std::vector<TPlaceForm*> order;
    return order;
}

// Centres the window's frame (as far as it is known now) on its display's work area.
void CentreWindow(QWidget* form) {
    const QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QSize frame = form->frameGeometry().size();
    form->move(area.left() + (area.width() - frame.width()) / 2,
               area.top() + (area.height() - frame.height()) / 2);
}
} // namespace

TPlaceForm::TPlaceForm(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags) {
    ActivationOrder().push_back(this);
    auto* ctrlTab = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    ctrlTab->setContext(Qt::WindowShortcut);
    connect(ctrlTab, &QShortcut::activated, this, [] { BringLastFormToFront(); });
}

TPlaceForm::~TPlaceForm() {
    std::erase(ActivationOrder(), this);
}

QList<TPlaceForm*> TPlaceForm::Forms() {
    QList<TPlaceForm*> forms;
    for (TPlaceForm* form : ActivationOrder())
        if (form->isVisible()) forms.push_back(form);
    return forms;
}

void TPlaceForm::BringLastFormToFront() {
    const QList<TPlaceForm*> forms = Forms();
    if (forms.isEmpty()) return;
    TPlaceForm* last = forms.back();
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
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        auto& order = ActivationOrder();
        std::erase(order, this);
        order.insert(order.begin(), this);
    }
}

void TPlaceForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_CentreOnShow) {
        m_CentreOnShow = false;
        CentreWindow(this);
    }
}

void LoadPlacement(const QString& text, QWidget* form) {
    if (!form) return;
    const TPlacement p = ParsePlacement(text.toStdString());
    form->move(p.Left, p.Top);
    form->resize(p.Width, p.Height);
    auto* placed = qobject_cast<TPlaceForm*>(form);
    if (p.Centred()) {
        CentreWindow(form);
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
