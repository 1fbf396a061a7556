#include "platform/ui/TNoticeBox.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString BoxName = u"NoticeBox"_s;
// The text's size, and the smallest it is shrunk to in a window too low for it.
constexpr int TextPixelSize = 16;
constexpr int SmallestTextPixelSize = 9;

} // namespace

TNoticeBox::TNoticeBox(QWidget &aWindow)
    : QFrame(&aWindow)
{
    setObjectName(BoxName);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setStyleSheet(
        u"QFrame#NoticeBox { background: white; border: 2px solid #1f4e8c; border-radius: 6px; }"_s);

    auto *icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this).pixmap(iconSize));
    FText = new QLabel(this);
    FText->setObjectName(u"NoticeText"_s);
    FText->setWordWrap(true);
    FText->setTextInteractionFlags(Qt::NoTextInteraction);
    auto *ok = new QPushButton(u"OK"_s, this);
    ok->setObjectName(u"NoticeOk"_s);
    // Clicked with the mouse only, so the keyboard stays where it was; the click itself
    // closes the box, as any click in the window does.
    ok->setFocusPolicy(Qt::NoFocus);

    auto *message = new QHBoxLayout;
    message->addWidget(icon, 0, Qt::AlignTop);
    message->addWidget(FText, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->addLayout(message);
    layout->addLayout(buttons);
    aWindow.installEventFilter(this);
}

TNoticeBox &TNoticeBox::Show(QWidget &aWindow, const QString &aText)
{
    auto *box = aWindow.findChild<TNoticeBox *>(BoxName, Qt::FindDirectChildrenOnly);
    if (box == nullptr)
        box = new TNoticeBox(aWindow);
    QString text = aText;
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    box->FText->setText(text);
    box->show();
    box->Centre();
    box->raise();
    return *box;
}

TNoticeBox *TNoticeBox::Shown(const QWidget &aWindow)
{
    auto *box = aWindow.findChild<TNoticeBox *>(BoxName, Qt::FindDirectChildrenOnly);
    return box != nullptr && box->isVisible() ? box : nullptr;
}

QString TNoticeBox::Text() const
{
    return FText->text();
}

bool TNoticeBox::eventFilter(QObject *aWatched, QEvent *aEvent)
{
    if (aWatched == parent() && aEvent->type() == QEvent::Resize) {
        Centre();
    } else if (aEvent->type() == QEvent::KeyPress || aEvent->type() == QEvent::MouseButtonPress) {
        // Seen by the application before the widget gets it, which it still does: the key
        // typed goes on to the focused field.
        const auto *widget = qobject_cast<const QWidget *>(aWatched);
        if (widget != nullptr && widget->window() == window())
            hide();
    }
    return QFrame::eventFilter(aWatched, aEvent);
}

void TNoticeBox::showEvent(QShowEvent *aEvent)
{
    QFrame::showEvent(aEvent);
    // Every key and click of the process passes by the box while it shows.
    qApp->installEventFilter(this);
}

void TNoticeBox::hideEvent(QHideEvent *aEvent)
{
    qApp->removeEventFilter(this);
    QFrame::hideEvent(aEvent);
}

int TNoticeBox::HeightFor(int aWidth) const
{
    layout()->invalidate();
    return layout()->totalHeightForWidth(aWidth);
}

void TNoticeBox::Centre()
{
    const QWidget *window = parentWidget();
    ensurePolished();
    const int width = qBound(qMin(320, window->width()), window->width() / 3, window->width());
    // The whole text, wrapped to the box's width, in the largest size the window's height
    // leaves room for.
    QFont font = FText->font();
    font.setPixelSize(TextPixelSize);
    FText->setFont(font);
    int height = HeightFor(width);
    while (height > window->height() && font.pixelSize() > SmallestTextPixelSize) {
        font.setPixelSize(font.pixelSize() - 1);
        FText->setFont(font);
        height = HeightFor(width);
    }
    height = qMin(height, window->height());
    setGeometry(
        QRect(QPoint((window->width() - width) / 2, (window->height() - height) / 2), QSize(width, height)));
}
