/*
 * Lets a timer look for the modal widget while aOpen blocks in the dialog's own event loop, then
 * runs the steps from that timer's slot.
 */
#include "tests/support/TModalDialog.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

bool TModalDialog::Run(const std::function<void()> &aOpen, const std::function<void(QDialog &)> &aSteps)
{
    bool opened = false;
    const QDeadlineTimer deadline(OpenWaitMs);
    // A timer of this call's own: once aOpen has returned, it can no longer fire.
    QTimer look;
    look.setSingleShot(true);
    QObject::connect(&look, &QTimer::timeout, [&] {
        // A modal widget of another kind casts to null too, so the search goes on past it until
        // the deadline.
        const QPointer<QDialog> dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            if (!deadline.hasExpired())
                look.start(10);
            return;
        }
        opened = true;
        // Rejects the dialog on each way out of the steps; the pointer is null if they have
        // already destroyed it.
        const auto closing = qScopeGuard([&] {
            if (dialog != nullptr)
                dialog->reject();
        });
        aSteps(*dialog);
    });
    look.start(0);
    aOpen();
    return opened;
}
