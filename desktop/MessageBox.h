#pragma once

#include "MessageBoxService.h"

class QWidget;

namespace desktop {

// The box that every window of both programs shows, by code (see
// MessageBoxService). Tests install a scripted service in its place.
int MessageBox(const QString& text, int code = 0, const QString& title = {});

MessageBoxService& messageBoxes();
// nullptr puts the real boxes back.
void installMessageBoxes(MessageBoxService* service);

// The window over which every box opens: the program's main window. A box is
// its child, centred on it and tied to it for the window manager, whichever
// window is active at the moment (none is, right after another box closed).
// Until the window is shown, and after it is gone, boxes open on their own.
void setBoxOwner(QWidget* window);

// The title a box bears when it is given none.
void setProgramTitle(const QString& title);
QString programTitle();

// The real modal box, on QMessageBox.
class QtMessageBoxes final : public MessageBoxService
{
public:
    int show(const QString& text, int code, const QString& title) override;
};

} // namespace desktop
