#pragma once

class QWidget;

namespace desktop {

// The About window that both programs show, built at its design place and not
// yet shown: a fixed window with a close command only, no minimize and no
// maximize. Its OK button ("OKButton") is the one control that takes the
// focus; hiding and showing it is the caller's (SecondaryWindow).
QWidget* CreateKorvaneForm();

} // namespace desktop
