// TMeterBase: the progress meter's amounts, colours, border and text, without its drawing.
#pragma once

#include "core/controls/TMeterAmounts.h"

#include <QColor>
#include <QString>
#include <QWidget>
#include <cstdint>

enum class TBorderStyle { bsNone, bsSingle };

// Every setter stores a changed value and repaints, except Completed and Total, which repaint only
// when the whole percentage changes (a long job repaints at most about a hundred times). The text
// shown is Caption when it is not empty, else Percent followed by "%" when ShowPercent, else none.
class TMeterBase : public QWidget {
    Q_OBJECT
public:
    explicit TMeterBase(QWidget* parent = nullptr);

    // Colour of the part not yet done; white.
    QColor BackColor() const { return m_BackColor; }
    void SetBackColor(const QColor& color);
    // Single: a one-pixel frame in the window-frame colour. None at first.
    TBorderStyle BorderStyle() const { return m_BorderStyle; }
    void SetBorderStyle(TBorderStyle style);
    // The amount done, never above Total; 50 at first. Repaints only when Percent changes.
    std::int32_t Completed() const { return m_Amounts.Completed(); }
    void SetCompleted(std::int32_t value);
    // Colour of the part done; blue (0, 0, 255).
    QColor ForeColor() const { return m_ForeColor; }
    void SetForeColor(const QColor& color);
    // Completed * 100 div Total; 50 at first. Setting it (above 100 gives 100) sets Completed to
    // Total * Percent div 100 and repaints.
    std::int16_t Percent() const { return m_Amounts.Percent(); }
    void SetPercent(std::int16_t value);
    // Show the percentage when Caption is empty; true at first.
    bool ShowPercent() const { return m_ShowPercent; }
    void SetShowPercent(bool show);
    // The amount that makes 100 %; 0 becomes 1; 100 at first. Completed is limited again.
    std::int32_t Total() const { return m_Amounts.Total(); }
    void SetTotal(std::int32_t value);
    // Shown instead of the percentage when not empty; any change repaints.
    QString Caption() const { return m_Caption; }
    void SetCaption(const QString& caption);

    // The text the meter shows now.
    QString DisplayText() const;

private:
    QColor m_BackColor{Qt::white};
    TBorderStyle m_BorderStyle = TBorderStyle::bsNone;
    QColor m_ForeColor{0, 0, 255};
    bool m_ShowPercent = true;
    TMeterAmounts m_Amounts;
    QString m_Caption;
};
