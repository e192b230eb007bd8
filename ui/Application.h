#ifndef TOLVAN_UI_APPLICATION_H
#define TOLVAN_UI_APPLICATION_H

namespace ui {

// Sets up the application object as the program starts: the font stand-ins,
// the program's icon for every window, its desktop entry name, and the
// toolkit's own texts (the file dialog's buttons, the OK of the message
// boxes) in Spanish where the translations are installed.
void prepareApplication();

} // namespace ui

#endif
