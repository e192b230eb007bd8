#include "spreadsheet/XlsFile.h"

#include "spreadsheet/Workbook.h"
#include "spreadsheet/biff/RecordBuffer.h"
#include "spreadsheet/biff/WorkbookStream.h"

#include <gsf/gsf-doc-meta-data.h>
#include <gsf/gsf-meta-names.h>
#include <gsf/gsf-msole-utils.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <unistd.h>
#include <memory>
#include <new>
#include <vector>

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

// The compound file of a workbook, written to `sink` as its worksheets
// are made: the root marked as an Excel workbook, the "Workbook" stream and
// the two summary streams; false when libgsf could not build it.
bool compoundFile(GsfOutput* sink, const Workbook& book, int fd)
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
    ok = writeStream(ole.get(), "Workbook",
                     [&](GsfOutput* out) {
                         std::size_t size = 0;
                         bool written = biff::writeWorkbookStream(book, [&](const biff::RecordBuffer& piece) {
                             // The program is ending: the rest of the file is not written.
                             if (savesAbandoned()) {
                                 return false;
                             }
                             size += piece.size();
                             const bool pieceWritten = gsf_output_write(out, piece.size(), piece.data());
                             // The disk starts on what has reached the file so far while the
                             // next worksheet is made, so that the flush at the end has less
                             // left to wait for.
                             ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
                             return pieceWritten;
                         });
                         // A stream under 4096 bytes would go into the compound file's small
                         // blocks; Excel's own files keep the Workbook stream in the large
                         // ones, so zeros after the last EOF make it 4096 bytes long.
                         if (size < kMinimumWorkbookStream) {
                             const std::vector<guint8> zeros(kMinimumWorkbookStream - size, 0);
                             written = written && gsf_output_write(out, zeros.size(), zeros.data());
                         }
                         return written;
                     })
         && ok;
    ok = writeSummaries(ole.get()) && ok;
    ok = gsf_output_close(GSF_OUTPUT(ole.get())) && ok;
    return ok;
}

// The save's own stream: stdio over the temporary file's descriptor.
std::FILE* openStdioStream(int fd)
{
    return ::fdopen(fd, "wb");
}

} // namespace

SaveStatus saveXls(const Workbook& book, const QString& path, bool replaceExisting)
{
    return saveXls(book, path, replaceExisting, openStdioStream);
}

SaveStatus saveXls(const Workbook& book, const QString& path, bool replaceExisting, StreamOpener openStream)
{
    return saveXls(book, path, replaceExisting, openStream, AtomicFile::Temporary::UnnamedIfPossible);
}

SaveStatus saveXls(const Workbook& book, const QString& path, bool replaceExisting, StreamOpener openStream,
                   AtomicFile::Temporary temporary)
{
    if (path.trimmed().isEmpty()) {
        return {SaveError::NoName, 0};
    }
    AtomicFile file;
    if (const SaveStatus opened = file.open(path, replaceExisting, temporary); !opened.ok()) {
        return opened;
    }
    try {
        // The compound file goes straight into the temporary file, through a
        // stream of its own on a copy of its descriptor, rather than being
        // built whole in memory first.
        const int fd = ::dup(file.fd());
        FILE* stream = fd >= 0 ? openStream(fd) : nullptr;
        if (!stream) {
            const int why = errno;
            if (fd >= 0) {
                ::close(fd);
            }
            return {SaveError::Write, why};
        }
        GPtr<GsfOutput> sink(gsf_output_stdio_new_FILE("Workbook", stream, FALSE));
        if (!sink) {
            std::fclose(stream);
            return {SaveError::Compose, 0};
        }
        bool ok = compoundFile(sink.get(), book, fd);
        ok = (gsf_output_is_closed(sink.get()) || gsf_output_close(sink.get())) && ok;
        if (savesAbandoned()) {
            return {SaveError::Abandoned, 0};
        }
        if (!ok) {
            // A failed write leaves the system's error number as the stream's error.
            const GError* error = gsf_output_error(sink.get());
            return error && error->code > 0 ? SaveStatus{SaveError::Write, error->code}
                                            : SaveStatus{SaveError::Compose, 0};
        }
    } catch (const std::bad_alloc&) {
        return {SaveError::Compose, ENOMEM};
    }
    return file.commit();
}

} // namespace spreadsheet
