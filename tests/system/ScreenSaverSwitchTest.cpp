// The session-bus half of the screen-saver switch against a private bus daemon and a stand-in
// org.freedesktop.ScreenSaver service: an inhibit while the show runs, released at the end, and
// nothing asked of a bus that has no such service.

#include "platform/system/ScreenSaverSwitch.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMutex>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The service's side, living on a thread of its own: the switch calls it synchronously.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList Calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

public slots:
    uint Inhibit(const QString& application, const QString& reason)
    {
        QMutexLocker lock(&m_mutex);
        m_calls << QStringLiteral("Inhibit %1 / %2").arg(application, reason);
        return 4711;
    }
    void UnInhibit(uint cookie)
    {
        QMutexLocker lock(&m_mutex);
        m_calls << QStringLiteral("UnInhibit %1").arg(cookie);
    }

private:
    mutable QMutex m_mutex;
    QStringList m_calls;
};

}  // namespace

TEST(ScreenSaverSwitch, SessionBusInhibit)
{
    // A private session bus; the switch finds it through the usual variable.
    QProcess bus;
    bus.start("dbus-daemon", {"--config-file=/usr/share/dbus-1/session.conf", "--nofork", "--print-address=1"});
    ASSERT_TRUE(bus.waitForStarted());
    ASSERT_TRUE(bus.waitForReadyRead(10000));
    const QByteArray address = bus.readLine().trimmed();
    ASSERT_FALSE(address.isEmpty());
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    qunsetenv("DISPLAY");  // only the bus half here; the X half is tested with the program

    {
        // No such service on the bus: nothing is held, nothing fails.
        TScreenSaverSwitch plain;
        plain.SwitchOff("ScreenSaver", "show");
        EXPECT_TRUE(plain.IsOff());
        EXPECT_FALSE(plain.BusInhibited());
        EXPECT_FALSE(plain.XSuspended());
        plain.SwitchOn();
        EXPECT_FALSE(plain.IsOff());
    }

    QThread serviceThread;
    serviceThread.start();
    FakeScreenSaver service;
    service.moveToThread(&serviceThread);
    QDBusConnection serviceBus = QDBusConnection::connectToBus(QString::fromLatin1(address), "fake-service");
    ASSERT_TRUE(serviceBus.isConnected());
    ASSERT_TRUE(serviceBus.registerObject("/org/freedesktop/ScreenSaver", &service, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(serviceBus.registerService("org.freedesktop.ScreenSaver"));

    {
        TScreenSaverSwitch off;
        off.SwitchOff("ScreenSaver", "A screen saver show is running");
        EXPECT_TRUE(off.BusInhibited());
        EXPECT_EQ(service.Calls(), QStringList{"Inhibit ScreenSaver / A screen saver show is running"});
        off.SwitchOff("ScreenSaver", "again");  // already off: no second inhibit
        EXPECT_EQ(service.Calls().size(), 1);
        off.SwitchOn();
        EXPECT_FALSE(off.BusInhibited());
        EXPECT_EQ(service.Calls().value(1), "UnInhibit 4711");
        off.SwitchOn();  // already on: nothing more
        EXPECT_EQ(service.Calls().size(), 2);
    }
    {
        // Destroyed while off (the show ended by an error): the inhibit is released.
        TScreenSaverSwitch forgotten;
        forgotten.SwitchOff("ScreenSaver", "show");
    }
    EXPECT_EQ(service.Calls().size(), 4);
    EXPECT_EQ(service.Calls().value(3), "UnInhibit 4711");

    serviceBus.unregisterObject("/org/freedesktop/ScreenSaver");
    QDBusConnection::disconnectFromBus("fake-service");
    // Back to this thread (only the object's own thread may give it away) before it is freed.
    QThread* testThread = QThread::currentThread();
    QMetaObject::invokeMethod(&service, [&] { service.moveToThread(testThread); }, Qt::BlockingQueuedConnection);
    serviceThread.quit();
    serviceThread.wait();
    bus.terminate();
    bus.waitForFinished();
}

#include "ScreenSaverSwitchTest.moc"
