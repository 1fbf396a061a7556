#include "platform/ui/TQtPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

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

} // namespace

void TQtPrompts::ShowMessage(const QString &aText)
{
    QMessageBox::information(QApplication::activeWindow(), Title(), DisplayText(aText));
}

void TQtPrompts::ShowError(const QString &aText)
{
    QMessageBox::critical(QApplication::activeWindow(), Title(), DisplayText(aText));
}

bool TQtPrompts::AskYesNo(const QString &aText, bool bYesByDefault)
{
    return QMessageBox::question(QApplication::activeWindow(), Title(), DisplayText(aText),
                                 QMessageBox::Yes | QMessageBox::No,
                                 bYesByDefault ? QMessageBox::Yes : QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> TQtPrompts::InputText(const QString &aCaption, const QString &aPrompt,
                                             const QString &aDefault, bool bMasked)
{
    bool accepted = false;
    const QString text =
        QInputDialog::getText(QApplication::activeWindow(), aCaption, DisplayText(aPrompt),
                              bMasked ? QLineEdit::Password : QLineEdit::Normal, aDefault, &accepted);
    if (!accepted)
        return std::nullopt;
    return text;
}

std::optional<QString> TQtPrompts::ChooseOpenFile(const QString &aCaption, const QString &aFolder,
                                                  const QString &aFilter)
{
    const QString path =
        QFileDialog::getOpenFileName(QApplication::activeWindow(), aCaption, aFolder, aFilter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}
