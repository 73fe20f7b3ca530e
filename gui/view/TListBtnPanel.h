// TListBtnPanel: the box bar, a row of list buttons between two arrow buttons that scroll it.
#pragma once

#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <vector>

class QButtonGroup;
class QToolButton;
class TListButton;

// The row holds first the fixed entries, built from Items (the main window: "Trash"), then the
// extra entries (the boxes of opened files and new boxes). Exactly one button is down at a time;
// choosing one (a press, or SetItemIndex) makes it current and emits CurrentBoxChanged, on which
// the main window shows that box. Buttons that do not fit are hidden; the arrow buttons move the
// first shown button (FirstVisible) back and on. Only extra entries can be deleted. The panel owns
// its buttons; what an entry stands for (a box and its blocks) is kept elsewhere.
class TListBtnPanel : public QWidget {
    Q_OBJECT
public:
    // Width in pixels of each arrow button (a 16 x 16 glyph and its margin).
    static constexpr int kArrowWidth = 20;

    explicit TListBtnPanel(QWidget* parent = nullptr);
    ~TListBtnPanel() override;

    // The arrow glyphs, drawn by the program: "LEFTBTN" or "RIGHTBTN" (a blue triangle pointing
    // left or right, grey when not enabled), 16 x 16 pixels. Another name gives a null pixmap.
    static QPixmap ArrowGlyph(const QString& name, bool enabled);

    // Captions of the fixed entries. Setting them rebuilds the whole row (ItemsChange).
    QStringList Items() const { return m_Items; }
    void SetItems(const QStringList& items);

    // Pixels between buttons and at the edges (0 .. 255); a change re-arranges. Default 3.
    int Gap() const { return m_Gap; }
    void SetGap(int gap);
    // Width in pixels of each of the two bevels (outer raised, inner lowered); a change
    // re-arranges. Default 1.
    int BevelWidth() const { return m_BevelWidth; }
    // Captions with an '&' before their accelerator key, shown underlined ("&0" shows 0 with the
    // 0 underlined), as the frames editor's buttons have. Off for box names, which are data: an
    // '&' in them is shown as it is. Holds for the buttons there are and those added later.
    bool AcceleratorCaptions() const { return m_AcceleratorCaptions; }
    void SetAcceleratorCaptions(bool on);
    void SetBevelWidth(int width);

    // The current button, -1 for none. Setting an index of a button chooses it exactly as a press
    // does (also when it is current already); any other index makes ItemIndex -1 and changes
    // nothing else (the buttons stay as they are).
    int ItemIndex() const { return m_ItemIndex; }
    void SetItemIndex(int index);

    // Index of the first button that may be shown; the arrow buttons change it.
    int FirstVisible() const { return m_FirstVisible; }

    // Number of buttons, fixed and extra.
    int Count() const { return static_cast<int>(m_Buttons.size()); }
    // Button index, 0 .. Count() - 1; nullptr outside.
    TListButton* Button(int index) const;
    QToolButton* LeftButton() const { return m_LeftButton; }
    QToolButton* RightButton() const { return m_RightButton; }

    // Adds a button at the end of the row: caption cut to 12 characters, width from the caption.
    // The new button is not chosen; the caller chooses.
    void AddButton(const QString& caption);
    // Deletes an extra button (Items().size() <= index < Count()), then chooses ItemIndex() - 1:
    // deleting the current entry chooses the one before it. Other indexes delete nothing.
    // Re-arranges in every case.
    void DeleteButton(int index);
    // Removes button index (an extra entry) and chooses nothing: the current button stays current
    // (ItemIndex -1 when it was the one removed). For a row that follows entries kept elsewhere.
    void RemoveButton(int index);
    // Sets the caption of button index (cut to 12 characters) and re-arranges.
    void SetCaption(int index, const QString& caption);
    // Deletes every extra button; ItemIndex keeps its value (the caller chooses anew).
    void DeleteExtraButtons();
    // Rebuilds the row from Items alone: FirstVisible 0, every button deleted (extra entries
    // included), one button per item, then the last fixed entry chosen (ItemIndex -1 when there
    // is none).
    void ItemsChange();
    // Lays the row out: hides the buttons that do not fit, renumbers the buttons' tags, enables the
    // arrows. Runs after every resize.
    void Arrange();

    // The menu shown on a right click on the panel or one of its buttons (not owned; may be null).
    QMenu* PopupMenu() const { return m_PopupMenu; }
    void SetPopupMenu(QMenu* menu) { m_PopupMenu = menu; }

    // A press of sender, and a drop of blocks on target; the panel connects each button to them.
    void ButtonClick(TListButton* sender);
    void ButtonDrop(TListButton* target);

signals:
    // A button was chosen (also the current one again).
    void CurrentBoxChanged(int index);
    // After a button press or SetItemIndex chose a button, after CurrentBoxChanged.
    void Clicked();
    // Blocks dragged from the grid view were dropped on button index: the main window moves them.
    void BlocksDropped(int index);
    // A right click on the panel or a button; index is the button under the mouse or -1. Emitted
    // before the PopupMenu is shown.
    void PopupRequested(const QPoint& globalPos, int index);
    // After a resize of the panel, before Arrange.
    void Resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ScrollClick(int tag);
    void DestroyButton(int index);

    QStringList m_Items;
    int m_Gap = 3;
    int m_BevelWidth = 1;
    bool m_AcceleratorCaptions = false;
    int m_ItemIndex = -1;
    int m_FirstVisible = 0;
    QToolButton* m_LeftButton = nullptr;
    QToolButton* m_RightButton = nullptr;
    QButtonGroup* m_Group = nullptr;
    std::vector<TListButton*> m_Buttons;
    QPointer<QMenu> m_PopupMenu;
};
