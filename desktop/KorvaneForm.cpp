/*
 * Builds the About window whole and hands it back unshown. Each child gets its place from
 * TwipsRect and its font from DesignFont, and is parented to the form, so deleting the form
 * deletes them too. The form itself has no parent, so the caller owns it.
 */
#include "KorvaneForm.h"

#include "Controls.h"
#include "Fonts.h"
#include "Twips.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace desktop {
namespace {

QFont arial(double points)
{
    return DesignFont(QStringLiteral("Arial"), points);
}

} // namespace

QWidget* CreateKorvaneForm()
{
    // CustomizeWindowHint switches off the default title bar hints, so the frame has only the
    // title, system menu and close button listed here.
    auto* form = new QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                          Qt::MSWindowsFixedSizeDialogHint);
    form->setObjectName(QStringLiteral("KorvaneForm"));
    form->setWindowTitle(QStringLiteral("About Korvane"));
    // In pixels this is 156, 130 with a size of 354 x 203: Twips(2340) is (4680 + 15) / 30 = 156.
    const QRect place = TwipsRect(2340, 1950, 5310, 3045);
    form->setGeometry(place);
    form->setFixedSize(place.size());

    // Made in tab order; OK is the one control that takes the focus.
    DesignLabel(form, {"Label1", QStringLiteral("Korvane"), TwipsRect(1425, 225, 2640, 540),
                       DesignFont(QStringLiteral("Arial"), 24, true, true), QColor(192, 0, 192)});
    auto* ok = DesignButton(form, "OKButton", QStringLiteral("OK"), TwipsRect(4275, 2625, 915, 315),
                            arial(9.75), TabStop::Yes);
    // The members left out take LabelDesign's defaults: the system's text colour, AutoSize and
    // left alignment.
    DesignLabel(form, {"Label2", QStringLiteral("114 Marrowby Lane,"),
                       TwipsRect(450, 1425, 1710, 225), arial(9)});
    DesignLabel(form, {"Label3", QStringLiteral("Kestle Heath Cross,"),
                       TwipsRect(450, 1650, 1665, 225), arial(9)});
    DesignLabel(form, {"Label4", QStringLiteral("Wendlow, WN14 7QX,"),
                       TwipsRect(450, 1875, 1860, 225), arial(9)});
    DesignLabel(form, {"Label5", QStringLiteral("Fenshire, United Kingdom."),
                       TwipsRect(450, 2100, 2130, 225), arial(9)});
    DesignLabel(form,
                {"Label6", QStringLiteral("Call me @"), TwipsRect(3450, 1275, 870, 225), arial(9)});
    DesignLabel(form, {"Label7", QStringLiteral("(01632) 960 417"),
                       TwipsRect(3750, 1575, 1365, 225), arial(9)});
    DesignLabel(form, {"Label8", QStringLiteral("(07700) 900 382"),
                       TwipsRect(3750, 1875, 1365, 225), arial(9)});
    DesignLabel(form, {"Label9", QStringLiteral("E-mail  :  orrel@vantis.example"),
                       TwipsRect(450, 2625, 2655, 225), arial(9)});
    DesignLabel(form,
                {"Label10", QStringLiteral("Orrel J. Vantis."), TwipsRect(450, 975, 1935, 315),
                 DesignFont(QStringLiteral("Times New Roman"), 14.25, false, true),
                 QColor(0, 0, 192)});
    // The form is still hidden, so this only marks OK as its focus widget; the focus arrives once
    // the window is active.
    ok->setFocus();
    return form;
}

} // namespace desktop
