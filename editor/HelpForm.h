#pragma once

class QWidget;

namespace natdesk {

// The editor's Help window: one fixed page of six texts and an OK button
// `Command1`, built at its design place. The main window shows and hides it
// through a desktop::SecondaryWindow.
QWidget* CreateHelpForm();

} // namespace natdesk
