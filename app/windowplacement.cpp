/*
 * Restores the main window's normal geometry and maximised state from QSettings, fitted to the
 * screen under the stored rectangle's centre. It stores them again 300 ms after the last move,
 * resize or state change. follow keeps mNormal as the last geometry seen while the window is
 * neither maximised, full-screen nor minimised.
 */
#include "app/windowplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWindow>

#include <algorithm>

namespace Cellwright {

namespace {

const QString geometryKey = QStringLiteral("MainWindow/geometry");
const QString maximizedKey = QStringLiteral("MainWindow/maximized");

// Example: wanted 1800, length 400, available 0 and 1920 give last 1520, so the start is clamped
// to 1520. A span longer than the screen starts at the screen's beginning.
int fittedStart(int wanted, int length, int availableStart, int availableLength)
{
    const int last = availableStart + availableLength - length;
    return last < availableStart ? availableStart : std::clamp(wanted, availableStart, last);
}

} // namespace

QRect WindowPlacement::fitted(QRect wanted, const QRect& available, const QSize& minimum)
{
    // Capped by the screen, yet never below the window's minimum, which wins when the two
    // disagree.
    const int width = std::max(std::min(wanted.width(), available.width()), minimum.width());
    const int height = std::max(std::min(wanted.height(), available.height()), minimum.height());
    return {fittedStart(wanted.x(), width, available.x(), available.width()),
            fittedStart(wanted.y(), height, available.y(), available.height()), width, height};
}

WindowPlacement::WindowPlacement(QWindow* window) : QObject(window), mWindow(window)
{
    restore();
    // Stored a moment after the last move, so that another run started
    // meanwhile finds it, without a write per pixel of a drag.
    mStoreSoon.setSingleShot(true);
    mStoreSoon.setInterval(300);
    connect(&mStoreSoon, &QTimer::timeout, this, &WindowPlacement::store);
    for (auto changed : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
        connect(window, changed, this, &WindowPlacement::follow);
    connect(window, &QWindow::windowStateChanged, this, &WindowPlacement::follow);
}

WindowPlacement::~WindowPlacement()
{
    if (mStoreSoon.isActive())
        store();
}

void WindowPlacement::restore()
{
    const QSettings settings;
    QRect wanted = settings.value(geometryKey).toRect();
    // A stored rectangle whose centre is on no present screen falls back to the window's screen,
    // then the primary one.
    QScreen* screen = wanted.isValid() ? QGuiApplication::screenAt(wanted.center()) : nullptr;
    if (!screen)
        screen = mWindow->screen() ? mWindow->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    if (!wanted.isValid()) {
        // The first start: the window's own size, centred.
        wanted = QRect(QPoint(), mWindow->size());
        wanted.moveCenter(available.center());
    }
    mNormal = fitted(wanted, available, mWindow->minimumSize());
    mWindow->setGeometry(mNormal);
    if (settings.value(maximizedKey).toBool())
        mWindow->setWindowStates(mWindow->windowStates() | Qt::WindowMaximized);
}

void WindowPlacement::follow()
{
    const QRect now = mWindow->geometry();
    if (!(mWindow->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))) {
        if (now != mNormal) {
            // Remembered with the time of the change, so the branch below can undo a size reported
            // just before the state.
            mPreviousNormal = mNormal;
            mNormal = now;
            mSinceNormalChanged.start();
        }
    } else if (now == mNormal && mPreviousNormal.isValid() && mSinceNormalChanged.isValid() &&
               mSinceNormalChanged.elapsed() < 250) {
        // A window manager may report the maximised size a moment before the
        // state: that size was never the window's own.
        mNormal = mPreviousNormal;
        mSinceNormalChanged.invalidate();
    }
    // Each change restarts the single-shot timer, so only the last of a burst is written.
    mStoreSoon.start();
}

void WindowPlacement::store()
{
    mStoreSoon.stop();
    QSettings settings;
    // mNormal rather than the current geometry, so a window stored maximised still gets its normal
    // size back.
    settings.setValue(geometryKey, mNormal);
    settings.setValue(maximizedKey, bool(mWindow->windowStates() & Qt::WindowMaximized));
}

} // namespace Cellwright
