#ifndef TOLVAN_SPREADSHEET_EMBEDDEDEXCEL_H
#define TOLVAN_SPREADSHEET_EMBEDDEDEXCEL_H

namespace automation {
class ClassRegistry;
}

namespace spreadsheet {
// Why attaching to "Excel.Application" fails.
inline constexpr const char* kSinInstancia = "no hay ninguna instancia de Excel.Application en marcha";
} // namespace spreadsheet

// Registers the embedded spreadsheet application as "Excel.Application":
// attaching fails (this program leaves no instance running), starting
// creates a new instance.
void registerEmbeddedExcel(automation::ClassRegistry& registry);

#endif
