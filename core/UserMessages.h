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

    // A save failure that another folder may mend: shows `text`, asks whether
    // to save elsewhere and, on Sí, where, offering the file name `nombre`.
    // Returns the chosen path, or nothing on No or a cancel. Where nobody can
    // answer, `text` is shown as a plain message and the answer is No.
    virtual QString askOtherFolder(const QString& text, const QString& nombre)
    {
        (void)nombre;
        showMessage(text, MessageIcon::Critical);
        return QString();
    }

    // The workbook was saved at `path`, chosen by the user after the first
    // place refused it. Nothing to do where nothing shows the path.
    virtual void savedElsewhere(const QString& path) { (void)path; }
};

// The question under a save failure that another folder may mend.
inline constexpr const char* kPreguntaOtraCarpeta = "¿Desea guardarlo en otra carpeta?";

#endif
