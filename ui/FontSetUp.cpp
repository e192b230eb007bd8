#include "ui/FontSetUp.h"

#include <fontconfig/fontconfig.h>

namespace ui {

// fontconfig sets its configuration up once per process, whichever thread
// asks first; Qt's font database finds it ready.
FontSetUp::FontSetUp() : m_thread([] { FcInit(); }) { }

FontSetUp::~FontSetUp()
{
    wait();
}

void FontSetUp::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace ui
