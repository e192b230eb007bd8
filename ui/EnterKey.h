#ifndef TOLVAN_UI_ENTERKEY_H
#define TOLVAN_UI_ENTERKEY_H

class QPushButton;

namespace ui {

// Makes Enter (the main key or the keypad's) press `button` while it has the
// focus, as Space does, without making it a default button: no other control
// passes Enter on to it and its look does not change.
void pressOnEnter(QPushButton& button);

} // namespace ui

#endif
