// TMeterBase: the meter's property setters.
#include "gui/controls/TMeterBase.h"

// Keeps the meter's look and amounts and asks for a repaint when a setter changes them. The
// colour, border, caption and percentage-switch setters return early on an equal value, while the
// amount setters let the result of m_Amounts decide. update() only queues a paint, so several
// setters called in a row normally cost one repaint.
TMeterBase::TMeterBase(QWidget* parent) : QWidget(parent) {}

void TMeterBase::SetBackColor(const QColor& color) {
    if (color == m_BackColor) return;
    m_BackColor = color;
    update();
}

void TMeterBase::SetBorderStyle(TBorderStyle style) {
    if (style == m_BorderStyle) return;
    m_BorderStyle = style;
    update();
}

void TMeterBase::SetCompleted(std::int32_t value) {
    if (m_Amounts.SetCompleted(value)) update();
}

void TMeterBase::SetForeColor(const QColor& color) {
    if (color == m_ForeColor) return;
    m_ForeColor = color;
    update();
}

void TMeterBase::SetPercent(std::int16_t value) {
    if (m_Amounts.SetPercent(value)) update();
}

void TMeterBase::SetShowPercent(bool show) {
    if (show == m_ShowPercent) return;
    m_ShowPercent = show;
    update();
}

void TMeterBase::SetTotal(std::int32_t value) {
    if (m_Amounts.SetTotal(value)) update();
}

void TMeterBase::SetCaption(const QString& caption) {
    if (caption == m_Caption) return;
    m_Caption = caption;
    update();
}

// A caption wins even with ShowPercent on; without one, 50 of 100 gives "50%".
QString TMeterBase::DisplayText() const {
    if (!m_Caption.isEmpty()) return m_Caption;
    if (m_ShowPercent) return QString::number(Percent()) + QLatin1Char('%');
    return {};
}
