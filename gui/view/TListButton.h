// TListButton: one button of the box bar (or of the frames editor's row of frame numbers).
#pragma once

#include <QAbstractButton>

// A flat push button that stays down while it is its panel's current entry (the panel's group
// releases the others). Its caption holds at most kMaxCaption characters and its width is the
// caption's text width + 8 pixels. It shows an entry and holds nothing of it: a box's blocks are
// the session's. Blocks dragged from the grid view (kBlocksMimeType) may be dropped on it: it
// emits BlocksDropped, which the panel reports with the button's index.
class TListButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kMaxCaption = 12;

    // acceleratorCaptions: an '&' in the caption marks the accelerator key (shown underlined);
    // otherwise it is shown as it is.
    TListButton(const QString& caption, bool acceleratorCaptions, QWidget* parent);
    ~TListButton() override;

    bool AcceleratorCaptions() const { return m_AcceleratorCaptions; }
    void SetAcceleratorCaptions(bool on);

    // The index of the button in its row, kept by the panel's Arrange.
    int Tag() const { return m_Tag; }
    void SetTag(int tag) { m_Tag = tag; }

    // Sets the caption, cut to kMaxCaption characters, and the width that goes with it.
    void SetCaption(const QString& caption);
    QString Caption() const { return text(); }
    // The caption's text width + 8, in pixels ('&' marks included).
    int CaptionWidth() const;

    QSize sizeHint() const override;

signals:
    // Blocks dragged from the grid view were dropped on this button.
    void BlocksDropped(TListButton* target);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool m_AcceleratorCaptions = false;
    int m_Tag = 0;
};
