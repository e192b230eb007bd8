#include "spreadsheet/XlsFile.h"

#include "spreadsheet/Workbook.h"
#include "spreadsheet/biff/RecordBuffer.h"
#include "spreadsheet/biff/WorkbookStream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gsf/gsf-doc-meta-data.h>
#include <gsf/gsf-meta-names.h>
#include <gsf/gsf-msole-utils.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace spreadsheet {

namespace {

struct GObjectUnref
{
    void operator()(gpointer p) const { g_object_unref(p); }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

constexpr std::size_t kMinimumWorkbookStream = 4096;

// The class identifier that marks a compound file's root storage as an
// Excel 97-2003 workbook, {00020820-0000-0000-C000-000000000046}, as stored.
constexpr guint8 kExcelWorkbookClassId[16] = {0x20, 0x08, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                              0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// Writes the stream `name` of `ole` from `write`; false when it failed.
template <typename Write>
bool writeStream(GsfOutfile* ole, const char* name, Write write)
{
    GPtr<GsfOutput> child(gsf_outfile_new_child(ole, name, FALSE));
    if (!child) {
        return false;
    }
    const bool ok = write(child.get());
    return gsf_output_close(child.get()) && ok;
}

// The property sets a reader expects beside the workbook: the summary
// information (the application that wrote it) and the document summary
// information, both in the format's property set layout.
bool writeSummaries(GsfOutfile* ole)
{
    GPtr<GsfDocMetaData> meta(gsf_doc_meta_data_new());
    GValue* generator = g_new0(GValue, 1);
    g_value_init(generator, G_TYPE_STRING);
    g_value_set_static_string(generator, "Tolvan");
    gsf_doc_meta_data_insert(meta.get(), g_strdup(GSF_META_NAME_GENERATOR), generator);
    const bool summary = writeStream(ole, "\005SummaryInformation", [&](GsfOutput* out) {
        return bool(gsf_doc_meta_data_write_to_msole(meta.get(), out, FALSE));
    });
    const bool document = writeStream(ole, "\005DocumentSummaryInformation", [&](GsfOutput* out) {
        return bool(gsf_doc_meta_data_write_to_msole(meta.get(), out, TRUE));
    });
    return summary && document;
}

// The compound file of a workbook, built in memory by `sink`: the root
// marked as an Excel workbook, the "Workbook" stream and the two summary
// streams; false when libgsf could not build it.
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
    bool ok = gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(ole.get()), kExcelWorkbookClassId);
    ok = writeStream(ole.get(), "Workbook", [&](GsfOutput* out) {
        bool written = true;
        std::size_t size = 0;
        for (const biff::RecordBuffer& piece : stream) {
            written = written && gsf_output_write(out, piece.size(), piece.data());
            size += piece.size();
        }
        // A stream under 4096 bytes would go into the compound file's small
        // blocks; Excel's own files keep the Workbook stream in the large
        // ones, so zeros after the last EOF make it 4096 bytes long.
        if (size < kMinimumWorkbookStream) {
            const std::vector<guint8> zeros(kMinimumWorkbookStream - size, 0);
            written = written && gsf_output_write(out, zeros.size(), zeros.data());
        }
        return written;
    }) && ok;
    ok = writeSummaries(ole.get()) && ok;
    ok = gsf_output_close(GSF_OUTPUT(ole.get())) && ok;
    return ok;
}

// Why a system call failed, for the error text.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Writes the `size` bytes at `bytes` to a temporary file beside `path`,
// flushes it to the disk and renames it over `path` only when every byte is
// there; on any failure the temporary file is removed and `path` is left as
// it was. (Every write is
// checked here: a short write, a full disk or a size limit fails the save.)
QString writeAtomically(const QString& path, const char* bytes, qint64 size)
{
    const QFileInfo target(path);
    QByteArray temporary = QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName()
                                             + QStringLiteral(".XXXXXX"));
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        return QStringLiteral("no se puede escribir en %1: %2").arg(path, systemError());
    }
    const auto fail = [&](const QString& what) {
        const QString why = systemError();
        ::close(fd);
        ::unlink(temporary.constData());
        return QStringLiteral("%1 %2: %3").arg(what, path, why);
    };
    // The new file gets the permissions a newly created file would get.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd, 0666 & ~mask) != 0) {
        return fail(QStringLiteral("no se puede escribir en"));
    }
    const char* data = bytes;
    qint64 left = size;
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                errno = EIO;
            }
            return fail(QStringLiteral("no se pudo escribir"));
        }
        data += written;
        left -= written;
    }
    if (::fsync(fd) != 0) {
        return fail(QStringLiteral("no se pudo escribir"));
    }
    if (::close(fd) != 0) {
        const QString why = systemError();
        ::unlink(temporary.constData());
        return QStringLiteral("no se pudo escribir %1: %2").arg(path, why);
    }
    if (::rename(temporary.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        const QString why = systemError();
        ::unlink(temporary.constData());
        return QStringLiteral("no se pudo guardar %1: %2").arg(path, why);
    }
    return {};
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

    return writeAtomically(target.absoluteFilePath(), file, fileSize);
}

} // namespace spreadsheet
