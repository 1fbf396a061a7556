#pragma once

#include "platform/ui/IPrompts.h"

#include <memory>

// The Qt dialogs in place of the station's scripted prompts while it lives, for the tests
// where what a real box does to the keyboard is the point; the scripted prompts come back
// when it goes.
class TQtDialogs
{
public:
    TQtDialogs();
    ~TQtDialogs();
    TQtDialogs(const TQtDialogs &) = delete;
    TQtDialogs &operator=(const TQtDialogs &) = delete;

private:
    std::unique_ptr<IPrompts> FScripted;
};
