#include "ui/WorkbookPath.h"

#include <gtest/gtest.h>

namespace {

struct Derivation
{
    const char* sFileIn;
    const char* sLibro;
};

// The derivation examples with this platform's separator, and the cases
// around them: short names, names without a folder, lower-case ".xls".
const Derivation kDerivations[] = {
    {"/DATOS/DEVOL", "/DATOS/DEVOL.xls"},
    {"/DATOS/DEVOL.TXT", "/DATOS/DEVOL.xls"},
    {"/DATOS/DEVOL.Q19.TXT", "/DATOS/DEVOL.xls"},
    {"/DATOS/DEVOL.TEXT", "/DATOS/DEVOL.TEXT.xls"}, // no dot among the last four
    {"/MIS.DATOS/DEVOL.TXT", "/MIS.DATOS/DEVOL.xls"},
    {"/MIS.DATOS/DEVOL", "/MIS.DATOS/DEVOL.xls"},
    {"/A.B/X", "/A.B/X.xls"},                  // the dot is a folder's
    {"/DATOS/DEVOL.XLS", "/DATOS/1DEVOL.xls"}, // would be the returns file
    {"/datos/devol.xls", "/datos/1devol.xls"},
    {"/datos/Devol.XlS", "/datos/1Devol.xls"},
    {"/datos/devol.q19.xls", "/datos/devol.xls"}, // cut at the first dot: no clash
    {"/A.B/X.XLS", "/A.B/1X.xls"},
    {"DEVOL.TXT", "DEVOL.xls"}, // no folder at all
    {"A.XLS", "1A.xls"},
    {"/d/.Q19", "/d/.xls"}, // the name begins with its dot
    {"/d/a.b", "/d/a.xls"},
    {"/d/ab.", "/d/ab.xls"},
    {"/d/x.", "/d/x.xls"},
#ifndef Q_OS_WIN
    // "\" is an ordinary character of a file name here: the whole text is
    // the file name, and its first dot is the folder's.
    {"C:\\MIS.DATOS\\DEVOL.TXT", "C:\\MIS.xls"},
#else
    {"C:\\MIS.DATOS\\DEVOL.TXT", "C:\\MIS.DATOS\\DEVOL.xls"},
    {"C:\\DATOS\\DEVOL.XLS", "C:\\DATOS\\1DEVOL.xls"},
#endif
};

TEST(WorkbookPath, DerivesTheWorkbookFromTheReturnsFile)
{
    for (const Derivation& d : kDerivations) {
        EXPECT_EQ(ui::derivarLibro(QString::fromUtf8(d.sFileIn)), QString::fromUtf8(d.sLibro))
            << "sFileIn " << d.sFileIn;
    }
}

// Whatever the input, the workbook never is the returns file.
TEST(WorkbookPath, NeverTargetsTheReturnsFile)
{
    for (const char* path : {"/x/a.xls", "/x/A.XLS", "/x.y/b.Xls", "c.xls", "/x/.xls"}) {
        const QString sFileIn = QString::fromUtf8(path);
        EXPECT_NE(ui::derivarLibro(sFileIn).compare(sFileIn, Qt::CaseInsensitive), 0) << path;
    }
}

} // namespace
