// TSessionBinding: the session's news on the box bar and the grid.
#include "gui/view/TSessionBinding.h"

#include "gui/view/TBoxer.h"
#include "gui/view/TListBtnPanel.h"
#include "gui/view/TListButton.h"

// Keeps the bar, the grid and the session's box set in step. A press on the bar goes out through
// CurrentBoxChanged to the box set's index, and the session's news comes back through the
// subscription to Changed, which updates the bar or the grid by the kind of change. View changes
// in the grid are written to the current box's view. m_Choosing and m_Applying mute the signals
// the binding causes itself, so neither path echoes.
TSessionBinding::TSessionBinding(TSession& session, TListBtnPanel* bar, TBoxer* grid,
                                 QObject* parent)
    : QObject(parent), m_Session(session), m_Bar(bar), m_Grid(grid) {
    const TBoxSet& boxes = session.Boxes();
    m_Bar->DeleteExtraButtons();
    // Box 0 is the bar's fixed entry, so buttons start at 1; with the old extras gone, box i lands
    // at bar position i.
    for (int i = 1; i < boxes.Count(); ++i) AddButton(i);
    connect(m_Bar, &TListBtnPanel::CurrentBoxChanged, this, [this](int index) {
        if (!m_Choosing) m_Session.Boxes().SetItemIndex(index);
    });
    m_Grid->SetFrames(&session.Frames());
    connect(m_Grid, &TCustomBlockPainter::ViewStateChanged, this, [this] {
        const int index = m_Session.Boxes().ItemIndex();
        if (!m_Applying && index >= 0) m_Session.Boxes().View(index) = m_Grid->ViewState();
    });
    m_Subscription = session.Subscribe([this](const TSessionEvent& e) { Changed(e); });
    ShowCurrent();
}

TSessionBinding::~TSessionBinding() {
    // The grid may outlive the session: it lets go of what it showed.
    if (m_Grid) {
        m_Grid->SetBlocks(nullptr);
        m_Grid->SetFrames(nullptr);
    }
}

// The bar appends, so index must be its new last position, or the tool tip goes to another button.
void TSessionBinding::AddButton(int index) {
    const TBoxSet& boxes = m_Session.Boxes();
    m_Bar->AddButton(QString::fromStdString(boxes.ShownName(index)));
    // The bar shows at most 12 characters; the whole name is a hover away.
    m_Bar->Button(index)->setToolTip(QString::fromStdString(boxes.Box(index).Name));
}

void TSessionBinding::ShowCurrent() {
    TBoxSet& boxes = m_Session.Boxes();
    const int index = boxes.ItemIndex();
    m_Choosing = true;
    // The bar emits CurrentBoxChanged before this call returns, hence the flag around it. An index
    // of -1 leaves the buttons as they are.
    m_Bar->SetItemIndex(index);
    m_Choosing = false;
    // No current box: the grid keeps what it shows.
    if (index >= 0) ShowBox(index);
}

void TSessionBinding::ShowBox(int index) {
    TBoxSet& boxes = m_Session.Boxes();
    TBlockList& list = boxes.List(index);
    TBoxView& view = boxes.View(index);
    if (!view.Fitted) FitNewBoxView(view, list, m_Grid->BaseFrame());
    // view refers to the box's own state: a ViewStateChanged written back during SetBlocks would
    // overwrite it before SetViewState reads it.
    m_Applying = true;
    m_Grid->SetBlocks(&list);
    m_Grid->SetViewState(view);
    m_Applying = false;
    ShowEvents(index);
}

void TSessionBinding::ShowEvents(int index) {
    std::vector<std::vector<double>> onsets;
    const TBoxEvents& events = m_Session.Events();
    if (events.HasEvents(index)) {
        onsets.resize(m_Session.Boxes().List(index).size());
        for (const TEvent& e : events.Table(index)->Events)
            if (e.Block < onsets.size()) onsets[e.Block].push_back(e.OnsetMs);
    }
    // One list per block: events at 12 ms in block 0 and 40 ms in block 2 of three give {12}, {},
    // {40}. Without events the outer list is empty, which replaces the previous box's marks.
    m_Grid->SetEventOnsets(std::move(onsets));
}

void TSessionBinding::Changed(const TSessionEvent& event) {
    if (!m_Bar || !m_Grid) return;
    TBoxSet& boxes = m_Session.Boxes();
    switch (event.Change) {
    case TSessionChange::BoxAdded:
        AddButton(event.Box);
        break;
    case TSessionChange::BoxRemoved:
        // Unlike DeleteButton this chooses nothing, so no CurrentBoxChanged goes back to the
        // session in the middle of its news.
        m_Bar->RemoveButton(event.Box);
        break;
    case TSessionChange::BoxRenamed:
        m_Bar->SetCaption(event.Box, QString::fromStdString(boxes.ShownName(event.Box)));
        m_Bar->Button(event.Box)->setToolTip(QString::fromStdString(boxes.Box(event.Box).Name));
        break;
    case TSessionChange::CurrentBox:
        ShowCurrent();
        break;
    case TSessionChange::Blocks:
        if (event.Box == boxes.ItemIndex()) ShowBox(event.Box);
        break;
    case TSessionChange::Selection:
        if (event.Box == boxes.ItemIndex()) m_Grid->RecountSelected();
        break;
    case TSessionChange::Frames:
        m_Grid->FramesChanged();
        break;
    case TSessionChange::Events:
        if (event.Box == boxes.ItemIndex()) ShowEvents(event.Box);
        break;
    case TSessionChange::Title:
        break;
    }
}
