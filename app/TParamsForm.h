// TParamsForm: the "Options" dialog, editing the export and measure options, the grid view's
// settings, the unit texts, the tiling, the save-on-exit flags, the plots' axes and the events'
// methods on four pages; RunOptionsDialog runs it.
#pragma once

#include "core/settings/TSettings.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class TRadioGroup;

class TParamsForm : public QDialog {
    Q_OBJECT
public:
    // The dialog's client area in pixels; it cannot be resized.
    static constexpr int kClientWidth = 487;
    static constexpr int kClientHeight = 307;

    explicit TParamsForm(QWidget* parent = nullptr);

    // Fills every control from settings.
    void LoadOptionsDialog(const TSettings& settings);
    // Writes every control's value into settings, in a fixed order: display, the three integer
    // edits, tile, the unit texts, the three save flags, the plots' axes, the stretching of blocks
    // to their cells, the six export options, the measure options. An integer edit holding a text
    // that is not an integer throws EConvertError; the values written before it stay written and
    // the rest are left as they were. The peak and slope points, and the frame to plot against
    // when that is chosen, are checked first: a text that is not an integer, or one outside their
    // range, throws EConvertError before anything is written; so are the events' numbers
    // (EventsFault), and their options are written last.
    void StoreOptionsDialog(TSettings& settings) const;
    // The first of the Events page's edits whose text is no number or one its option cannot take,
    // with the message that names it and what it takes; none when all are usable.
    struct TEventsFault {
        QLineEdit* Edit = nullptr;
        QString Message;
    };
    TEventsFault EventsFault() const;

    // The controls, named by their role in the program. The notebook's pages, in tab order.
    QTabBar* TabSet;
    QStackedWidget* Notebook;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;
    QPushButton* BtnHelp; // hidden

    // Page "&Export".
    QGroupBox* GBBlock;
    TRadioGroup* RGBlockTitle;
    TRadioGroup* RGBlockPoint;
    TRadioGroup* RGBlockAs;
    QGroupBox* GBFrame;
    TRadioGroup* RGFrameTitle;
    TRadioGroup* RGFramePoint;
    QGroupBox* GBValues;
    QCheckBox* CBPointValues;
    // How the peak and kinetics kinds measure: the response's direction, the points averaged at
    // the peak (odd, 1 .. 99) and the points of a slope's fit (2 .. 99).
    QWidget* MeasurePanel;
    QLabel* PolarityL;
    QComboBox* CBPolarity;
    QLabel* PeakL;
    QLineEdit* PeakE;
    QLabel* SlopeL;
    QLineEdit* SlopeE;
    // What Frames -> Plot plots against: the blocks' times, their numbers, or a frame's values (the
    // frame's number, 2 .. 98, in PlotFrameE, which only that choice uses).
    QLabel* PlotAgainstL;
    QComboBox* CBPlotAgainst;
    QLineEdit* PlotFrameE;

    // Page "&View".
    QGroupBox* AxeTitles;
    QLabel* ATL1;
    QLineEdit* ATE1;
    QLabel* ATL2;
    QLineEdit* ATE2;
    QGroupBox* GridSteps;
    QLabel* GSL1;
    QLineEdit* GSE1;
    QLabel* GSL2;
    QLineEdit* GSE2;
    QGroupBox* StepForScale;
    QLineEdit* SFSE;
    QLabel* SFSL;
    QGroupBox* GBPanes;
    QCheckBox* CBStretch; // every block drawn across its whole cell

    // Page "&General".
    TRadioGroup* RGTile;
    TRadioGroup* RGScreenDisplay;
    QGroupBox* GBSaveOnExit;
    QGroupBox* GBPlace;
    QCheckBox* CBMain;
    QCheckBox* CBPlot;
    QCheckBox* CBFrames;
    // Continuous (gap-free) recordings are cut into blocks of this many ms.
    QGroupBox* GBSegment;
    QLabel* SegL1;
    QLineEdit* SegE;
    QLabel* SegL2;
    QGroupBox* GBPlots;
    QCheckBox* CBPlotAxes; // new plot windows draw axes with ticks and units
    // How the Tau kinds fit a frame: C free or the baseline mean, and the window from the frame's
    // peak or from its first sample.
    QGroupBox* FitPanel;
    QLabel* FitOffsetL;
    QComboBox* CBFitOffset;
    QLabel* FitFromL;
    QComboBox* CBFitFrom;

    // Page "Events": the method and its options (TEventOptions, the numbers in full and in the
    // locale's decimals), and the times of Events > Extract.
    QComboBox* CBEvMethod;
    QComboBox* CBEvPolarity;
    QGroupBox* GBEvThreshold;
    QLineEdit* EvLevelE;
    QCheckBox* CBEvRelative;
    QLineEdit* EvLevelSDsE;
    QLineEdit* EvRefractoryE;
    QLineEdit* EvRateE;
    QLineEdit* EvAhpE;
    QGroupBox* GBEvTemplate;
    QLineEdit* EvTauRiseE;
    QLineEdit* EvTauDecayE;
    QLineEdit* EvCriterionE;
    QLineEdit* EvLowpassE;
    QLineEdit* EvSigmasE;
    QLineEdit* EvBaselineE;
    QLineEdit* EvPeakE;
    QLineEdit* EvSlopeE;
    QLineEdit* EvBeforeE;
    QLineEdit* EvAfterE;

    // Confirming with an integer edit whose number its setting cannot hold (grid ticks and scale
    // step 0 to 255, block length 0 to 9999999) is refused with a message naming the range; the
    // dialog stays open on that edit.
    void done(int result) override;

    // Runs the dialog and returns its result (QDialog::Accepted or Rejected). Empty: exec(), the
    // modal loop. Tests set it to play the user without a modal loop.
    inline static std::function<int(TParamsForm& form)> Runner;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* CreateExportPage();
    QWidget* CreateViewPage();
    QWidget* CreateGeneralPage();
    QWidget* CreateEventsPage();
    // Enter and Escape close the dialog from any control; true when the key was one of them.
    bool FormKeyDown(int key);
    void TabSetClick(int index);
    void EditIntEnter(QLineEdit* edit);
    void EditIntExit(QLineEdit* edit);
    void RGBlockAsClick();
    void PlotAgainstChange();
    bool IsIntEdit(QObject* object) const;

    // The number of the integer edit that last received the focus, put back when it is left
    // holding a text that is not an integer.
    int m_IntValue = 0;
    // Set once the dialog closes: the focus leaving an edit then is not the user leaving it, so an
    // Enter pressed over a non-number reaches storing with that text.
    bool m_Closing = false;
    bool m_Centred = false;
};

// Runs dialog modally on settings: fills it from settings, and when it is confirmed (Ok or Enter)
// stores its values into settings and returns true. Cancel, Escape and the close box store nothing
// and return false. When storing meets an integer edit holding a non-number, the error
// "'<text>' is not a valid integer value" is shown through TQuestions::Current(), the values stored
// before that edit stay in settings, and the result is false; peak or slope points out of their
// range are refused the same way, with the message naming the range, and store nothing.
//
// On true the caller saves the settings file at once (SaveSettings), so that the new values
// survive an abnormal end of the program, and repaints the grid view; on false it writes nothing.
bool RunOptionsDialog(TParamsForm& dialog, TSettings& settings);
// The same on a dialog of its own, owned by parent (the main window) and released before
// returning.
bool RunOptionsDialog(QWidget* parent, TSettings& settings);
