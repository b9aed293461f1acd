#include "HelpForm.h"

#include "Controls.h"
#include "Fonts.h"
#include "ProgramIcon.h"
#include "Twips.h"

#include <QPushButton>
#include <QWidget>

namespace natdesk {

namespace {

struct HelpText
{
    const char* name;
    const char16_t* text;
    int left, top, width, height; // twips
};

// The blanks belong to the texts: three indent the first line of a
// paragraph, and the hint of the last three lines steps inwards line by line.
constexpr HelpText kTexts[] = {
    {"Label2",
     u"   Using KV Birthdays, you can build a database of important Birthdays to remember, and "
     u"forget about it.",
     225, 150, 6315, 540},
    {"Label3",
     u"   Then, KV Birthdays Vigilar will automatically scan to see if there is an important "
     u"birthday today, everyday at boot-up, so that you don't forget that special Birthday !",
     225, 900, 6240, 765},
    {"Label4",
     u"   For that, you must have had KV Birthdays Vigilar installed in your StartUp folder. "
     u"Please read README.TXT for installation.",
     225, 1875, 6315, 615},
    {"Label5", u"For faster access, position the mouse over the Red Title, ", 375, 2700, 5265, 315},
    {"Label6", u"And Left-click to see the previous record,", 825, 3150, 4215, 240},
    {"Label7", u"Or, Right-click to see the next record.", 900, 3375, 3765, 315},
};

} // namespace

QWidget* CreateHelpForm()
{
    // A top-level window of its own with only the close command, of a fixed
    // size so that no window manager maximizes it; no layout.
    auto* form = new QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    form->setObjectName(QStringLiteral("HelpForm"));
    form->setWindowTitle(QStringLiteral("Korvane Birthdays Help "));
    form->setWindowIcon(desktop::ProgramIcon());
    const QFont arial = desktop::DesignFont(QStringLiteral("Arial"), 9.75);
    form->setFont(arial);
    form->setGeometry(desktop::TwipsRect(1635, 1650, 6690, 3915));
    form->setFixedSize(form->size());

    // Plain text in fixed boxes: the leading blanks stay and indent the first line.
    for (const HelpText& t : kTexts) {
        desktop::DesignLabel(form, {t.name, QString::fromUtf16(t.text),
                                    desktop::TwipsRect(t.left, t.top, t.width, t.height), arial,
                                    std::nullopt, desktop::LabelSizing::FixedBox});
    }

    QPushButton* ok = desktop::DesignButton(form, "Command1", QStringLiteral("OK"),
                                            desktop::TwipsRect(5625, 3375, 915, 390), arial,
                                            desktop::TabStop::Yes);
    // The labels take no focus, so the button has it whenever the window is shown.
    ok->setFocus();
    return form;
}

} // namespace natdesk
