#include "Mainform.h"

#include "Clock.h"
#include "Controls.h"
#include "FieldBox.h"
#include "HelpForm.h"
#include "KorvaneForm.h"
#include "MessageBox.h"
#include "ProgramStart.h"
#include "SecondaryWindow.h"
#include "TextHelpers.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace natdesk {

const QString Mainform::WelcomeTitle = QStringLiteral("Welcome !");
const QString Mainform::WelcomeText =
    QStringLiteral("Thanks for evaluating Korvane Birthdays Ver " KB_VERSION_TEXT "\r\n\r\n"
                   "Please convey your suggestions to me via E-mail.");
const QString Mainform::FarewellTitle = QStringLiteral("Don't forget the E-mail !");
const QString Mainform::FarewellText =
    QStringLiteral("Thanks for evaluating Birthdays Ver " KB_VERSION_TEXT ".\r\n\r\n"
                   "Please convey your opinions to me via e-mail.\r\n\r\n") +
    QString(55, u' ') + QStringLiteral("-- Orrel.");

int Mainform::DesktopBoxes::show(const QString& text, int code, const QString& title)
{
    return desktop::MessageBox(text, code, title);
}

Mainform::Mainform(FileCalls& calls)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      m_calls(calls), m_store(calls), m_routines(m_store, m_boxService),
      m_operations(m_state, m_routines, *this), m_closeFiles([this] {
          m_store.CloseAllFiles();
          // The hold's lock file goes with it, where it is still the one held.
          m_routines.releaseDataFile();
      })
{
    buildWindow();
    buildTabOrder();
    connectControls();
    watchInput();

    m_help = new desktop::SecondaryWindow(this, &CreateHelpForm, QStringLiteral("Command1"));
    m_about =
        new desktop::SecondaryWindow(this, &desktop::CreateKorvaneForm, QStringLiteral("OKButton"));
    desktop::setBoxOwner(this);
}

Mainform::~Mainform()
{
    // The boxes lose the focus as the window's children go: no handler of a
    // window half gone may run.
    for (FieldBox* box : m_boxes)
        box->widget()->disconnect(this);
}

void Mainform::connectControls()
{
    for (int i = 0; i < BoxCount; ++i) {
        QWidget* w = m_boxes[static_cast<size_t>(i)]->widget();
        const auto got = [this, i](Qt::FocusReason r) { FieldBoxesGotFocus(i, r); };
        const auto lost = [this, i](Qt::FocusReason r) { FieldBoxesLostFocus(i, r); };
        if (auto* line = qobject_cast<FieldLineBox*>(w)) {
            connect(line, &FieldLineBox::gotFocus, this, got);
            connect(line, &FieldLineBox::lostFocus, this, lost);
        } else if (auto* text = qobject_cast<FieldTextBox*>(w)) {
            connect(text, &FieldTextBox::gotFocus, this, got);
            connect(text, &FieldTextBox::lostFocus, this, lost);
        }
    }
    connect(m_addRecord, &QPushButton::clicked, this, &Mainform::AddRecordClick);
    connect(m_deleteRecord, &QPushButton::clicked, this, &Mainform::DeleteRecordClick);
    connect(m_previousButton, &QPushButton::clicked, this, &Mainform::ShowPreviousRecord);
    connect(m_nextButton, &QPushButton::clicked, this, &Mainform::ShowNextRecord);
    connect(m_command2, &QPushButton::clicked, this, &Mainform::Command2Click);
    connect(m_aboutButton, &QPushButton::clicked, this, &Mainform::AboutButtonClick);
}

QWidget* Mainform::FieldBoxes(int index) const
{
    return m_boxes.at(static_cast<size_t>(index))->widget();
}

// ---- Start-up and close

void Mainform::Load()
{
    if (QString problem; !desktop::EnterDataFolder(problem)) {
        desktop::UnexpectedFailure(FileError::PathNotFound, problem);
        return;
    }
    // A first run: no data file in its folder yet. A folder of that name
    // is no data file; a question the system cannot answer shows no welcome,
    // and the opening reports the trouble.
    bool exists = false;
    if (m_calls.isOrdinaryFile(FileRoutines::DefaultDataFileName(), exists) == FileError::None &&
        !exists)
        desktop::MessageBox(WelcomeText, BoxCode::OK, WelcomeTitle);
    if (desktop::ProgramHasEnded())
        return;

    show();
    desktop::SetLabelText(m_dateLabel, desktop::DateText(ProgramClock().today()));

    OpenBdyFile();
    if (desktop::ProgramHasEnded())
        return;
    focusBox(0);
}

void Mainform::OpenBdyFile()
{
    if (desktop::ProgramHasEnded())
        return;
    m_operations.OpenBdyFile();
}

void Mainform::closeEvent(QCloseEvent* event)
{
    // While Help or About is shown the window takes no input, its close
    // command included. Otherwise the close cannot be refused.
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    // A close whose save failed is refused once, so that the entry can be
    // saved yet; the next close ends the program in any case.
    if (!Unload()) {
        event->ignore();
        return;
    }
    event->accept();
}

void Mainform::closeWindow()
{
    close();
}

bool Mainform::Unload()
{
    if (m_unloading || desktop::ProgramHasEnded())
        return true;
    // Closing never loses a typed change unsaid: the entry on show is saved
    // first.
    const bool saved = m_operations.SaveBeforeClose(m_closeRefused);
    if (desktop::ProgramHasEnded())
        return true;
    if (!saved && !m_closeRefused) {
        m_closeRefused = true;
        return false;
    }
    m_unloading = true;
    desktop::MessageBox(FarewellText, BoxCode::OK, FarewellTitle);
    desktop::EndProgram();
    return true;
}

// ---- EntryView

QString Mainform::boxText(int index) const
{
    return m_boxes.at(static_cast<size_t>(index))->fieldText();
}

void Mainform::setBoxText(int index, const QString& text)
{
    m_boxes.at(static_cast<size_t>(index))->setFieldText(text);
}

void Mainform::setPositionText(const QString& text)
{
    desktop::SetLabelText(m_positionLabel, text);
}

void Mainform::makeNextButtonDefault()
{
    m_nextIsDefault = true;
    m_nextButton->setDefault(true); // draws the default frame
}

void Mainform::focusBox(int index)
{
    FieldBox* box = m_boxes.at(static_cast<size_t>(index));
    box->widget()->setFocus(Qt::OtherFocusReason);
    // Also when the window is not active yet and the box gets no focus event
    // until it is.
    box->selectWholeText();
}

void Mainform::enableFileFrame()
{
    m_fileIOFrame->setEnabled(true);
}

// ---- Record operations

void Mainform::ShowPreviousRecord()
{
    if (desktop::ProgramHasEnded())
        return;
    m_operations.ShowPreviousRecord();
}

void Mainform::ShowNextRecord()
{
    if (desktop::ProgramHasEnded())
        return;
    m_operations.ShowNextRecord();
}

void Mainform::AddRecordClick()
{
    if (desktop::ProgramHasEnded())
        return;
    m_operations.NewEntry();
}

void Mainform::DeleteRecordClick()
{
    if (desktop::ProgramHasEnded())
        return;
    m_operations.DeleteEntry();
}

void Mainform::Command2Click()
{
    if (desktop::ProgramHasEnded())
        return;
    m_help->open();
}

void Mainform::AboutButtonClick()
{
    if (desktop::ProgramHasEnded())
        return;
    m_about->open();
}

} // namespace natdesk
