/*
 * Folds worksheet names to a key without letter case and counts the sheets under each key. The
 * set's methods fold their arguments themselves, so callers pass names as written. Each add needs
 * a matching remove once the sheet gives the name up, or the name stays taken.
 */
#include "spreadsheet/SheetNameSet.h"

#include <QChar>

namespace spreadsheet {

// ASCII names (the "HojaN" names, most party names) fold byte by byte;
// others go code point by code point, surrogate pairs joined, a lone
// surrogate kept as it is.
QString foldedSheetName(QStringView name)
{
    QString folded;
    folded.reserve(name.size());
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t c = name[i].unicode();
        if (c < 0x80) {
            if (c >= u'A' && c <= u'Z')
                c = char16_t(c + 32);
            folded.append(QChar(c));
            continue;
        }
        char32_t cp = c;
        // Both halves fold as one code point: D801 DC00 is U+10400, which folds to U+10428 and is
        // written back as D801 DC28.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(name[i + 1].unicode())) {
            cp = QChar::surrogateToUcs4(c, name[i + 1].unicode());
            ++i;
        }
        const char32_t f = QChar::toCaseFolded(cp);
        if (QChar::requiresSurrogates(f)) {
            folded.append(QChar(QChar::highSurrogate(f)));
            folded.append(QChar(QChar::lowSurrogate(f)));
        } else {
            folded.append(QChar(char16_t(f)));
        }
    }
    return folded;
}

void SheetNameSet::add(QStringView name)
{
    ++m_counts[foldedSheetName(name)];
}

void SheetNameSet::remove(QStringView name)
{
    const auto it = m_counts.find(foldedSheetName(name));
    // An unknown name changes nothing; an entry goes with its last bearer.
    if (it != m_counts.end() && --it.value() <= 0)
        m_counts.erase(it);
}

int SheetNameSet::count(QStringView name) const
{
    return m_counts.value(foldedSheetName(name), 0);
}

bool SheetNameSet::takenByAnother(QStringView name, QStringView own) const
{
    const QString key = foldedSheetName(name);
    const int bearers = m_counts.value(key, 0);
    // With one sheet Hoja1, renaming it to HOJA1 gives 1 > 1, not taken; renaming Hoja2 to HOJA1
    // gives 1 > 0, taken.
    return bearers > (key == foldedSheetName(own) ? 1 : 0);
}

} // namespace spreadsheet
