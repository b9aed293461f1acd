#pragma once

#include "MessageBoxService.h"

namespace desktop {

// The box that every window of both programs shows, by code (see
// MessageBoxService). Tests install a scripted service in its place.
int MessageBox(const QString& text, int code = 0, const QString& title = {});

MessageBoxService& messageBoxes();
// nullptr puts the real boxes back.
void installMessageBoxes(MessageBoxService* service);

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
