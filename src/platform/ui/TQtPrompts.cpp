#include "platform/ui/TQtPrompts.h"

#include "platform/ui/TNoticeBox.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// Texts carry the line breaks of the original messages ("\r"); a Qt label breaks on "\n".
QString DisplayText(const QString &aText)
{
    QString text = aText;
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    return text;
}

QString Title()
{
    return QApplication::applicationDisplayName();
}

// While a modal dialog is up, the window it was opened over; that window is made active
// again when the dialog has closed. Some window managers, and the offscreen platform, leave
// no window active once a dialog is gone, and keys typed then reach nobody.
class TKeyboardReturn
{
public:
    TKeyboardReturn()
        : FWindow(QApplication::activeWindow())
    {
    }
    ~TKeyboardReturn()
    {
        // Over another dialog, that dialog gets it back; never a window that a dialog still blocks.
        const QWidget *modal = QApplication::activeModalWidget();
        if (FWindow != nullptr && FWindow->isVisible() && (modal == nullptr || modal == FWindow))
            FWindow->activateWindow();
    }
    TKeyboardReturn(const TKeyboardReturn &) = delete;
    TKeyboardReturn &operator=(const TKeyboardReturn &) = delete;

    QWidget *Window() const { return FWindow; }

private:
    QPointer<QWidget> FWindow;
};

} // namespace

void TQtPrompts::ShowMessage(const QString &aText)
{
    const TKeyboardReturn back;
    QMessageBox::information(back.Window(), Title(), DisplayText(aText));
}

void TQtPrompts::ShowNotice(const QString &aText, QWidget *aWindow)
{
    if (aWindow == nullptr) {
        ShowMessage(aText);
        return;
    }
    TNoticeBox::Show(*aWindow, aText);
}

void TQtPrompts::ShowError(const QString &aText)
{
    const TKeyboardReturn back;
    QMessageBox::critical(back.Window(), Title(), DisplayText(aText));
}

bool TQtPrompts::AskYesNo(const QString &aText, bool bYesByDefault)
{
    const TKeyboardReturn back;
    return QMessageBox::question(back.Window(), Title(), DisplayText(aText),
                                 QMessageBox::Yes | QMessageBox::No,
                                 bYesByDefault ? QMessageBox::Yes : QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> TQtPrompts::InputText(const QString &aCaption, const QString &aPrompt,
                                             const QString &aDefault, bool bMasked)
{
    const TKeyboardReturn back;
    bool accepted = false;
    const QString text =
        QInputDialog::getText(back.Window(), aCaption, DisplayText(aPrompt),
                              bMasked ? QLineEdit::Password : QLineEdit::Normal, aDefault, &accepted);
    if (!accepted)
        return std::nullopt;
    return text;
}

std::optional<QString> TQtPrompts::ChooseOpenFile(const QString &aCaption, const QString &aFolder,
                                                  const QString &aFilter)
{
    const TKeyboardReturn back;
    const QString path = QFileDialog::getOpenFileName(back.Window(), aCaption, aFolder, aFilter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}
