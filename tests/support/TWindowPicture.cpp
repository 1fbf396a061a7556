/*
 * Takes a window's picture, counts the pixels in it that pass a colour check, and lists what a
 * layout cuts off. Failing calls Matching for each check on a picture such as Take returns. The
 * layout checks read the live widgets instead, so the window must be laid out before they run. An
 * empty list means that nothing was found; no state is kept between calls.
 */
#include "tests/support/TWindowPicture.h"

#include "tests/support/TWindowFrame.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>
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
    // The control's place in the window is used as its place in the picture, so one picture pixel
    // must stand for one window unit. The intersection keeps pixelColor inside the picture; a
    // control wholly outside it counts 0.
    const QRect area = QRect(control->mapTo(&aWindow, QPoint(0, 0)), control->size()) & aPicture.rect();
    int matching = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            matching += aCheck.Passes(aPicture.pixelColor(x, y)) ? 1 : 0;
    return matching;
}

QStringList TWindowPicture::Failing(const QImage &aPicture, const QWidget &aWindow,
                                    const QList<TPixelCheck> &aChecks)
{
    QStringList failing;
    for (const TPixelCheck &check : aChecks) {
        const int matching = Matching(aPicture, aWindow, check);
        // A missing control counts as -1, which is below the default AtLeast of 1, so it is listed
        // too: "Name: -1 pixels of at least 1".
        if (matching < check.AtLeast)
            failing.append(
                u"%1: %2 pixels of at least %3"_s.arg(check.Control).arg(matching).arg(check.AtLeast));
    }
    return failing;
}

QStringList TWindowPicture::CutCaptions(const QWidget &aWindow)
{
    QStringList cut;
    const auto check = [&cut](const QWidget &aControl, const QString &aText, int aRoom) {
        if (!aText.isEmpty() && aControl.fontMetrics().horizontalAdvance(aText) > aRoom)
            cut.append(u"%1: %2"_s.arg(aControl.objectName(), aText));
    };
    for (const QLabel *label : aWindow.findChildren<QLabel *>()) {
        // A caption's ruled line, drawn with underscores, may end at the label's edge.
        QString text = label->text();
        // "Name: ____" is measured as "Name: ". A label of underscores alone becomes empty, and an
        // empty text is never listed.
        while (text.endsWith(u'_'))
            text.chop(1);
        if (!label->isVisibleTo(&aWindow))
            continue;
        // The margin lies inside contentsRect, so it comes off both sides: 100 wide with a margin
        // of 4 leaves 92.
        const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                          -label->margin());
        if (!label->wordWrap()) {
            // A negative indent means that Qt chooses one; counted as it is, it would widen the
            // room.
            check(*label, text, room.width() - qMax(0, label->indent()));
            continue;
        }
        // A text that wraps at its words must fit the label's height too.
        const QRect needed = label->fontMetrics().boundingRect(
            QRect(QPoint(0, 0), QSize(room.width(), 1 << 20)), Qt::TextWordWrap, text);
        // The width counts as well, because one word longer than the room cannot wrap and sticks
        // out sideways.
        if (!text.isEmpty() && (needed.width() > room.width() || needed.height() > room.height()))
            cut.append(u"%1: %2"_s.arg(label->objectName(), text));
    }
    for (const QAbstractButton *button : aWindow.findChildren<QAbstractButton *>()) {
        if (!button->isVisibleTo(&aWindow))
            continue;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        // The style names the room for the text differently for each kind of button. Buttons that
        // are neither check boxes nor push buttons are skipped.
        QStyle::SubElement contents = QStyle::SE_PushButtonContents;
        if (qobject_cast<const QCheckBox *>(button) != nullptr)
            contents = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<const QPushButton *>(button) == nullptr)
            continue;
        const int room = button->style()->subElementRect(contents, &option, button).width();
        // Icon and caption share the room: a 16 wide icon takes 20, so 100 leaves 80.
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        check(*button, button->text(), room - icon);
    }
    return cut;
}

QStringList TWindowPicture::CutColumns(const QWidget &aWindow)
{
    QStringList cut;
    for (const QTableView *table : aWindow.findChildren<QTableView *>()) {
        if (!table->isVisibleTo(&aWindow))
            continue;
        // Unlike isVisibleTo, isVisible is true only once the window itself is shown.
        if (table->horizontalScrollBar()->isVisible())
            cut.append(u"%1: scroll bar across"_s.arg(table->objectName()));
        const QHeaderView *header = table->horizontalHeader();
        for (int column = 0; column < header->count(); ++column) {
            if (header->isSectionHidden(column))
                continue;
            const int left = header->sectionViewportPosition(column);
            // A column scrolled off to the left starts below 0. Ending right at the edge is whole:
            // 200 + 100 fits in 300, 201 + 100 does not.
            if (left < 0 || left + header->sectionSize(column) > table->viewport()->width())
                cut.append(u"%1: column %2 at %3, %4 wide, of %5"_s.arg(table->objectName())
                               .arg(table->model()->headerData(column, Qt::Horizontal).toString())
                               .arg(left)
                               .arg(header->sectionSize(column))
                               .arg(table->viewport()->width()));
        }
    }
    return cut;
}

QStringList TWindowPicture::NotWhole(const QWidget &aWindow)
{
    const QRect available = aWindow.screen()->availableGeometry();
    const auto onScreen = [](const QWidget &aWidget) {
        return QRect(aWidget.mapToGlobal(QPoint(0, 0)), aWidget.size());
    };
    QStringList cut;
    for (const QWidget *control : aWindow.findChildren<QWidget *>()) {
        if (!control->isVisibleTo(&aWindow) || control->isWindow() || control->size().isEmpty())
            continue;
        const QRect area = onScreen(*control);
        bool whole = available.contains(area);
        // Climbs up to and including the window, since a control can lie inside the window and
        // still be cut by a parent in between.
        for (const QWidget *parent = control->parentWidget(); whole && parent != nullptr;
             parent = parent->isWindow() ? nullptr : parent->parentWidget())
            whole = onScreen(*parent).contains(area);
        if (!whole) {
            const QString name = control->objectName().isEmpty()
                                     ? QString::fromLatin1(control->metaObject()->className())
                                     : control->objectName();
            cut.append(u"%1 at %2,%3 %4x%5"_s.arg(name)
                           .arg(area.x())
                           .arg(area.y())
                           .arg(area.width())
                           .arg(area.height()));
        }
    }
    return cut;
}

bool TWindowPicture::TitleBarOnScreen(QWidget &aWindow)
{
    QRect frame = aWindow.frameGeometry();
    QRect client = aWindow.geometry();
    if (TWindowFrame::OnXScreen()) {
        // The frame as the X server holds it: Qt's may not show it yet.
        const TWindowFrame xFrame(aWindow);
        frame = xFrame.FrameGeometry();
        client = xFrame.ClientGeometry();
    }
    // The strip above the client area: a frame top of 100 and a client top of 130 give a bar 30
    // high.
    const QRect titleBar(client.left(), frame.top(), client.width(), client.top() - frame.top());
    return titleBar.isEmpty() || aWindow.screen()->availableGeometry().contains(titleBar);
}

bool TWindowPicture::GhostWhite(const QColor &aColour)
{
    return aColour.red() > 235 && aColour.green() > 235 && aColour.blue() > 245;
}

bool TWindowPicture::Dark(const QColor &aColour)
{
    // Lightness is the mean of the largest and smallest component, so a strong blue (0, 0, 170)
    // gives 85 and still counts as dark.
    return aColour.lightness() < 90;
}
