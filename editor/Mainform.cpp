#include "Mainform.h"

#include "Clock.h"
#include "Controls.h"
#include "DateCheck.h"
#include "FieldBox.h"
#include "Fonts.h"
#include "HelpForm.h"
#include "KorvaneForm.h"
#include "MessageBox.h"
#include "ProgramIcon.h"
#include "ProgramStart.h"
#include "SecondaryWindow.h"
#include "TextHelpers.h"
#include "Twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QWindow>

using desktop::DesignFont;
using desktop::TwipsRect;

namespace {

QFont WindowFont()
{
    return DesignFont(QStringLiteral("MS Sans Serif"), 9.75);
}

QFont BoxFont()
{
    return DesignFont(QStringLiteral("MS Sans Serif"), 12);
}

// A label of the window: it keeps its box and wraps its text inside it.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& place,
                  const QFont& font)
{
    return desktop::DesignLabel(parent, {name, text, place, font, std::nullopt,
                                         desktop::LabelSizing::FixedBox, Qt::AlignLeft});
}

QGroupBox* MakeFrame(QWidget* parent, const QString& name, const QString& title, const QRect& place,
                     const QFont& font)
{
    auto* frame = new QGroupBox(title, parent);
    frame->setObjectName(name);
    frame->setGeometry(place);
    frame->setFont(font);
    return frame;
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& text,
                        const QRect& place, bool inTabCycle)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(place);
    button->setFont(WindowFont());
    // No button is created as a default: the window makes NextButton its
    // default at run time, and Enter is handled by the window itself.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setFocusPolicy(inTabCycle ? Qt::StrongFocus : Qt::ClickFocus);
    return button;
}

// The widget that a mouse press on `receiver` gives the focus to, as the
// toolkit chooses it: the first enabled widget upward that takes the focus by
// click, through its focus proxy.
QWidget* ClickFocusTarget(QWidget* receiver)
{
    for (QWidget* w = receiver; w; w = w->parentWidget()) {
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) {
            while (w->focusProxy())
                w = w->focusProxy();
            return w;
        }
        if (w->isWindow())
            break;
    }
    return nullptr;
}

} // namespace

const QString Mainform::WelcomeTitle = QStringLiteral("Welcome !");
const QString Mainform::WelcomeText =
    QStringLiteral("Thanks for evaluating Korvane Birthdays Ver 98.01\r\n\r\n"
                   "Please convey your suggestions to me via E-mail.");
const QString Mainform::FarewellTitle = QStringLiteral("Don't forget the E-mail !");
const QString Mainform::FarewellText =
    QStringLiteral("Thanks for evaluating Birthdays Ver 98.01.\r\n\r\n"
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
      m_operations(m_state, m_routines, *this), m_closeFiles([this] { m_store.CloseAllFiles(); })
{
    setObjectName(QStringLiteral("Mainform"));
    setWindowTitle(QStringLiteral("Korvane Birthdays"));
    setWindowIcon(desktop::ProgramIcon());
    setFont(WindowFont());
    // The client area at its design place; the border is sizable and the
    // controls keep their places, as nothing lays them out.
    setGeometry(TwipsRect(870, 1530, 8040, 4515));

    buildControls();
    buildTabOrder();
    connectControls();

    m_help = new desktop::SecondaryWindow(this, &CreateHelpForm, QStringLiteral("Command1"));
    m_about = new desktop::SecondaryWindow(this, &CreateKorvaneForm, QStringLiteral("OKButton"));
}

Mainform::~Mainform()
{
    // The boxes lose the focus as the window's children go: no handler of a
    // window half gone may run.
    for (FieldBox* box : m_boxes)
        box->widget()->disconnect(this);
}

void Mainform::buildControls()
{
    const QFont windowFont = WindowFont();

    m_label10 = desktop::DesignLabel(
        this, {"Label10", QStringLiteral("Korvane Birthdays"), TwipsRect(300, 75, 4965, 540),
               DesignFont(QStringLiteral("Times New Roman"), 21.75, false, true), QColor(255, 0, 0),
               desktop::LabelSizing::FixedBox, Qt::AlignHCenter});

    m_frame1 = MakeFrame(this, QStringLiteral("Frame1"), {}, TwipsRect(5925, 0, 2040, 540),
                         DesignFont(QStringLiteral("Century Gothic"), 9.75, false, true));
    // Sized to fit its text once the date is set.
    m_dateLabel = desktop::DesignLabel(m_frame1, {"DateLabel",
                                                  {},
                                                  TwipsRect(150, 225, 60, 240),
                                                  DesignFont(QStringLiteral("Arial"), 9.75),
                                                  std::nullopt,
                                                  desktop::LabelSizing::AutoSize,
                                                  Qt::AlignLeft});
    m_label1 = MakeLabel(this, "Label1", QStringLiteral("&First Name  :"),
                         TwipsRect(225, 735, 1305, 255), windowFont);
    m_label2 = MakeLabel(this, "Label2", QStringLiteral("&Last Name  :"),
                         TwipsRect(3000, 735, 1305, 255), windowFont);
    MakeLabel(this, "Label5", QStringLiteral("Birthdate  :"), TwipsRect(150, 1950, 2115, 390),
              windowFont);
    MakeLabel(this, "Label6", QStringLiteral("DD"), TwipsRect(300, 2250, 315, 240), windowFont);
    MakeLabel(this, "Label7", QStringLiteral("MM"), TwipsRect(975, 2250, 390, 240), windowFont);
    MakeLabel(this, "Label8", QStringLiteral("YYYY"), TwipsRect(1725, 2250, 540, 240), windowFont);

    // The frames first, so that the boxes and buttons laid over them without
    // belonging to them are drawn above them.
    m_telephones =
        MakeFrame(this, QStringLiteral("Telephones"), QStringLiteral("  Telephone Numbers  "),
                  TwipsRect(3075, 1575, 2640, 2115), windowFont);
    MakeLabel(m_telephones, "Label3", QStringLiteral("Home  :"), TwipsRect(300, 300, 1290, 315),
              windowFont);
    MakeLabel(m_telephones, "Label4", QStringLiteral("Business  :"),
              TwipsRect(300, 1125, 1515, 315), windowFont);

    m_fileIOFrame =
        MakeFrame(this, QStringLiteral("FileIOFrame"), {}, TwipsRect(5925, 1500, 2040, 2940),
                  DesignFont(QStringLiteral("Technical"), 12));
    // New Entry and Delete Entry cannot be used until the data file is open.
    m_fileIOFrame->setEnabled(false);
    m_addRecord = MakeButton(m_fileIOFrame, QStringLiteral("AddRecord"),
                             QStringLiteral("&New Entry"), TwipsRect(150, 300, 1740, 390), true);
    m_deleteRecord =
        MakeButton(m_fileIOFrame, QStringLiteral("DeleteRecord"), QStringLiteral("&Delete Entry"),
                   TwipsRect(150, 825, 1740, 390), false);

    struct BoxDesign
    {
        QRect place;
        int limit;
        const char16_t* accessibleName;
    };
    const BoxDesign boxes[BoxCount] = {
        {TwipsRect(135, 1050, 2520, 420), 15, u"First Name"},
        {TwipsRect(2880, 1050, 2835, 420), 15, u"Last Name"},
        {TwipsRect(150, 2550, 645, 420), FieldBox::NoLimit, u"Day"},
        {TwipsRect(825, 2550, 645, 420), 15, u"Month"},
        {TwipsRect(1500, 2550, 1245, 420), FieldBox::NoLimit, u"Year"},
        {TwipsRect(3450, 2175, 1920, 420), FieldBox::NoLimit, u"Home"},
        {TwipsRect(3450, 3000, 1920, 420), 50, u"Business"},
        {TwipsRect(150, 3900, 5595, 420), FieldBox::NoLimit, u"E-mail Address"},
    };
    for (int i = 0; i < BoxCount; ++i) {
        FieldBox* box = nullptr;
        if (i == 6) {
            m_businessBox = new FieldTextBox(boxes[i].limit, this);
            box = m_businessBox;
        } else {
            box = new FieldLineBox(boxes[i].limit, this);
        }
        QWidget* w = box->widget();
        w->setObjectName(QStringLiteral("FieldBoxes(%1)").arg(i));
        w->setAccessibleName(QString::fromUtf16(boxes[i].accessibleName));
        w->setGeometry(boxes[i].place);
        w->setFont(BoxFont());
        w->setFocusPolicy(Qt::StrongFocus);
        m_boxes[static_cast<size_t>(i)] = box;
    }
    m_boxes[5]->widget()->raise();
    m_boxes[6]->widget()->raise();

    m_label9 = MakeLabel(this, "Label9", QStringLiteral("&E-mail Address  :"),
                         TwipsRect(225, 3300, 1665, 240), windowFont);
    MakeLabel(this, "Label11", QStringLiteral("Entry :"), TwipsRect(6000, 750, 765, 315),
              windowFont);
    m_positionLabel =
        MakeLabel(this, "PositionLabel", {}, TwipsRect(6375, 1125, 990, 315), windowFont);

    m_previousButton = MakeButton(this, QStringLiteral("PreviousButton"), QStringLiteral("&<<"),
                                  TwipsRect(6075, 2850, 915, 390), true);
    m_nextButton = MakeButton(this, QStringLiteral("NextButton"), QStringLiteral(">&>"),
                              TwipsRect(6975, 2850, 840, 390), true);
    m_command2 = MakeButton(this, QStringLiteral("Command2"), QStringLiteral("&Help !!!"),
                            TwipsRect(6075, 3375, 1740, 390), false);
    m_aboutButton = MakeButton(this, QStringLiteral("AboutButton"), QStringLiteral("&About"),
                               TwipsRect(6075, 3900, 1740, 390), false);
    for (QPushButton* b : {m_previousButton, m_nextButton, m_command2, m_aboutButton})
        b->raise();

    // A label's access key goes to the next control after it in the tab order
    // that can take the focus: for "First Name" and "Last Name" (which comes
    // before it in that order) the first-name box. "E-mail Address" goes to
    // the box it names.
    m_label1->setBuddy(FieldBoxes(0));
    m_label2->setBuddy(FieldBoxes(0));
    m_label9->setBuddy(FieldBoxes(7));
}

void Mainform::buildTabOrder()
{
    // Tab visits the eight boxes, New Entry, "<<" and ">>"; the other buttons
    // take the focus only by mouse or access key.
    QList<QWidget*> order;
    for (FieldBox* box : m_boxes)
        order.append(box->widget());
    order << m_addRecord << m_previousButton << m_nextButton << m_deleteRecord << m_aboutButton
          << m_command2;
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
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

    installEventFilter(this);
    // Mouse presses are watched where the window system delivers them too.
    create();
    windowHandle()->installEventFilter(this);
    const QList<QWidget*> children = findChildren<QWidget*>();
    for (QWidget* w : children)
        w->installEventFilter(this);
}

QWidget* Mainform::FieldBoxes(int index) const
{
    return m_boxes.at(static_cast<size_t>(index))->widget();
}

// ---- Start-up and close

void Mainform::Load()
{
    if (!desktop::EnterProgramFolder()) {
        desktop::UnexpectedFailure(FileError::PathNotFound, QString::fromLatin1(FileError::describe(
                                                                FileError::PathNotFound)));
        return;
    }
    // A first run: no data file beside the program yet. A folder of that name
    // is no data file; a question the system cannot answer shows no welcome,
    // and the opening reports the trouble.
    bool exists = false;
    if (m_calls.isOrdinaryFile(FileRoutines::DefaultDataFileName(), exists) == FileError::None &&
        !exists)
        desktop::MessageBox(WelcomeText, 0, WelcomeTitle);
    if (desktop::ProgramHasEnded())
        return;

    show();
    desktop::SetLabelText(m_dateLabel, desktop::DateText(desktop::Today()));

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
    // The close cannot be refused.
    event->accept();
    Unload();
}

void Mainform::closeWindow()
{
    close();
}

void Mainform::Unload()
{
    if (m_unloading || desktop::ProgramHasEnded())
        return;
    m_unloading = true;
    // Closing never loses a typed change: the entry on show is saved first.
    m_operations.SaveRecordIfChanged();
    if (desktop::ProgramHasEnded())
        return;
    desktop::MessageBox(FarewellText, 0, FarewellTitle);
    desktop::EndProgram();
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
    m_positionLabel->setText(text);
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

void Mainform::Label10MouseDown(Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        ShowPreviousRecord();
    else if (button == Qt::RightButton)
        ShowNextRecord();
}

// ---- The boxes' focus

void Mainform::FieldBoxesGotFocus(int index, Qt::FocusReason reason)
{
    // The window coming back to the front, or a context menu closing, is no
    // move of the focus inside the window.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return;
    m_boxes.at(static_cast<size_t>(index))->selectWholeText();
}

void Mainform::FieldBoxesLostFocus(int, Qt::FocusReason reason)
{
    if (m_checkingDate || desktop::ProgramHasEnded())
        return;
    // Another program, or the very box that a check shows, taking the front.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return;
    QWidget* now = QApplication::focusWidget();
    if (!now || now->window() != this)
        return;
    checkBirthDate();
}

bool Mainform::checkBirthDate()
{
    const QList<DateCheckBox> faults = CheckBirthDate(boxText(2), boxText(3), boxText(4));
    if (faults.isEmpty())
        return false;
    // The check's own moves of the focus check nothing.
    m_checkingDate = true;
    for (const DateCheckBox& fault : faults) {
        desktop::MessageBox(fault.text, fault.code, fault.title);
        if (desktop::ProgramHasEnded())
            break;
        focusBox(fault.focusBox);
    }
    m_checkingDate = false;
    return true;
}

int Mainform::focusedBox() const
{
    const QWidget* focus = focusWidget();
    for (int i = 0; i < BoxCount; ++i) {
        if (m_boxes[static_cast<size_t>(i)]->widget() == focus)
            return i;
    }
    return -1;
}

bool Mainform::mayLeaveFocusedBox(QWidget* target)
{
    const int from = focusedBox();
    if (from < 0 || m_checkingDate || !target || target == FieldBoxes(from))
        return true;
    return !checkBirthDate();
}

bool Mainform::focusNextPrevChild(bool next)
{
    // Tab and Shift+Tab leave the box only when its date check lets them.
    if (!mayLeaveFocusedBox(this))
        return true;
    return QWidget::focusNextPrevChild(next);
}

// ---- Mouse and keys

bool Mainform::eventFilter(QObject* watched, QEvent* event)
{
    if (desktop::ProgramHasEnded())
        return false;
    if (watched == windowHandle()) {
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick)
            return windowMousePressed(static_cast<QMouseEvent*>(event));
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !widget->isEnabled())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (widget == m_label10) {
            Label10MouseDown(static_cast<QMouseEvent*>(event)->button());
            return true;
        }
        return false;
    case QEvent::KeyPress: {
        QWidget* focus = focusWidget();
        if (widget != (focus ? focus : this))
            return false; // the same key passed on to a parent
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return enterPressed(key);
        // The access keys "<" and ">" are typed with Shift on many keyboards;
        // where the toolkit does not match Alt+Shift+< to Alt+<, the key
        // comes here instead.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if ((mods == Qt::AltModifier || mods == (Qt::AltModifier | Qt::ShiftModifier)) &&
            (key->key() == Qt::Key_Less || key->key() == Qt::Key_Greater)) {
            QPushButton* button = key->key() == Qt::Key_Less ? m_previousButton : m_nextButton;
            return button->isEnabled() && buttonShortcut(button);
        }
        return false;
    }
    case QEvent::Shortcut: {
        if (static_cast<QShortcutEvent*>(event)->isAmbiguous())
            return false;
        if (auto* button = qobject_cast<QPushButton*>(widget))
            return buttonShortcut(button);
        if (auto* label = qobject_cast<QLabel*>(widget))
            return label->buddy() && !mayLeaveFocusedBox(label->buddy());
        return false;
    }
    default:
        return false;
    }
}

bool Mainform::windowMousePressed(QMouseEvent* event)
{
    // Seen as the window system delivers the press, before the toolkit moves
    // the focus for it. When the press would take the focus from a box, the
    // date check runs now. When it reports a fault the press is over: the
    // focus stays in the faulty box, and the box's modal loop has taken the
    // press's release, so a left press on a push button runs the button's
    // operation right here, after the check's box, and nothing is left down.
    if (!isEnabled() || (QGuiApplication::mouseButtons() & ~event->button()) != Qt::NoButton)
        return false;
    QWidget* receiver = childAt(event->position().toPoint());
    QWidget* target = ClickFocusTarget(receiver ? receiver : this);
    if (!target || target == focusWidget() || mayLeaveFocusedBox(target))
        return false;
    auto* button = qobject_cast<QPushButton*>(target);
    if (button && event->button() == Qt::LeftButton && !desktop::ProgramHasEnded())
        button->click();
    return true;
}

bool Mainform::buttonShortcut(QPushButton* button)
{
    // As a click: the focus moves to the button, then it is pressed.
    if (mayLeaveFocusedBox(button))
        button->setFocus(Qt::ShortcutFocusReason);
    if (!desktop::ProgramHasEnded())
        button->click();
    return true;
}

bool Mainform::enterPressed(QKeyEvent* event)
{
    QWidget* focus = focusWidget();
    if (focus == m_businessBox &&
        ((event->modifiers() & Qt::ControlModifier) || !m_nextIsDefault)) {
        m_businessBox->typeLineBreak();
        return true;
    }
    if (auto* button = qobject_cast<QPushButton*>(focus)) {
        button->click();
        return true;
    }
    if (m_nextIsDefault && m_nextButton->isEnabled()) {
        m_nextButton->click();
        return true;
    }
    return false;
}
