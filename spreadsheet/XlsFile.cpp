#include "spreadsheet/XlsFile.h"

#include "spreadsheet/Workbook.h"
#include "spreadsheet/biff/RecordBuffer.h"
#include "spreadsheet/biff/WorkbookStream.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <cerrno>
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
    std::size_t written = 0;
    for (const biff::RecordBuffer& piece : stream) {
        ok = ok && gsf_output_write(child.get(), piece.size(), piece.data());
        written += piece.size();
    }
    // A stream under 4096 bytes would go into the compound file's small
    // blocks; Excel's own files keep the Workbook stream in the large ones,
    // so zeros after the last EOF make it 4096 bytes long.
    if (written < kMinimumWorkbookStream) {
        const std::vector<guint8> zeros(kMinimumWorkbookStream - written, 0);
        ok = ok && gsf_output_write(child.get(), zeros.size(), zeros.data());
    }
    ok = child && gsf_output_close(child.get()) && ok;
    ok = gsf_output_close(GSF_OUTPUT(ole.get())) && ok;
    return ok;
}

} // namespace

SaveStatus saveXls(const Workbook& book, const QString& path, bool replaceExisting)
{
    if (path.trimmed().isEmpty()) {
        return {SaveError::NoName, 0};
    }
    AtomicFile file;
    if (const SaveStatus opened = file.open(path, replaceExisting); !opened.ok()) {
        return opened;
    }
    try {
        GPtr<GsfOutput> sink(gsf_output_memory_new());
        if (!compoundFile(sink.get(), biff::workbookStream(book))) {
            return {SaveError::Compose, 0};
        }
        const char* bytes = reinterpret_cast<const char*>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get())));
        if (const SaveStatus written = file.write(bytes, static_cast<std::size_t>(gsf_output_size(sink.get())));
            !written.ok()) {
            return written;
        }
    } catch (const std::bad_alloc&) {
        return {SaveError::Compose, ENOMEM};
    }
    return file.commit();
}

} // namespace spreadsheet
