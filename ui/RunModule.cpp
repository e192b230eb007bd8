#include "ui/RunModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace ui {

QStringList runModuleFolders()
{
    const QString own = QCoreApplication::applicationDirPath();
    return {own, QDir::cleanPath(own + QStringLiteral("/" TOLVAN_MODULE_DIR))};
}

RunModule::RunModule(QString fileName, QStringList folders)
    : m_fileName(std::move(fileName))
    , m_folders(std::move(folders))
{
}

RunModule::~RunModule() = default;

// Loads the module from the first folder that holds it. A module that is
// there but cannot be loaded (a library it needs is missing) is not looked
// for further: another copy elsewhere would be another build.
bool RunModule::load()
{
    if (m_library && m_library->isLoaded())
        return true;
    for (const QString& folder : m_folders) {
        const QString path = QDir(folder).filePath(m_fileName);
        if (!QFileInfo(path).isFile())
            continue;
        auto library = std::make_unique<QLibrary>(path);
        if (!library->load()) {
            m_error = library->errorString();
            return false;
        }
        m_library = std::move(library);
        m_error.clear();
        return true;
    }
    m_error = QStringLiteral("%1 no está en %2").arg(m_fileName, m_folders.join(QStringLiteral(", ")));
    return false;
}

QFunctionPointer RunModule::entry(const char* name)
{
    if (!load())
        return nullptr;
    const QFunctionPointer function = m_library->resolve(name);
    if (!function)
        m_error = m_library->errorString();
    return function;
}

} // namespace ui
