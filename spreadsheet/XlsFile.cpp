#include "spreadsheet/XlsFile.h"

#include "spreadsheet/Workbook.h"
#include "spreadsheet/biff/WorkbookStream.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <memory>

namespace spreadsheet {

namespace {

struct GObjectUnref
{
    void operator()(gpointer p) const { g_object_unref(p); }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

// The compound file holding one stream, "Workbook", built in memory.
QByteArray compoundFile(const std::vector<std::uint8_t>& stream, QString& error)
{
    static const bool initialised = [] {
        gsf_init();
        return true;
    }();
    (void)initialised;
    GPtr<GsfOutput> sink(gsf_output_memory_new());
    GPtr<GsfOutfile> ole(gsf_outfile_msole_new(sink.get()));
    if (!ole) {
        error = QStringLiteral("no se pudo crear el contenedor del libro");
        return {};
    }
    GPtr<GsfOutput> child(gsf_outfile_new_child(ole.get(), "Workbook", FALSE));
    bool ok = child && gsf_output_write(child.get(), stream.size(), stream.data());
    ok = child && gsf_output_close(child.get()) && ok;
    ok = gsf_output_close(GSF_OUTPUT(ole.get())) && ok;
    if (!ok) {
        error = QStringLiteral("no se pudo escribir el contenedor del libro");
        return {};
    }
    child.reset();
    ole.reset();
    const auto* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get()));
    const auto size = gsf_output_size(sink.get());
    return QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size));
}

} // namespace

QString saveXls(const Workbook& book, const QString& path, bool replaceExisting)
{
    if (path.trimmed().isEmpty()) {
        return QStringLiteral("falta el nombre del fichero");
    }
    const QFileInfo target(path);
    if (target.exists() && !replaceExisting) {
        return QStringLiteral("el fichero %1 ya existe").arg(path);
    }
    if (target.isDir()) {
        return QStringLiteral("%1 es una carpeta").arg(path);
    }
    if (!target.absoluteDir().exists()) {
        return QStringLiteral("no existe la carpeta de %1").arg(path);
    }

    QString error;
    const QByteArray file = compoundFile(biff::workbookStream(book), error);
    if (!error.isEmpty()) {
        return error;
    }

    // QSaveFile writes a temporary file beside the target and renames it
    // over the target on commit; on any failure it removes it. Unbuffered, so
    // that a short write (a full disk, a file size limit) shows in write()'s
    // count: a buffered flush on commit lets it pass and renames a truncated
    // file over the old one.
    QSaveFile out(target.absoluteFilePath());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return QStringLiteral("no se puede escribir en %1: %2").arg(path, out.errorString());
    }
    if (out.write(file) != file.size()) {
        const QString why = out.errorString();
        out.cancelWriting();
        return QStringLiteral("no se pudo escribir %1: %2").arg(path, why);
    }
    if (!out.commit()) {
        return QStringLiteral("no se pudo guardar %1: %2").arg(path, out.errorString());
    }
    return {};
}

} // namespace spreadsheet
