/*
 * Asks the X server about a window and its frame over Qt's own xcb connection, and judges from the
 * answers and from screen pictures whether the window is a fixed dialog. The helpers at the top
 * send one request each and wait for its reply; a failed request becomes an empty value. The
 * checks return text in which empty means nothing is wrong. Title bar pictures need a framed
 * window, so CheckFixedDialog() waits for the frame before it compares them. The caption check
 * changes the window's title while it runs and puts it back.
 */
#include "tests/support/TWindowFrame.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QList>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

using namespace Qt::StringLiterals;

namespace {

// Null when Qt does not run on xcb, which the callers test before sending a request.
xcb_connection_t *Connection()
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// xcb allocates replies with malloc and leaves them to the caller, hence std::free as the deleter.
template <typename T> using TReply = std::unique_ptr<T, decltype(&std::free)>;

// The 1 asks for existing atoms only: a name no client has interned gives XCB_ATOM_NONE instead of
// a new atom.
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
    // The name in the reply has no terminating zero, so its length must be passed.
    return QString::fromLatin1(xcb_get_atom_name_name(reply.get()),
                               xcb_get_atom_name_name_length(reply.get()));
}

// The 32-bit values of a window's property aName of type aType, as the X server holds them;
// none when the window has no such property.
QList<quint32> Values(xcb_connection_t *aConnection, xcb_window_t aWindow, const QByteArray &aName,
                      xcb_atom_t aType)
{
    // Reads at most 64 values from the start of the property and leaves it in place; a longer list
    // is cut there.
    const TReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            aConnection, xcb_get_property(aConnection, 0, aWindow, Atom(aConnection, aName), aType, 0, 64),
            nullptr),
        &std::free);
    QList<quint32> values;
    // A missing property comes back with format 0, and one of another type without its data; both
    // end as an empty list.
    if (reply == nullptr || reply->format != 32 || reply->type != aType)
        return values;
    const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    // The length is in bytes: the four borders of a frame take 16 bytes, which gives 4 values.
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(quint32));
    for (int index = 0; index < count; ++index)
        values.append(data[index]);
    return values;
}

xcb_window_t Root(xcb_connection_t *aConnection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(aConnection)).data->root;
}

} // namespace

bool TWindowFrame::OnXScreen()
{
    return QGuiApplication::platformName() == u"xcb"_s;
}

bool TWindowFrame::WindowManagerRunning()
{
    xcb_connection_t *connection = Connection();
    if (connection == nullptr)
        return false;
    const QList<quint32> check =
        Values(connection, Root(connection), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW);
    // A window manager that has died can leave its property on the root window. Its check window
    // is then gone, the second read is empty and the comparison fails.
    return !check.isEmpty() &&
           Values(connection, check.first(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW) == check;
}

TWindowFrame::TWindowFrame(QWidget &aWindow)
    : FWindow(aWindow)
{
}

QString TWindowFrame::NotFramed() const
{
    xcb_connection_t *connection = Connection();
    if (connection == nullptr)
        return u"the window is not on an X screen"_s;
    const auto window = xcb_window_t(FWindow.winId());
    const TReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr),
        &std::free);
    // Viewable means that the window and all its ancestors are mapped, so a frame that is still
    // hidden fails here too.
    if (attributes == nullptr || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return u"the window does not show on the screen"_s;
    const TReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr), &std::free);
    // Framing is seen by the parent: a window directly under the root has not been put inside a
    // frame.
    if (tree == nullptr || tree->parent == tree->root)
        return u"the window manager has not put the window in a frame"_s;
    if (Extents().top() <= 0)
        return u"the window manager has given the window no title bar"_s;
    return QString();
}

QString TWindowFrame::WaitFramed() const
{
    if (!WindowManagerRunning())
        return u"no window manager holds the X screen"_s;
    // Keeps the reason of the latest try, so that a timeout can say what was still missing.
    QString missing;
    const bool framed = QTest::qWaitFor(
        [&] {
            missing = NotFramed();
            return missing.isEmpty();
        },
        FrameWaitMs);
    return framed ? QString() : u"%1 after %2 ms"_s.arg(missing).arg(FrameWaitMs);
}

QMargins TWindowFrame::Extents() const
{
    xcb_connection_t *connection = Connection();
    if (connection == nullptr)
        return QMargins();
    // Left, right, top, bottom.
    const QList<quint32> extents =
        Values(connection, xcb_window_t(FWindow.winId()), "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
    if (extents.size() != 4)
        return QMargins();
    // The property's order differs from that of QMargins: 1, 1, 24, 2 becomes left 1, top 24,
    // right 1, bottom 2.
    return QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]));
}

QRect TWindowFrame::ClientGeometry() const
{
    xcb_connection_t *connection = Connection();
    if (connection == nullptr)
        return FWindow.geometry();
    const auto window = xcb_window_t(FWindow.winId());
    const TReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), &std::free);
    // The position in the geometry reply is relative to the parent, which is the frame once there
    // is one. Translating the window's corner (0, 0) to the root gives its place on the screen;
    // only the size comes from the geometry.
    const TReply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, window, Root(connection), 0, 0), nullptr),
        &std::free);
    if (geometry == nullptr || origin == nullptr)
        return QRect();
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

QStringList TWindowFrame::Atoms(const QByteArray &aProperty) const
{
    xcb_connection_t *connection = Connection();
    QStringList names;
    if (connection == nullptr)
        return names;
    for (const quint32 atom : Values(connection, xcb_window_t(FWindow.winId()), aProperty, XCB_ATOM_ATOM))
        names.append(AtomName(connection, atom));
    return names;
}

QImage TWindowFrame::TitleBar() const
{
    const QRect frame = FrameGeometry();
    // A client area at (100, 124) of 300 x 200 with borders 1, 24, 1, 2 has its frame at (99,
    // 100), 302 wide, so the bar is 302 x 24 from that corner.
    const QRect bar(frame.topLeft(), QSize(frame.width(), Extents().top()));
    const QPoint origin = bar.topLeft() - FWindow.screen()->geometry().topLeft();
    // Window 0 stands for the whole screen, with coordinates counted from that screen's corner.
    // One fixed format keeps the pixels of two pictures comparable.
    return FWindow.screen()
        ->grabWindow(0, origin.x(), origin.y(), bar.width(), bar.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// aCaption must look different from what the bar shows at the call: if the picture never changes,
// the wait runs out and the result is null.
QImage TWindowFrame::TitleBarWith(const QString &aCaption) const
{
    const QImage before = TitleBar();
    FWindow.setWindowTitle(aCaption);
    // The window manager draws the title bar again once it has read the caption: the picture
    // is taken once the title bar has changed and then stayed the same for a while.
    QImage drawn = before;
    QElapsedTimer unchanged;
    unchanged.start();
    const bool redrawn = QTest::qWaitFor(
        [&] {
            const QImage now = TitleBar();
            if (now != drawn) {
                drawn = now;
                unchanged.restart();
            }
            // Each change restarts the clock, so a half-drawn bar is not taken; the picture must
            // hold still for 100 ms.
            return drawn != before && unchanged.elapsed() >= 100;
        },
        FrameWaitMs);
    return redrawn ? drawn : QImage();
}

int TWindowFrame::DrawnWidth(const QImage &aDrawn, const QImage &aBlank)
{
    int left = -1;
    int right = -1;
    // Takes the span from the first to the last differing column, gaps between letters included:
    // columns 40 to 99 give 60. One differing pixel settles a column, and only the area both
    // pictures share is compared.
    for (int x = 0; x < qMin(aDrawn.width(), aBlank.width()); ++x)
        for (int y = 0; y < qMin(aDrawn.height(), aBlank.height()); ++y)
            if (aDrawn.pixel(x, y) != aBlank.pixel(x, y)) {
                if (left < 0)
                    left = x;
                right = x;
                break;
            }
    return left < 0 ? 0 : right - left + 1;
}

QString TWindowFrame::CaptionCut() const
{
    const QString caption = FWindow.windowTitle();
    // Puts the caption back on each return, including those where a drawing timed out.
    const auto restoring = qScopeGuard([&] { FWindow.setWindowTitle(caption); });
    const QString notDrawn =
        u"the window manager did not draw a new caption on the title bar within %1 ms"_s.arg(FrameWaitMs);
    // The captions are set in an order where each differs from the one before, as TitleBarWith()
    // needs to see a change.
    const QImage blank = TitleBarWith(u" "_s);
    if (blank.isNull())
        return notDrawn;
    const QImage whole = TitleBarWith(caption);
    if (whole.isNull())
        return notDrawn;
    const QImage cut = TitleBarWith(caption + u" "_s + caption + u" "_s + caption);
    // The last call waits until the window's own caption is drawn again, so that a picture taken
    // afterwards shows it.
    if (cut.isNull() || TitleBarWith(caption).isNull())
        return notDrawn;
    // The cut one fills the room the title bar has; the whole one leaves some of it free.
    const int wholeWidth = DrawnWidth(whole, blank);
    // With room for 200 columns, a caption of 120 passes, since 122 is below 200. One that needs
    // 300 is drawn at 200 like the longer one, and 202 is not below 200, so it counts as cut.
    // Width 0 means nothing of it was drawn.
    if (wholeWidth == 0 || wholeWidth + 2 >= DrawnWidth(cut, blank))
        return u"the title bar cuts the caption "_s + caption;
    return QString();
}

QStringList TWindowFrame::CheckFixedDialog(const QString &aTitlePicture) const
{
    // Only with this variable set is a window manager required; a window without a frame is then
    // reported alone, as the other checks would say little about it.
    if (qEnvironmentVariableIsSet("BRENMOOR_WINDOW_MANAGER")) {
        const QString missing = WaitFramed();
        if (!missing.isEmpty())
            return {missing};
    }
    const QStringList faults = NotAFixedDialog();
    // Saved after the checks whether or not they found faults, so a failing test has its picture
    // too.
    if (OnXScreen())
        TitleBar().save(aTitlePicture);
    return faults;
}

QStringList TWindowFrame::NotAFixedDialog() const
{
    QStringList faults;
    const Qt::WindowFlags flags = FWindow.windowFlags();
    // CustomizeWindowHint turns off Qt's default title bar hints, so that only the ones named here
    // are asked for.
    if (!flags.testFlag(Qt::CustomizeWindowHint) || !flags.testFlag(Qt::WindowTitleHint) ||
        !flags.testFlag(Qt::WindowSystemMenuHint) || !flags.testFlag(Qt::WindowCloseButtonHint))
        faults.append(u"a title bar with its system menu and close box is not asked for"_s);
    if (flags.testFlag(Qt::WindowMinimizeButtonHint) || flags.testFlag(Qt::WindowMaximizeButtonHint))
        faults.append(u"minimise or maximise buttons are asked for"_s);
    if (FWindow.minimumSize() != FWindow.maximumSize())
        faults.append(u"the size can be changed"_s);
    // Without a window manager to question, the result rests on the window's own hints and size
    // limits.
    if (!OnXScreen() || !qEnvironmentVariableIsSet("BRENMOOR_WINDOW_MANAGER"))
        return faults;
    const QStringList allowed = Atoms("_NET_WM_ALLOWED_ACTIONS");
    for (const QString &action :
         {u"_NET_WM_ACTION_RESIZE"_s, u"_NET_WM_ACTION_MAXIMIZE_HORZ"_s, u"_NET_WM_ACTION_MAXIMIZE_VERT"_s})
        if (allowed.contains(action))
            faults.append(u"the window manager allows "_s + action);
    // A window without the property gives an empty list, which passes the loop above but is
    // reported here.
    if (!allowed.contains(u"_NET_WM_ACTION_CLOSE"_s))
        faults.append(u"the window manager does not allow closing"_s);
    const QString cut = CaptionCut();
    if (!cut.isEmpty())
        faults.append(cut);
    return faults;
}
