// TPlaceForm: a window that remembers its last normal position and size, placed from and saved to
// a placement text; LoadPlacement and SavePlacement.
#pragma once

#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <QSize>
#include <QString>

// The base of the main window, the plot windows and the frames editor (use setCentralWidget for
// the content). RestoredPos and RestoredSize follow every move and resize while the window is not
// maximized, so that a window closed while maximized still saves where it was before. Ctrl+Tab
// (Ctrl alone) brings the application's least recently active form to the front and goes no
// further; every other key goes to the normal handling.
class TPlaceForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TPlaceForm(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~TPlaceForm() override;

    // Left and top of the window's frame, in pixels, the last time it moved while not maximized;
    // (0, 0) at first.
    QPoint RestoredPos() const { return m_RestoredPos; }
    // Width and height of its client area, in pixels, the last time it was resized while not
    // maximized; (0, 0) at first.
    QSize RestoredSize() const { return m_RestoredSize; }

    // The visible forms (the TPlaceForms and the windows enrolled with EnrolForm), the most
    // recently active first and the never active ones last.
    static QList<QWidget*> Forms();
    // Makes a top-level window that is not a TPlaceForm (a plot window) one of the forms until it
    // is destroyed: it takes its turn in Ctrl+Tab and has the Ctrl+Tab shortcut itself.
    static void EnrolForm(QWidget* window);
    // What Ctrl+Tab does: the last of Forms() to the front and active.
    static void BringLastFormToFront();

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend void LoadPlacement(const QString& text, QWidget* form);
    bool Unplaced() const;

    QPoint m_RestoredPos{0, 0};
    QSize m_RestoredSize{0, 0};
    // Centre at the next show, when the frame around the window is known.
    bool m_CentreOnShow = false;
};

// Applies a placement text to any top-level window: left, top (the frame's corner), width and
// height (the client area), each field's default when it holds no number (50, 50, 410, 320); a
// window that would then lie off its screen, or be larger than it, is brought onto it, and a width
// or height below kUsableWidth or kUsableHeight (ScreenFit.h) takes the default; then the flag:
// "m" maximizes the window (when it is shown, if it is hidden now), "p" centres it on its display.
// The window system may adjust the values.
void LoadPlacement(const QString& text, QWidget* form);

// "L,T,W,H," of RestoredPos and RestoredSize, followed by "m" when the window is maximized now.
QString SavePlacement(const TPlaceForm& form);

// Centres a window's frame (as far as it is known now; its own size before it is first shown) on
// its display's work area.
void CentreOnDisplay(QWidget* form);
