#include "tests/support/TWindowFrame.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

using namespace Qt::StringLiterals;

namespace {

xcb_connection_t *Connection()
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

template <typename T> using TReply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t *aConnection, const QByteArray &aName)
{
    const TReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            aConnection, xcb_intern_atom(aConnection, 1, uint16_t(aName.size()), aName.constData()), nullptr),
        &std::free);
    return reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QString AtomName(xcb_connection_t *aConnection, xcb_atom_t aAtom)
{
    const TReply<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(aConnection, xcb_get_atom_name(aConnection, aAtom), nullptr), &std::free);
    if (reply == nullptr)
        return QString();
    return QString::fromLatin1(xcb_get_atom_name_name(reply.get()),
                               xcb_get_atom_name_name_length(reply.get()));
}

} // namespace

bool TWindowFrame::OnXScreen()
{
    return QGuiApplication::platformName() == u"xcb"_s;
}

TWindowFrame::TWindowFrame(QWidget &aWindow)
    : FWindow(aWindow)
{
}

QStringList TWindowFrame::Atoms(const QByteArray &aProperty) const
{
    xcb_connection_t *connection = Connection();
    if (connection == nullptr)
        return {};
    const xcb_get_property_cookie_t cookie = xcb_get_property(
        connection, 0, xcb_window_t(FWindow.winId()), Atom(connection, aProperty), XCB_ATOM_ATOM, 0, 64);
    const TReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr),
                                                 &std::free);
    QStringList names;
    if (reply == nullptr || reply->format != 32)
        return names;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    for (int index = 0; index < count; ++index)
        names.append(AtomName(connection, atoms[index]));
    return names;
}

QImage TWindowFrame::TitleBar() const
{
    const QRect frame = FWindow.frameGeometry();
    const QRect bar(frame.left(), frame.top(), frame.width(), FWindow.geometry().top() - frame.top());
    const QPoint origin = bar.topLeft() - FWindow.screen()->geometry().topLeft();
    return FWindow.screen()
        ->grabWindow(0, origin.x(), origin.y(), bar.width(), bar.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage TWindowFrame::TitleBarWith(const QString &aCaption) const
{
    FWindow.setWindowTitle(aCaption);
    QTest::qWait(300); // the window manager draws the title bar again
    return TitleBar();
}

int TWindowFrame::DrawnWidth(const QString &aCaption, const QImage &aBlank) const
{
    const QImage drawn = TitleBarWith(aCaption);
    int left = -1;
    int right = -1;
    for (int x = 0; x < qMin(drawn.width(), aBlank.width()); ++x)
        for (int y = 0; y < qMin(drawn.height(), aBlank.height()); ++y)
            if (drawn.pixel(x, y) != aBlank.pixel(x, y)) {
                if (left < 0)
                    left = x;
                right = x;
                break;
            }
    return left < 0 ? 0 : right - left + 1;
}

bool TWindowFrame::CaptionWhole() const
{
    const QString caption = FWindow.windowTitle();
    const QImage blank = TitleBarWith(u" "_s);
    const int whole = DrawnWidth(caption, blank);
    const int cut = DrawnWidth(caption + u" "_s + caption + u" "_s + caption, blank);
    FWindow.setWindowTitle(caption);
    QTest::qWait(300);
    // The cut one fills the room the title bar has; the whole one leaves some of it free.
    return whole > 0 && whole + 2 < cut;
}

QStringList TWindowFrame::NotAFixedDialog() const
{
    QStringList faults;
    const Qt::WindowFlags flags = FWindow.windowFlags();
    if (!flags.testFlag(Qt::CustomizeWindowHint) || !flags.testFlag(Qt::WindowTitleHint) ||
        !flags.testFlag(Qt::WindowSystemMenuHint) || !flags.testFlag(Qt::WindowCloseButtonHint))
        faults.append(u"a title bar with its system menu and close box is not asked for"_s);
    if (flags.testFlag(Qt::WindowMinimizeButtonHint) || flags.testFlag(Qt::WindowMaximizeButtonHint))
        faults.append(u"minimise or maximise buttons are asked for"_s);
    if (FWindow.minimumSize() != FWindow.maximumSize())
        faults.append(u"the size can be changed"_s);
    if (!OnXScreen() || !qEnvironmentVariableIsSet("BRENMOOR_WINDOW_MANAGER"))
        return faults;
    const QStringList allowed = Atoms("_NET_WM_ALLOWED_ACTIONS");
    for (const QString &action :
         {u"_NET_WM_ACTION_RESIZE"_s, u"_NET_WM_ACTION_MAXIMIZE_HORZ"_s, u"_NET_WM_ACTION_MAXIMIZE_VERT"_s})
        if (allowed.contains(action))
            faults.append(u"the window manager allows "_s + action);
    if (!allowed.contains(u"_NET_WM_ACTION_CLOSE"_s))
        faults.append(u"the window manager does not allow closing"_s);
    if (!CaptionWhole())
        faults.append(u"the title bar cuts the caption "_s + FWindow.windowTitle());
    return faults;
}
