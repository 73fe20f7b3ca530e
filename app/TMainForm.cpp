// TMainForm: construction, the command guard and its messages, the status panels, the idle work.
#include "app/TMainForm.h"

#include "app/TMainFormParts.h"
#include "core/boxes/BoxNames.h"
#include "core/boxes/TBox.h"
#include "gui/view/TBoxer.h"
#include "gui/view/TListBtnPanel.h"

#include <QLabel>
#include <QLocale>

#include <exception>

QPointer<TMainForm> MainForm;

TMainForm::TMainForm(const TProgramFiles& files, const QStringList& arguments, QWidget* parent)
    : TPlaceForm(parent), m_Files(files), m_Settings(TSettings::Defaults(files.ProgramDir)) {
    MainForm = this;
    m_Clock.start();
    BuildWindow();
    BuildMenu();
    FormCreate(arguments);
}

TMainForm::~TMainForm() {
    FormDestroy();
    if (MainForm == this) MainForm = nullptr;
}

qint64 TMainForm::TickCount() const {
    return m_Clock.elapsed() + m_ClockOffset;
}

void TMainForm::Guard(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& e) {
        ReportError(QString::fromStdString(e.what()));
    }
}

void TMainForm::ReportError(const QString& text) {
    TQuestions::Current().Message(this, text, TMsgStyle::Error, mbOK);
}

TBoxPrompts TMainForm::Prompts() {
    TBoxPrompts prompts;
    prompts.TryRepair = [this](const std::string& text) {
        return TQuestions::Current().Message(this, Q(text), TMsgStyle::Error, mbYes | mbNo) ==
               mbYes;
    };
    prompts.ConfirmClose = [this](const std::string& text) {
        return TQuestions::Current().Message(this, Q(text), TMsgStyle::Confirmation,
                                             mbYes | mbNo) == mbYes;
    };
    prompts.ShowError = [this](const std::string& text) { ReportError(Q(text)); };
    return prompts;
}

void TMainForm::ShowStatus(bool asTitle, const QString& text) {
    const QString t = text.isEmpty() ? QStringLiteral("untitled") : text;
    if (asTitle) {
        m_TitleName = Q(TitleNameOf(S(DlgSave.InitialDir), S(t)));
        m_PanelText = m_TitleName;
    } else {
        m_TitleStamp = TickCount();
        m_PanelText = t;
    }
    SPStatus->setText(Q(StatusPanelText(S(m_PanelText))));
}

void TMainForm::AppIdle() {
    const TBlockList* list = Boxes->Blocks();
    SPKolvo->setText(
        Q(BlockCounterText(Boxes->SelectedCount(), list ? static_cast<int>(list->size()) : 0)));
    UpdateBlocksMenu();
    if (m_PanelText != m_TitleName && TickCount() - m_TitleStamp > 5000)
        ShowStatus(true, m_TitleName);
}

void TMainForm::BoxesViewChange(int view) {
    switch (view) {
    case dvReal:
        SPView->setText("R");
        break;
    case dvLine:
        SPView->setText("L");
        break;
    case dvNorP:
        SPView->setText("N+");
        break;
    case dvNorN:
        SPView->setText("N-");
        break;
    default:
        SPView->setText("Err");
        break;
    }
}

void TMainForm::BoxesBoxesMouseEvent(int blockNum, int x, int y) {
    const TBlockList* list = Boxes->Blocks();
    const std::int64_t count = list ? static_cast<std::int64_t>(list->size()) : 0;
    const TBlock* block = blockNum >= 0 && blockNum < count
                              ? (*list)[static_cast<std::size_t>(blockNum)].get()
                              : nullptr;
    const TMouseReadout r = MouseReadout(block, blockNum, count, {x, y}, Boxes->CellSize(),
                                         Boxes->View(), Boxes->Gain());
    if (!r.Valid) {
        SPMouse->setText("-");
        return;
    }
    // The locale's decimal separator, but no digit grouping: 2500.00, not 2,500.00.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const TAxisUnits units = AxisUnitsOf(*block, m_Settings.XTitle, m_Settings.YTitle);
    SPMouse->setText(QString("%1 %2 : %3 %4")
                         .arg(locale.toString(r.Time, 'f', 2), Q(units.Time),
                              locale.toString(r.Value, 'f', 2), Q(units.Value)));
}

TBlockList* TMainForm::CurrentList() const {
    const int index = SBPanel->ItemIndex();
    if (index < 0 || index >= SBPanel->Count()) return nullptr;
    return SBPanel->Lists(index);
}
