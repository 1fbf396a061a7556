#include "tests/support/TWindowPicture.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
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

QStringList TWindowPicture::CutCaptions(const QWidget &aWindow)
{
    QStringList cut;
    const auto check = [&cut](const QWidget &aControl, const QString &aText, int aRoom) {
        if (!aText.isEmpty() && aControl.fontMetrics().horizontalAdvance(aText) > aRoom)
            cut.append(u"%1: %2"_s.arg(aControl.objectName(), aText));
    };
    for (const QLabel *label : aWindow.findChildren<QLabel *>()) {
        if (label->isVisibleTo(&aWindow) && !label->wordWrap())
            check(*label, label->text(),
                  label->contentsRect().width() - 2 * label->margin() - qMax(0, label->indent()));
    }
    for (const QAbstractButton *button : aWindow.findChildren<QAbstractButton *>()) {
        if (!button->isVisibleTo(&aWindow))
            continue;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        QStyle::SubElement contents = QStyle::SE_PushButtonContents;
        if (qobject_cast<const QCheckBox *>(button) != nullptr)
            contents = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<const QPushButton *>(button) == nullptr)
            continue;
        const int room = button->style()->subElementRect(contents, &option, button).width();
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        check(*button, button->text(), room - icon);
    }
    return cut;
}

bool TWindowPicture::GhostWhite(const QColor &aColour)
{
    return aColour.red() > 235 && aColour.green() > 235 && aColour.blue() > 245;
}

bool TWindowPicture::Dark(const QColor &aColour)
{
    return aColour.lightness() < 90;
}
