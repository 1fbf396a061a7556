#pragma once

#include <functional>

class QDialog;

// A modal dialog met in a test: the steps run inside its own event loop, while the call that
// opened it waits for it to close.
class TModalDialog
{
public:
    // How long the dialog may take to open once aOpen has asked for it.
    static constexpr int OpenWaitMs = 10000;

    // Calls aOpen and runs aSteps on the modal dialog it opens, then closes that dialog
    // whatever the steps found or left undone, so that aOpen returns and a failing check ends
    // its test at once. The steps must not fail the test themselves: they note what they
    // find, and the test checks it once aOpen has returned. Whether a dialog opened.
    static bool Run(const std::function<void()> &aOpen, const std::function<void(QDialog &)> &aSteps);
};
