/*
 * Hands the registry two callbacks that capture nothing, so no application object is built until
 * start runs.
 */
#include "spreadsheet/EmbeddedExcel.h"

#include "automation/ClassRegistry.h"
#include "spreadsheet/ExcelObjects.h"

void registerEmbeddedExcel(automation::ClassRegistry& registry)
{
    automation::ClassRegistry::Backend backend;
    backend.attach = [] { return automation::Result::failure(QString::fromUtf8(spreadsheet::kSinInstancia)); };
    // Each call makes its own Instance, so two started applications share no workbooks or alert
    // settings.
    backend.start = [] { return automation::Result::success(spreadsheet::newApplication()); };
    registry.registerClass(QStringLiteral("Excel.Application"), std::move(backend));
}
