#ifndef TOLVAN_SPREADSHEET_SHEETNAMESET_H
#define TOLVAN_SPREADSHEET_SHEETNAMESET_H

#include <QHash>
#include <QString>
#include <QStringView>

namespace spreadsheet {

// A worksheet name with its letter case folded away, code point by code
// point (Unicode's simple case folding, as Qt's case-insensitive comparison
// does it): two names are the same sheet name exactly when their folded
// forms are equal.
QString foldedSheetName(QStringView name);

// The names the worksheets of one workbook bear, letter case folded away,
// each with the number of worksheets bearing it; so whether a name is taken
// is one lookup, however many worksheets there are.
class SheetNameSet
{
public:
    void add(QStringView name);
    void remove(QStringView name);
    // How many worksheets bear `name`, letter case aside.
    int count(QStringView name) const;
    // True when a worksheet other than one named `own` bears `name`.
    bool takenByAnother(QStringView name, QStringView own) const;

private:
    QHash<QString, int> m_counts;
};

} // namespace spreadsheet

#endif
