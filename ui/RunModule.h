#ifndef TOLVAN_UI_RUNMODULE_H
#define TOLVAN_UI_RUNMODULE_H

#include <QFunctionPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QLibrary;

namespace ui {

// The folders the program's modules are looked for in, in order: the
// program's own folder (the build tree), then the library folder it was
// installed with.
QStringList runModuleFolders();

// A library that only a run needs, loaded by the program at the first run
// that needs it from the first of its folders that holds it. Once loaded it
// stays for the program's life: what it made may outlive the run.
class RunModule
{
public:
    RunModule(QString fileName, QStringList folders);
    ~RunModule();
    RunModule(const RunModule&) = delete;
    RunModule& operator=(const RunModule&) = delete;

    // A function of the module, or why it could not be had.
    struct Entry
    {
        QFunctionPointer function = nullptr;
        QString reason; // for diagnostics: the module is in none of the folders, cannot be loaded or lacks it
        explicit operator bool() const { return function != nullptr; }
    };

    // The module's function `name`, the module loaded on the first call.
    Entry entry(const char* name);
    const QString& fileName() const { return m_fileName; }

private:
    // Empty once the module is loaded; else why it is not.
    QString load();

    QString m_fileName;
    QStringList m_folders;
    std::unique_ptr<QLibrary> m_library;
};

} // namespace ui

#endif
