#include "tests/support/TWindowPicture.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

using namespace Qt::StringLiterals;

QImage TWindowPicture::Take(QWidget &aWindow)
{
    const bool onScreen = QGuiApplication::platformName() == u"xcb"_s;
    return (onScreen ? aWindow.screen()->grabWindow(aWindow.winId()) : aWindow.grab())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QString TWindowPicture::Target(const QString &aFileName)
{
    return qEnvironmentVariableIsSet("BRENMOOR_SCREENSHOT")
               ? qEnvironmentVariable("BRENMOOR_SCREENSHOT")
               : QStringLiteral(TESTSUPPORT_BINARY_DIR) + u"/"_s + aFileName;
}

int TWindowPicture::Matching(const QImage &aPicture, const QWidget &aWindow, const TPixelCheck &aCheck)
{
    const auto *control = aWindow.findChild<QWidget *>(aCheck.Control);
    if (control == nullptr)
        return -1;
    const QRect area = QRect(control->mapTo(&aWindow, QPoint(0, 0)), control->size()) & aPicture.rect();
    int matching = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            matching += aCheck.Passes(aPicture.pixelColor(x, y)) ? 1 : 0;
    return matching;
}

bool TWindowPicture::GhostWhite(const QColor &aColour)
{
    return aColour.red() > 235 && aColour.green() > 235 && aColour.blue() > 245;
}

bool TWindowPicture::Dark(const QColor &aColour)
{
    return aColour.lightness() < 90;
}
