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
QString RunModule::load()
{
    if (m_library && m_library->isLoaded())
        return {};
    for (const QString& folder : m_folders) {
        const QString path = QDir(folder).filePath(m_fileName);
        if (!QFileInfo(path).isFile())
            continue;
        auto library = std::make_unique<QLibrary>(path);
        if (!library->load())
            return library->errorString();
        m_library = std::move(library);
        return {};
    }
    return QStringLiteral("%1 no está en %2").arg(m_fileName, m_folders.join(QStringLiteral(", ")));
}

RunModule::Entry RunModule::entry(const char* name)
{
    if (QString why = load(); !why.isEmpty())
        return {nullptr, std::move(why)};
    if (const QFunctionPointer function = m_library->resolve(name))
        return {function, {}};
    // QLibrary gives no reason of its own for a missing function.
    return {nullptr, QStringLiteral("%1 no tiene la función %2")
                         .arg(QFileInfo(m_library->fileName()).fileName(), QLatin1StringView(name))};
}

} // namespace ui
