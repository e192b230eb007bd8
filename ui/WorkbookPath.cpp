#include "ui/WorkbookPath.h"

namespace ui {

namespace {

const QString kExtension = QStringLiteral(".xls");

bool isSeparator(QChar c)
{
#ifdef Q_OS_WIN
    return c == u'\\' || c == u'/';
#else
    return c == u'/';
#endif
}

} // namespace

// The text after the last separator is the file name.
qsizetype fileNameStart(const QString& path)
{
    for (qsizetype i = path.size(); i > 0; --i) {
        if (isSeparator(path.at(i - 1)))
            return i;
    }
    return 0;
}

// The three steps: the extension by the last four characters, the cut at the
// file name's first dot, and the "1" that keeps the returns file safe.
QString derivarLibro(const QString& sFileIn)
{
    const qsizetype nameStart = fileNameStart(sFileIn);
    QString sLibro;
    if (!sFileIn.right(4).contains(u'.')) {
        sLibro = sFileIn + kExtension;
    } else {
        const qsizetype dot = sFileIn.indexOf(u'.', nameStart);
        sLibro = dot < 0 ? sFileIn + kExtension : sFileIn.left(dot) + kExtension;
    }
    if (sLibro.compare(sFileIn, Qt::CaseInsensitive) == 0)
        sLibro.insert(nameStart, u'1');
    return sLibro;
}

} // namespace ui
