#include "spreadsheet/XlsFile.h"

#include "spreadsheet/Workbook.h"
#include "spreadsheet/biff/RecordBuffer.h"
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

// The compound file holding one stream, "Workbook", built in memory by
// `sink`; false when libgsf could not build it.
bool compoundFile(GsfOutput* sink, const std::vector<biff::RecordBuffer>& stream)
{
    static const bool initialised = [] {
        gsf_init();
        return true;
    }();
    (void)initialised;
    GPtr<GsfOutfile> ole(gsf_outfile_msole_new(sink));
    if (!ole) {
        return false;
    }
    GPtr<GsfOutput> child(gsf_outfile_new_child(ole.get(), "Workbook", FALSE));
    bool ok = bool(child);
    for (const biff::RecordBuffer& piece : stream) {
        ok = ok && gsf_output_write(child.get(), piece.size(), piece.data());
    }
    ok = child && gsf_output_close(child.get()) && ok;
    ok = gsf_output_close(GSF_OUTPUT(ole.get())) && ok;
    return ok;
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

    GPtr<GsfOutput> sink(gsf_output_memory_new());
    if (!compoundFile(sink.get(), biff::workbookStream(book))) {
        return QStringLiteral("no se pudo componer el fichero del libro");
    }
    const char* file = reinterpret_cast<const char*>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get())));
    const qint64 fileSize = gsf_output_size(sink.get());

    // QSaveFile writes a temporary file beside the target and renames it
    // over the target on commit; on any failure it removes it.
    QSaveFile out(target.absoluteFilePath());
    if (!out.open(QIODevice::WriteOnly)) {
        return QStringLiteral("no se puede escribir en %1: %2").arg(path, out.errorString());
    }
    if (out.write(file, fileSize) != fileSize) {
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
