/*
 * Checks a proposed worksheet name against the naming rules and words the outcome in Spanish. The
 * checks go from the name alone to the workbook's other names, and the first that fails decides
 * the answer, so a name that breaks several rules gets one refusal. Neither function changes the
 * set or keeps state between calls.
 */
#include "spreadsheet/SheetName.h"

#include "spreadsheet/SheetNameSet.h"

namespace spreadsheet {

SheetNameRefusal sheetNameRefusal(const QString& name, const SheetNameSet& names, const QString& own)
{
    if (name.isEmpty()) {
        return SheetNameRefusal::Empty;
    }
    // size() counts UTF-16 code units, so a character outside the BMP uses two of the 31.
    if (name.size() > kMaxSheetNameLength) {
        return SheetNameRefusal::TooLong;
    }
    for (const QChar c : name) {
        switch (c.unicode()) {
        case u':':
        case u'\\':
        case u'/':
        case u'?':
        case u'*':
        case u'[':
        case u']':
            return SheetNameRefusal::ForbiddenCharacter;
        default:
            // The scan stops at the first offender: a TAB before a colon gives ControlCharacter,
            // not ForbiddenCharacter.
            if (c.unicode() < 0x20) {
                return SheetNameRefusal::ControlCharacter;
            }
            break;
        }
    }
    if (name.startsWith(u'\'') || name.endsWith(u'\'')) {
        return SheetNameRefusal::Apostrophe;
    }
    if (name.compare(QLatin1StringView("History"), Qt::CaseInsensitive) == 0) {
        return SheetNameRefusal::Reserved;
    }
    // An empty `own` cannot match here, since an empty name was refused above; for a new sheet one
    // bearer is enough.
    if (names.takenByAnother(name, own)) {
        return SheetNameRefusal::Taken;
    }
    return SheetNameRefusal::None;
}

QString describe(SheetNameRefusal why)
{
    switch (why) {
    case SheetNameRefusal::None:
        return QStringLiteral("el nombre de la hoja es válido");
    case SheetNameRefusal::Empty:
        return QStringLiteral("el nombre de la hoja está vacío");
    case SheetNameRefusal::TooLong:
        return QStringLiteral("el nombre de la hoja tiene más de 31 caracteres");
    case SheetNameRefusal::ForbiddenCharacter:
        return QStringLiteral("el nombre de la hoja contiene alguno de los caracteres : \\ / ? * [ ]");
    case SheetNameRefusal::ControlCharacter:
        return QStringLiteral("el nombre de la hoja contiene un carácter de control");
    case SheetNameRefusal::Apostrophe:
        return QStringLiteral("el nombre de la hoja empieza o acaba con un apóstrofo");
    case SheetNameRefusal::Reserved:
        return QStringLiteral("el nombre History está reservado");
    case SheetNameRefusal::Taken:
        return QStringLiteral("ya hay otra hoja con ese nombre");
    }
    // Reached only by a value outside the enumerators, which yields a null string.
    return {};
}

} // namespace spreadsheet
