/*
 * Drives the embedded spreadsheet by property and method names, as an automation client does, and
 * reads saved files back through a Python script. startWithWorkbook gives the application object
 * that the other automation helpers start from, walking a path of names down to a worksheet, range
 * or font. After saveAs, readBack turns the file into JSON, and cellAt picks one cell out of a
 * sheet of it.
 */
#include "SpreadsheetTestSupport.h"

#include "tests/support/Command.h"

#include "automation/ClassRegistry.h"
#include "spreadsheet/EmbeddedExcel.h"

#include <QJsonDocument>

using namespace automation;

namespace spreadsheet::testing {

// Gives a null reference when the application cannot be started.
ObjectRef startWithWorkbook(bool displayAlerts, int sheetsInNewWorkbook)
{
    ClassRegistry registry;
    registerEmbeddedExcel(registry);
    ObjectRef app = registry.start(QStringLiteral("Excel.Application")).value.object();
    if (!app) {
        return {};
    }
    // Has to be set before Add, which makes the new workbook with this many worksheets.
    app->set(u"SheetsInNewWorkbook", Variant(std::int16_t(sheetsInNewWorkbook)));
    const Result books = app->get(u"workbooks");
    books.value.object()->call(u"Add");
    getPath(app, {{QLatin1StringView("Application")}}).value.object()->set(u"displayalerts", Variant(displayAlerts));
    return app;
}

bool setValue(const ObjectRef& app, int sheet, const char* address, const Variant& v)
{
    const Result r = getPath(app, {{QLatin1StringView("worksheets"), {Variant(std::int16_t(sheet))}},
                                   {QLatin1StringView("range"), {Variant(address)}}});
    // The object is touched only if the path was found, so a missing sheet or a bad address gives
    // false, as a refused value does.
    return r && r.value.object()->set(u"Value", v).ok;
}

bool setBold(const ObjectRef& app, int sheet, const char* address)
{
    const Result r = getPath(app, {{QLatin1StringView("worksheets"), {Variant(std::int16_t(sheet))}},
                                   {QLatin1StringView("range"), {Variant(address)}},
                                   {QLatin1StringView("Font")}});
    return r && r.value.object()->set(u"Bold", Variant(true)).ok;
}

bool setName(const ObjectRef& app, int sheet, const QString& name)
{
    const Result r = getPath(app, {{QLatin1StringView("worksheets"), {Variant(std::int16_t(sheet))}}});
    return r && r.value.object()->set(u"Name", Variant(name)).ok;
}

QString sheetName(const ObjectRef& app, int sheet)
{
    return getPath(app,
                   {{QLatin1StringView("worksheets"), {Variant(std::int16_t(sheet))}}, {QLatin1StringView("Name")}})
        .value.text();
}

int sheetCount(const ObjectRef& app)
{
    return getPath(app, {{QLatin1StringView("worksheets")}, {QLatin1StringView("Count")}}).value.toInt16();
}

// With three worksheets, it holds worksheets(3), adds a fourth and moves that one after the held
// one. Worksheets count from 1, so the count is also the last one's number.
bool appendSheet(const ObjectRef& app)
{
    const Result n = getPath(app, {{QLatin1StringView("worksheets")}, {QLatin1StringView("Count")}});
    if (!n) {
        return false;
    }
    // Taken before Add, while the count still points at the last worksheet.
    const Result last = getPath(app, {{QLatin1StringView("worksheets"), {n.value}}});
    if (!last) {
        return false;
    }
    const Result added = getPath(app, {{QLatin1StringView("worksheets")}}).value.object()->call(u"Add");
    if (!added) {
        return false;
    }
    // The span only points at this argument, so it must outlive the call.
    const NamedArg after{QStringLiteral("after"), last.value};
    return added.value.object()->call(u"Move", {}, std::span<const NamedArg>(&after, 1)).ok;
}

Result saveAs(const ObjectRef& app, const QString& path)
{
    const Result book = getPath(app, {{QLatin1StringView("ActiveWorkbook")}});
    if (!book) {
        // The failed lookup itself goes back, so the caller sees its error.
        return book;
    }
    const NamedArg name{QStringLiteral("FileName"), Variant(path)};
    return book.value.object()->call(u"SaveAs", {}, std::span<const NamedArg>(&name, 1));
}

QJsonObject readBack(const QString& path)
{
    // Separate channels keep the script's error text out of the JSON.
    const Command python = runCommand(QStringLiteral("/usr/bin/python3"),
                                      {QStringLiteral(TOLVAN_SOURCE_DIR "/tests/spreadsheet/read_xls.py"), path},
                                      120000, Channels::Separate);
    if (python.exitCode != 0) {
        // A failed script gives an object with just an "error" key; output that is not JSON gives
        // an empty object.
        return {{QStringLiteral("error"), python.errors}};
    }
    return QJsonDocument::fromJson(python.output.toUtf8()).object();
}

// Each cell is an array that starts with its row and column. An empty array means the sheet lists
// no such cell.
QJsonArray cellAt(const QJsonObject& sheet, int row, int column)
{
    for (const QJsonValue& v : sheet[QStringLiteral("cells")].toArray()) {
        const QJsonArray cell = v.toArray();
        if (cell[0].toInt() == row && cell[1].toInt() == column) {
            return cell;
        }
    }
    return {};
}

} // namespace spreadsheet::testing
