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
    QFont font = FText->font();
    font.setPixelSize(16);
    FText->setFont(font);
    auto *ok = new QPushButton(u"OK"_s, this);
    ok->setObjectName(u"NoticeOk"_s);
    // Clicked with the mouse only, so the keyboard stays where it was.
    ok->setFocusPolicy(Qt::NoFocus);
    connect(ok, &QPushButton::clicked, this, &QWidget::hide);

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
    box->Centre();
    box->show();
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
    if (aWatched == parent() && aEvent->type() == QEvent::Resize)
        Centre();
    return QFrame::eventFilter(aWatched, aEvent);
}

void TNoticeBox::Centre()
{
    const QWidget *window = parentWidget();
    const int width = qBound(qMin(320, window->width()), window->width() / 3, window->width());
    const int height =
        layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
    setGeometry(QRect(QPoint((window->width() - width) / 2, (window->height() - height) / 2),
                      QSize(width, qMin(height, window->height()))));
}
