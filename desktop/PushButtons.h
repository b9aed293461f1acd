#pragma once

class QPushButton;

namespace desktop {

// The windows' push buttons are never default or cancel buttons: Enter and
// Space press the button that has the focus, Escape presses none. The toolkit
// presses a focused button on Space by itself but on Enter only when the button
// is a default button, so this teaches `button` Enter without making it one.
void PressOnEnter(QPushButton* button);

} // namespace desktop
