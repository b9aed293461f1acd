// The main window's design: the window itself, its controls at their design
// places, and the tab order.

#include "Mainform.h"

#include "Controls.h"
#include "FieldBox.h"
#include "Fonts.h"
#include "ProgramIcon.h"
#include "Twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

using desktop::DesignFont;
using desktop::TwipsRect;

namespace natdesk {

namespace {

QFont WindowFont()
{
    return DesignFont(QStringLiteral("MS Sans Serif"), 9.75);
}

QFont BoxFont()
{
    return DesignFont(QStringLiteral("MS Sans Serif"), 12);
}

// A label in the window's font: it keeps its box and wraps its text inside it.
QLabel* WindowLabel(QWidget* parent, const char* name, const QString& text, const QRect& place)
{
    return desktop::DesignLabel(parent, {name, text, place, WindowFont(), std::nullopt,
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

} // namespace

void Mainform::buildWindow()
{
    setObjectName(QStringLiteral("Mainform"));
    setWindowTitle(QStringLiteral("Korvane Birthdays"));
    setWindowIcon(desktop::ProgramIcon());
    const QFont windowFont = WindowFont();
    setFont(windowFont);
    // The client area at its design place, and of a fixed size: a window
    // manager that does not heed the missing maximize command cannot
    // maximize it either. Nothing lays the controls out.
    setGeometry(TwipsRect(870, 1530, 8040, 4515));
    setFixedSize(size());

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
    m_label1 = WindowLabel(this, "Label1", QStringLiteral("&First Name  :"),
                           TwipsRect(225, 735, 1305, 255));
    m_label2 = WindowLabel(this, "Label2", QStringLiteral("&Last Name  :"),
                           TwipsRect(3000, 735, 1305, 255));
    WindowLabel(this, "Label5", QStringLiteral("Birthdate  :"), TwipsRect(150, 1950, 2115, 390));
    WindowLabel(this, "Label6", QStringLiteral("DD"), TwipsRect(300, 2250, 315, 240));
    WindowLabel(this, "Label7", QStringLiteral("MM"), TwipsRect(975, 2250, 390, 240));
    WindowLabel(this, "Label8", QStringLiteral("YYYY"), TwipsRect(1725, 2250, 540, 240));

    // The frames first, so that the boxes and buttons laid over them without
    // belonging to them are drawn above them.
    m_telephones =
        MakeFrame(this, QStringLiteral("Telephones"), QStringLiteral("  Telephone Numbers  "),
                  TwipsRect(3075, 1575, 2640, 2115), windowFont);
    WindowLabel(m_telephones, "Label3", QStringLiteral("Home  :"), TwipsRect(300, 300, 1290, 315));
    WindowLabel(m_telephones, "Label4", QStringLiteral("Business  :"),
                TwipsRect(300, 1125, 1515, 315));

    m_fileIOFrame =
        MakeFrame(this, QStringLiteral("FileIOFrame"), {}, TwipsRect(5925, 1500, 2040, 2940),
                  DesignFont(QStringLiteral("Technical"), 12));
    // New Entry and Delete Entry cannot be used until the data file is open.
    m_fileIOFrame->setEnabled(false);
    m_addRecord =
        desktop::DesignButton(m_fileIOFrame, "AddRecord", QStringLiteral("&New Entry"),
                              TwipsRect(150, 300, 1740, 390), windowFont, desktop::TabStop::Yes);
    m_deleteRecord = desktop::DesignButton(
        m_fileIOFrame, "DeleteRecord", QStringLiteral("&Delete Entry"),
        TwipsRect(150, 825, 1740, 390), windowFont, desktop::TabStop::ClickOnly);

    buildFieldBoxes();

    m_label9 = WindowLabel(this, "Label9", QStringLiteral("&E-mail Address  :"),
                           TwipsRect(225, 3300, 1665, 240));
    WindowLabel(this, "Label11", QStringLiteral("Entry :"), TwipsRect(6000, 750, 765, 315));
    // One line that grows to the right from its left edge, into the free space
    // beside it: " 32767 of  32767" is wider than the design box.
    m_positionLabel = desktop::DesignLabel(this, {"PositionLabel",
                                                  {},
                                                  TwipsRect(6375, 1125, 990, 315),
                                                  windowFont,
                                                  std::nullopt,
                                                  desktop::LabelSizing::AutoSize,
                                                  Qt::AlignLeft});

    m_previousButton =
        desktop::DesignButton(this, "PreviousButton", QStringLiteral("&<<"),
                              TwipsRect(6075, 2850, 915, 390), windowFont, desktop::TabStop::Yes);
    m_nextButton =
        desktop::DesignButton(this, "NextButton", QStringLiteral(">&>"),
                              TwipsRect(6975, 2850, 840, 390), windowFont, desktop::TabStop::Yes);
    m_command2 = desktop::DesignButton(this, "Command2", QStringLiteral("&Help !!!"),
                                       TwipsRect(6075, 3375, 1740, 390), windowFont,
                                       desktop::TabStop::ClickOnly);
    m_aboutButton = desktop::DesignButton(this, "AboutButton", QStringLiteral("&About"),
                                          TwipsRect(6075, 3900, 1740, 390), windowFont,
                                          desktop::TabStop::ClickOnly);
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

// The eight edit boxes, in their places over the frames made before them.
void Mainform::buildFieldBoxes()
{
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

} // namespace natdesk
