#ifndef TOLVAN_UI_MESSAGEBOXES_H
#define TOLVAN_UI_MESSAGEBOXES_H

#include "core/UserMessages.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace ui {

inline constexpr const char* kMsgNoSobreDevoluciones = "El libro no puede guardarse sobre el fichero de devoluciones.";

// The runs' messages as real message boxes: the program's title as caption,
// an OK button alone and the icon that tells the kind of the message.
class MessageBoxes final : public UserMessages
{
public:
    // The boxes are centred over `parent` and block it while they are open.
    explicit MessageBoxes(QWidget* parent = nullptr);

    void showMessage(const QString& text, MessageIcon icon) override;
    // The failure with the question under it and Sí/No; on Sí, a dialog to
    // save the file, in the user's documents folder with `nombre` offered.
    QString askOtherFolder(const QString& text, const QString& nombre) override;
    void savedElsewhere(const QString& path) override;

    // Where a workbook saved elsewhere is shown ("Fichero Destino").
    void setOnSavedElsewhere(std::function<void(const QString& path)> show) { m_onSavedElsewhere = std::move(show); }
    // The returns file of the run, which a workbook saved elsewhere may never
    // replace.
    void setReturnsFile(std::function<QString()> returnsFile) { m_returnsFile = std::move(returnsFile); }
    // While this holds, the program is ending and no box is shown.
    void setClosing(std::function<bool()> closing) { m_closing = std::move(closing); }

private:
    bool closing() const { return m_closing && m_closing(); }

    QPointer<QWidget> m_parent;
    std::function<void(const QString&)> m_onSavedElsewhere;
    std::function<bool()> m_closing;
    std::function<QString()> m_returnsFile;
};

} // namespace ui

#endif
