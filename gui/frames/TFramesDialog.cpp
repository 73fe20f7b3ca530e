// TFramesDialog: the frames editor's run over a frame set.
#include "gui/frames/TFramesDialog.h"

#include "gui/base/TQuestions.h"
#include "gui/frames/TFramesForm.h"

#include <vector>

TFramesDialog::TFramesDialog(TFrameSet& frames, QObject* parent)
    : QObject(parent), m_Frames(frames) {}

TFramesDialog::~TFramesDialog() = default;

QStringList TFramesDialog::FrameTypes() const {
    QStringList names;
    for (const std::string& name : m_Frames.FrameTypes()) names << QString::fromStdString(name);
    return names;
}

void TFramesDialog::SetFrameTypes(const QStringList& names) {
    std::vector<std::string> copy;
    copy.reserve(static_cast<std::size_t>(names.size()));
    for (const QString& name : names) copy.push_back(name.toStdString());
    // The set itself decides whether the names are acceptable; a false result means it refused
    // them, and the only step left here is to tell the user.
    if (!m_Frames.SetFrameTypes(copy))
        TQuestions::Current().Message(nullptr, QString::fromLatin1(TFrameSet::kEmptyFrameTypesText),
                                      TMsgStyle::Warning, mbOK);
}

// Copies the fields by value, but Blocks stays a pointer, so the block list must live as long as
// the window made from these settings.
TFramesFormSettings TFramesDialog::FormSettings() const {
    TFramesFormSettings settings;
    settings.Title = m_Title;
    settings.Icon = m_FormIcon;
    settings.HelpContext = m_HelpContext;
    settings.Placement = m_Placement;
    settings.Blocks = m_Blocks;
    settings.Measure = m_Measure;
    return settings;
}

bool TFramesDialog::Execute(QWidget* parent) {
    // The backup goes with this scope on every way out.
    const std::vector<TFrame> backup = m_Frames.Frames();
    bool confirmed = false;
    {
        // The form edits m_Frames directly, so OK needs no copying back. Its placement is read
        // before the inner scope destroys it, after Cancel as well as OK.
        TFramesForm form(m_Frames, FormSettings(), parent);
        confirmed = form.ShowModal() == TFramesForm::mrOk;
        m_Placement = form.Placement();
    }
    // The window is already gone when the frames are put back, so it never sees them replaced.
    if (!confirmed) m_Frames.SetFrames(backup);
    return confirmed;
}
