#ifndef TOLVAN_CORE_USERMESSAGES_H
#define TOLVAN_CORE_USERMESSAGES_H

#include "core/Version.h"

#include <QString>

// The program's title, the caption of every message box it shows.
inline constexpr const char* kAppTitle = TOLVAN_NAME;

// The kind of a message, told by the icon of its box.
enum class MessageIcon { None, Critical, Information };

// Where the runs tell the user of a failure: a message box with an OK
// button alone and the program's title as caption. The windows show real
// boxes; tests and benchmarks record or drop the messages.
class UserMessages
{
public:
    virtual ~UserMessages() = default;
    // Shows the text and returns when the user has acknowledged it.
    virtual void showMessage(const QString& text, MessageIcon icon) = 0;
};

#endif
