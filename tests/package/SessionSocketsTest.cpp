// Stored items named like the sockets of a session are extracted into the temp folder,
// never over the sockets themselves in the runtime folder.
#include "TestFiles.h"
#include "common/UnitGlobe.h"
#include "saver/package/UnitScreenSaverFile.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A listening Unix socket at a path, closed (and its file left) when it goes.
class ListeningSocket {
public:
    explicit ListeningSocket(const QString& path) : m_fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        const sockaddr_un address = Address(path);
        m_listening = m_fd >= 0 && bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                      listen(m_fd, 4) == 0;
    }
    ~ListeningSocket()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool IsListening() const { return m_listening; }

    // True when a client can still connect through the socket file at `path`.
    static bool Answers(const QString& path)
    {
        const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = Address(path);
        const bool connected = connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        close(client);
        return connected;
    }

private:
    static sockaddr_un Address(const QString& path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray encoded = QFile::encodeName(path);
        qstrncpy(address.sun_path, encoded.constData(), sizeof address.sun_path);
        return address;
    }

    int m_fd;
    bool m_listening = false;
};

bool IsSocket(const QString& path)
{
    struct stat info {};
    return lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode);
}

TEST(SessionSockets, StoredItemsNamedLikeThemLeaveThemAlone)
{
    const QString runtime = testfiles::MakeTempFolder();
    chmod(QFile::encodeName(runtime).constData(), 0700);
    const QByteArray previousRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));

    const QString archive = testfiles::MakeTempFolder() + "/Saver.mda";
    testfiles::WriteFile(archive, "picture bytes|movie bytes");
    const struct {
        QByteArray storedName;
        qint64 position, count;
        QByteArray expected;
    } cases[] = {
        {"bus", 0, 13, "picture bytes"},
        {"wayland-0", 14, 11, "movie bytes"},
        {"pipewire-0", 0, 0, "picture bytes|movie bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.storedName.constData());
        const QString socketPath = runtime + "/" + QString::fromLatin1(c.storedName);
        const ListeningSocket socket(socketPath);
        ASSERT_TRUE(socket.IsListening());

        const QString target = StoredMediaTarget(GetTempDir(), c.storedName);
        ASSERT_NE(target, socketPath);
        EXPECT_EQ(TScreenSaverFile::ExtractToFile(archive, target, c.position, c.count), target);
        EXPECT_EQ(testfiles::ReadFile(target), c.expected);
        EXPECT_TRUE(IsSocket(socketPath));
        EXPECT_TRUE(ListeningSocket::Answers(socketPath));
        // Removing the extracted file, as clean-up does, leaves the socket too.
        EXPECT_TRUE(QFile::remove(target));
        EXPECT_TRUE(ListeningSocket::Answers(socketPath));
    }
    qputenv("XDG_RUNTIME_DIR", previousRuntime);
}

}  // namespace
