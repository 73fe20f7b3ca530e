// TQuestions: the one interface through which the program asks the user anything (message boxes,
// the one-line input box, file dialogs), so that tests can answer without a modal loop.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

class QWidget;

enum class TMsgStyle { Error, Warning, Information, Confirmation };

// Buttons of a message box; a set is an or of these. The answer is the one pressed.
enum TMsgButton : int { mbOK = 1, mbCancel = 2, mbYes = 4, mbNo = 8 };

struct TFileRequest {
    QString Title;
    QStringList Filters;   // "Oskan files (*.dat *.dt)", ...
    int FilterIndex = 0;   // the filter chosen first
    QString DefaultSuffix; // added when the name has none ("dat")
    QString InitialDir;
    QString FileName; // proposed name
    bool OverwritePrompt = true;
};

class TQuestions {
public:
    virtual ~TQuestions() = default;
    // Shows text and returns the button pressed (mbCancel or mbNo when the box is closed).
    virtual int Message(QWidget* parent, const QString& text, TMsgStyle style, int buttons) = 0;
    // The one-line input box; false when cancelled. value holds the default on entry.
    virtual bool InputQuery(QWidget* parent, const QString& caption, const QString& prompt,
                            QString& value) = 0;
    // The open and save dialogs; false when cancelled. request.FileName and FilterIndex receive the
    // choice.
    virtual bool OpenFile(QWidget* parent, TFileRequest& request) = 0;
    virtual bool SaveFile(QWidget* parent, TFileRequest& request) = 0;

    // The interface in use; real dialogs unless a test installed its own.
    static TQuestions& Current();
    static void SetCurrent(TQuestions* questions);
};

// Real modal dialogs.
class TDialogQuestions : public TQuestions {
public:
    int Message(QWidget* parent, const QString& text, TMsgStyle style, int buttons) override;
    bool InputQuery(QWidget* parent, const QString& caption, const QString& prompt,
                    QString& value) override;
    bool OpenFile(QWidget* parent, TFileRequest& request) override;
    bool SaveFile(QWidget* parent, TFileRequest& request) override;
};

// Answers from a script, for tests: every question is recorded, and answered from the queues
// (a message with no queued answer gets its first button, an input or file dialog a cancel).
class TScriptedQuestions : public TQuestions {
public:
    struct TAsked {
        QString Kind; // "message", "input", "open", "save"
        QString Text; // the message, the prompt, or the dialog's title
        TMsgStyle Style = TMsgStyle::Information;
        int Buttons = 0;
        TFileRequest Request;
    };
    std::vector<TAsked> Asked;
    std::deque<int> MessageAnswers;
    std::deque<QString> InputAnswers; // a null QString cancels
    std::deque<QString> FileAnswers;  // a null QString cancels

    int Message(QWidget* parent, const QString& text, TMsgStyle style, int buttons) override;
    bool InputQuery(QWidget* parent, const QString& caption, const QString& prompt,
                    QString& value) override;
    bool OpenFile(QWidget* parent, TFileRequest& request) override;
    bool SaveFile(QWidget* parent, TFileRequest& request) override;
};

// Installs a scripted interface for the life of a scope.
class TQuestionsScope {
public:
    explicit TQuestionsScope(TQuestions* questions) : m_Saved(&TQuestions::Current()) {
        TQuestions::SetCurrent(questions);
    }
    ~TQuestionsScope() { TQuestions::SetCurrent(m_Saved); }
    TQuestionsScope(const TQuestionsScope&) = delete;
    TQuestionsScope& operator=(const TQuestionsScope&) = delete;

private:
    TQuestions* m_Saved;
};
