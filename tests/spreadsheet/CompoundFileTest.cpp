// The compound file around the Workbook stream, read back with libgsf.
#include "SpreadsheetTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gsf/gsf-doc-meta-data.h>
#include <gsf/gsf-docprop-vector.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-meta-names.h>
#include <gsf/gsf-msole-utils.h>
#include <gsf/gsf-utils.h>

#include <gtest/gtest.h>

#include <memory>

using namespace automation;
using namespace spreadsheet::testing;

namespace {

// Drops one GObject reference, so each GPtr owns exactly one. unique_ptr never calls it on null,
// so an open that failed needs no special care.
struct Unref
{
    void operator()(gpointer p) const { g_object_unref(p); }
};
template <typename T>
using GPtr = std::unique_ptr<T, Unref>;

} // namespace

TEST(CompoundFile, RootIsMarkedAsAnExcelWorkbookWithItsSummaryStreams)
{
    // libgsf has to be set up before any other of its calls.
    gsf_init();
    QTemporaryDir dir;
    const ObjectRef app = startWithWorkbook();
    ASSERT_TRUE(setValue(app, 1, "A1", Variant("x")));
    const QString file = dir.filePath(QStringLiteral("DEVOL.xls"));
    ASSERT_TRUE(saveAs(app, file));

    // The error argument is null, so a failed open shows only as a null pointer, which the
    // assertion below catches.
    GPtr<GsfInput> input(gsf_input_stdio_new(QFile::encodeName(file).constData(), nullptr));
    ASSERT_TRUE(input);
    GPtr<GsfInfile> ole(gsf_infile_msole_new(input.get(), nullptr));
    ASSERT_TRUE(ole);
    // {00020820-0000-0000-C000-000000000046}, as it lies in the root entry.
    guint8 clsid[16] = {};
    ASSERT_TRUE(gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(ole.get()), clsid));
    // The first three fields of a GUID lie low byte first, so 00020820 becomes 20 08 02 00; the
    // last eight bytes keep their written order.
    const guint8 excel[16] = {0x20, 0x08, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                              0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(clsid), 16).toHex(' ').toStdString(),
              QByteArray(reinterpret_cast<const char*>(excel), 16).toHex(' ').toStdString());

    QStringList streams;
    for (int i = 0; i < gsf_infile_num_children(ole.get()); ++i) {
        streams << QString::fromLatin1(gsf_infile_name_by_index(ole.get(), i));
    }
    // Sorted so that the order of the directory entries does not matter; \005 comes before any
    // letter.
    streams.sort();
    // An octal escape ends after three digits, so the D that follows stays a letter; \x05D would
    // swallow it.
    EXPECT_EQ(streams, (QStringList{QStringLiteral("\005DocumentSummaryInformation"),
                                    QStringLiteral("\005SummaryInformation"), QStringLiteral("Workbook")}));

    // The summary names the application that wrote the workbook.
    GPtr<GsfInput> summary(gsf_infile_child_by_name(ole.get(), "\005SummaryInformation"));
    ASSERT_TRUE(summary);
    GPtr<GsfDocMetaData> meta(gsf_doc_meta_data_new());
    // Null means success. The message is read only when the assertion fails, so a null error is
    // not dereferenced.
    GError* error = gsf_doc_meta_data_read_from_msole(meta.get(), summary.get());
    ASSERT_EQ(error, nullptr) << error->message;
    // The property still belongs to meta, so it gets no GPtr.
    GsfDocProp* generator = gsf_doc_meta_data_lookup(meta.get(), GSF_META_NAME_GENERATOR);
    ASSERT_NE(generator, nullptr);
    EXPECT_STREQ(g_value_get_string(gsf_doc_prop_get_val(generator)), "Tolvan");
    GPtr<GsfInput> document(gsf_infile_child_by_name(ole.get(), "\005DocumentSummaryInformation"));
    ASSERT_TRUE(document);
    GPtr<GsfDocMetaData> documentMeta(gsf_doc_meta_data_new());
    error = gsf_doc_meta_data_read_from_msole(documentMeta.get(), document.get());
    EXPECT_EQ(error, nullptr) << error->message;
}
