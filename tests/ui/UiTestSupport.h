#ifndef TOLVAN_TESTS_UI_UITESTSUPPORT_H
#define TOLVAN_TESTS_UI_UITESTSUPPORT_H

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace uitest {

// The one application object of a test binary, made on first use and set
// up as the program sets up its own.
void ensureApplication();

// Acts on the next modal window that opens, from inside its modal loop, so
// that a test can look at it and close it as a user would. Stops watching
// when it has acted or when it goes out of scope.
class OnNextModal
{
public:
    explicit OnNextModal(std::function<void(QWidget* modal)> action);
    ~OnNextModal();
    OnNextModal(const OnNextModal&) = delete;
    OnNextModal& operator=(const OnNextModal&) = delete;

    bool acted() const { return m_acted; }

private:
    QPointer<QTimer> m_timer;
    QWidget* m_before = nullptr;
    bool m_acted = false;
};

// Lets events through until `done` holds or `ms` have passed; says which.
// An access key presses its button only after a short animation.
bool waitUntil(const std::function<bool()>& done, int ms = 2000);

// Presses the close box of a window's caption.
void pressCloseBox(QWidget* window);

} // namespace uitest

#endif
