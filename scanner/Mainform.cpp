#include "Mainform.h"

#include "Controls.h"
#include "FieldText.h"
#include "Fonts.h"
#include "KorvaneForm.h"
#include "MessageBox.h"
#include "Twips.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

using desktop::DesignFont;
using desktop::DesignLabel;
using desktop::LabelSizing;
using desktop::TwipsRect;

namespace natwatch {
namespace {

const QColor kRed(255, 0, 0);
const QColor kDarkBlue(0, 0, 192);
const QColor kDarkPurple(64, 0, 64);

QFont sansSerif(double points)
{
    return DesignFont(QStringLiteral("MS Sans Serif"), points);
}

QFont timesItalic(double points)
{
    return DesignFont(QStringLiteral("Times New Roman"), points, false, true);
}

} // namespace

Mainform::Mainform(FileCalls& calls)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      m_store(calls), m_scanner(m_store, *this),
      m_about(this, desktop::CreateKorvaneForm, QStringLiteral("OKButton"))
{
    setObjectName(QStringLiteral("Mainform"));
    setWindowTitle(ProgramTitle());
    setGeometry(TwipsRect(1800, 1335, 6135, 4620));
    // A fixed size, so that no window manager maximizes it; it grows only
    // for a line that does not fit (fitLongestLine).
    setFixedSize(size());
    // On a day without birthdays the window is never seen: its labels are
    // sized only when it is shown in normal size.
    desktop::HoldLabelSizing(this, true);

    // Made in tab order. The labels never take the focus and the About button
    // is no tab stop, so ">>" is the one control that Tab reaches.
    Label10 = DesignLabel(this, {"Label10", QStringLiteral("Korvane Birthdays"),
                                 TwipsRect(675, 75, 4815, 615), timesItalic(24), kRed,
                                 LabelSizing::FixedBox, Qt::AlignHCenter});
    NextButton = desktop::DesignButton(this, "NextButton", QStringLiteral(">>"),
                                       TwipsRect(5100, 4125, 915, 390), sansSerif(13.5),
                                       desktop::TabStop::Yes);
    EmailLabel = DesignLabel(
        this, {"EmailLabel", {}, TwipsRect(525, 2850, 45, 240), sansSerif(9.75), kDarkPurple});
    // Reached by the mouse only: it never takes the focus, so after the About
    // window the focus is still on ">>".
    AboutButton = desktop::DesignButton(this, "AboutButton", QStringLiteral("About Korvane"),
                                        TwipsRect(225, 4125, 4590, 390), sansSerif(9.75),
                                        desktop::TabStop::No);
    Label12 = DesignLabel(this, {"Label12", QStringLiteral("Today is "),
                                 TwipsRect(1575, 825, 1140, 360), sansSerif(13.5), kDarkBlue});
    TodayLabel = DesignLabel(
        this, {"TodayLabel", {}, TwipsRect(2925, 825, 75, 360), sansSerif(13.5), kDarkBlue});
    NameLabel = DesignLabel(
        this, {"NameLabel", {}, TwipsRect(525, 1575, 45, 240), sansSerif(9.75), kDarkPurple});
    HomePhoneLabel = DesignLabel(
        this, {"HomePhoneLabel", {}, TwipsRect(525, 2025, 45, 240), sansSerif(9.75), kDarkPurple});
    BusiPhoneLabel = DesignLabel(
        this, {"BusiPhoneLabel", {}, TwipsRect(525, 2400, 45, 240), sansSerif(9.75), kDarkPurple});
    WishLabel =
        DesignLabel(this, {"WishLabel", {}, TwipsRect(450, 3300, 90, 405), timesItalic(18), kRed});

    NextButton->setFocus();
    desktop::setBoxOwner(this);

    connect(NextButton, &QPushButton::clicked, this, [this] { m_scanner.NextButtonClick(); });
    connect(AboutButton, &QPushButton::clicked, this, [this] { m_about.open(); });
}

Mainform::~Mainform() = default;

void Mainform::Load()
{
    m_scanner.Load();
}

void Mainform::closeEvent(QCloseEvent* event)
{
    // A disabled window takes no input, its close command included.
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    event->accept();
    m_scanner.Unload();
}

void Mainform::showMinimizedWindow()
{
    showMinimized();
}

void Mainform::showNormalWindow()
{
    desktop::HoldLabelSizing(this, false);
    showNormal();
    raise();
    activateWindow();
}

void Mainform::setTodayText(const QString& text)
{
    desktop::SetLabelText(TodayLabel, text);
}

void Mainform::showBirthday(const BirthdayTexts& texts)
{
    // One line each: a line break or tab stored in a field shows as a blank.
    using fieldtext::OneLineText;
    desktop::SetLabelText(WishLabel, OneLineText(texts.Wish));
    desktop::SetLabelText(NameLabel, OneLineText(texts.Name));
    desktop::SetLabelText(HomePhoneLabel, OneLineText(texts.HomePhone));
    desktop::SetLabelText(BusiPhoneLabel, OneLineText(texts.BusiPhone));
    desktop::SetLabelText(EmailLabel, OneLineText(texts.Email));
    fitLongestLine();
}

void Mainform::fitLongestLine()
{
    // The design width, or wider by what the longest line needs, with the
    // labels' left margin on its right too; never wider than the screen.
    const QRect design = TwipsRect(1800, 1335, 6135, 4620);
    const int margin = NameLabel->x();
    int width = design.width();
    for (const QLabel* label : {NameLabel, HomePhoneLabel, BusiPhoneLabel, EmailLabel, WishLabel})
        width = qMax(width, label->x() + label->sizeHint().width() + margin);
    QRect place = geometry();
    if (const QScreen* screen = this->screen(); screen && width > design.width()) {
        // The frame, where the window manager has put one, counts too.
        const QRect frame = frameGeometry();
        const int left = place.x() - frame.x();
        const int right = frame.right() - place.right();
        const QRect available = screen->availableGeometry();
        width = qMin(width, available.width() - left - right);
        // A grown window that would cross the screen's right edge moves left.
        const int over = place.x() + width + right - (available.right() + 1);
        if (over > 0)
            place.moveLeft(qMax(available.left() + left, place.x() - over));
    }
    if (width == this->width())
        return;
    place.setSize(QSize(width, design.height()));
    setFixedSize(place.size());
    setGeometry(place);
}

} // namespace natwatch
