#include "MessageBox.h"

#include "ProgramIcon.h"
#include "TitleWidth.h"

#include <QGridLayout>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>

#include <utility>

namespace desktop {
namespace {

MessageBoxService* g_installed = nullptr;
QString g_programTitle;
QPointer<QWidget> g_owner;

struct ButtonSpec
{
    QMessageBox::StandardButton button;
    int answer;
};

QList<ButtonSpec> buttonsFor(int set)
{
    switch (set) {
    case BoxCode::OKCancel:
        return {{QMessageBox::Ok, BoxAnswer::OK}, {QMessageBox::Cancel, BoxAnswer::Cancel}};
    case BoxCode::AbortRetryIgnore:
        return {{QMessageBox::Abort, BoxAnswer::Abort},
                {QMessageBox::Retry, BoxAnswer::Retry},
                {QMessageBox::Ignore, BoxAnswer::Ignore}};
    case BoxCode::YesNoCancel:
        return {{QMessageBox::Yes, BoxAnswer::Yes},
                {QMessageBox::No, BoxAnswer::No},
                {QMessageBox::Cancel, BoxAnswer::Cancel}};
    case BoxCode::YesNo:
        return {{QMessageBox::Yes, BoxAnswer::Yes}, {QMessageBox::No, BoxAnswer::No}};
    case BoxCode::RetryCancel:
        return {{QMessageBox::Retry, BoxAnswer::Retry}, {QMessageBox::Cancel, BoxAnswer::Cancel}};
    default: return {{QMessageBox::Ok, BoxAnswer::OK}};
    }
}

QMessageBox::Icon iconFor(int icon)
{
    switch (icon) {
    case BoxCode::Stop: return QMessageBox::Critical;
    case BoxCode::Question: return QMessageBox::Question;
    case BoxCode::Exclamation: return QMessageBox::Warning;
    case BoxCode::Information: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// Not the active window: there is none right after a box closed, and the box
// would open at the screen's centre.
QWidget* BoxParent()
{
    QWidget* owner = g_owner;
    return owner && owner->isVisible() && !owner->isMinimized() ? owner : nullptr;
}

// QMessageBox sizes itself to its text alone; a row as wide as the title
// needs keeps the window manager from cutting the title short.
void WidenForTitle(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    const QMargins margins = grid->contentsMargins();
    const int width = FrameTitleWidth(box.windowTitle()) - margins.left() - margins.right();
    if (width > 0)
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace

int QtMessageBoxes::show(const QString& text, int code, const QString& title)
{
    const QList<ButtonSpec> specs = buttonsFor(code & BoxCode::ButtonsMask);
    QMessageBox box(BoxParent());
    box.setWindowTitle(title.isEmpty() ? programTitle() : title);
    box.setWindowIcon(ProgramIcon());
    box.setIcon(iconFor(code & BoxCode::IconMask));
    box.setTextFormat(Qt::PlainText);
    QString shown = text;
    box.setText(shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

    QList<QPushButton*> buttons;
    for (const ButtonSpec& spec : specs)
        buttons.append(box.addButton(spec.button));
    // The default is always set: left to itself Qt picks one by role.
    const qsizetype defaultIndex = (code & BoxCode::SecondDefault) && buttons.size() > 1 ? 1 : 0;
    box.setDefaultButton(buttons[defaultIndex]);
    // Escape answers Cancel where there is one and OK on a box with OK alone;
    // elsewhere Qt's own choice stands (No on a Yes/No box).
    for (qsizetype i = 0; i < specs.size(); ++i) {
        if (specs[i].answer == BoxAnswer::Cancel || specs.size() == 1)
            box.setEscapeButton(buttons[i]);
    }

    WidenForTitle(box);
    box.exec();
    for (qsizetype i = 0; i < specs.size(); ++i) {
        if (box.clickedButton() == buttons[i])
            return specs[i].answer;
    }
    // Closed without a button (only possible where Escape maps to one).
    return specs.size() == 1 ? BoxAnswer::OK : BoxAnswer::Cancel;
}

MessageBoxService& messageBoxes()
{
    static QtMessageBoxes real;
    return g_installed ? *g_installed : real;
}

void installMessageBoxes(MessageBoxService* service)
{
    g_installed = service;
}

void setBoxOwner(QWidget* window)
{
    g_owner = window;
}

void setProgramTitle(const QString& title)
{
    g_programTitle = title;
}

QString programTitle()
{
    return g_programTitle;
}

int MessageBox(const QString& text, int code, const QString& title)
{
    return messageBoxes().show(text, code, title.isEmpty() ? programTitle() : title);
}

} // namespace desktop
