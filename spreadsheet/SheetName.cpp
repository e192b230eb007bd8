#include "spreadsheet/SheetName.h"

#include "spreadsheet/SheetNameSet.h"

namespace spreadsheet {

QString sheetNameRefusal(const QString& name, const SheetNameSet& names, const QString& own)
{
    if (name.isEmpty()) {
        return QStringLiteral("el nombre de la hoja está vacío");
    }
    if (name.size() > kMaxSheetNameLength) {
        return QStringLiteral("el nombre de la hoja tiene más de 31 caracteres");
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
            return QStringLiteral("el nombre de la hoja contiene el carácter %1").arg(c);
        default:
            break;
        }
    }
    if (name.startsWith(u'\'') || name.endsWith(u'\'')) {
        return QStringLiteral("el nombre de la hoja empieza o acaba con un apóstrofo");
    }
    if (name.compare(QLatin1StringView("History"), Qt::CaseInsensitive) == 0) {
        return QStringLiteral("el nombre History está reservado");
    }
    if (names.takenByAnother(name, own)) {
        return QStringLiteral("ya hay otra hoja con el nombre %1").arg(name);
    }
    return {};
}

} // namespace spreadsheet
