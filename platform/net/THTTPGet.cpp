/*
 * Runs one HTTP/1.0 GET over a signal-driven QTcpSocket. GetFile resets the per-download state and
 * connects, and Connected sends the request. ReadAvailable feeds bytes into m_header until
 * TakeHeader finds the blank line, then into WriteBody, which fills the file. Every outcome passes
 * through Finish, which acts once per download (guarded by m_busy), tears down the timer, socket
 * and file, and queues OnDoneFile or OnError.
 */
#include "platform/net/THTTPGet.h"

#include <QDir>
#include <QMetaObject>
#include <QTcpSocket>

namespace {
const char* const kUserAgent = "ScreenSaver/1.0";
// Pieces of the body read at a time.
constexpr qint64 kPieceBytes = 1025;
}  // namespace

THTTPGet::THTTPGet(QObject* parent) : QObject(parent)
{
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] { Finish(QStringLiteral("the server did not answer in time")); });
}

THTTPGet::~THTTPGet() = default;

THTTPGet::TTarget THTTPGet::ParseAddress(const QString& url)
{
    TTarget target;
    QString rest = url;
    if (rest.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        rest = rest.mid(7);
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    QString host = slash < 0 ? rest : rest.left(slash);
    target.Path = slash < 0 ? QStringLiteral("/") : rest.mid(slash);
    // The last colon splits off the port: "host:8080/pic" gives host "host", port 8080 and path
    // "/pic", and "host" alone gets path "/". A port of 0, one above 65535 or one that is not a
    // number leaves Valid false.
    const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
        bool ok = false;
        const uint port = host.mid(colon + 1).toUInt(&ok);
        if (!ok || port == 0 || port > 65535)
            return target;  // not a port: the address cannot be reached
        target.Port = quint16(port);
        host = host.left(colon);
    }
    target.Host = host;
    target.Valid = !host.isEmpty();
    return target;
}

QString THTTPGet::FileNameForContentType(const QByteArray& contentType)
{
    // Parameters such as "; charset=" are not part of the type, nor of the name.
    const qsizetype semicolon = contentType.indexOf(';');
    // Example: "image/png; charset=x" gives the type "image/png" and the name "image.png", while
    // "text/html" is refused.
    const QByteArray type = (semicolon < 0 ? contentType : contentType.left(semicolon)).trimmed();
    if (!type.toUpper().contains("IMAGE/"))
        return {};
    QString name = QString::fromLatin1(type);
    // Only the first slash becomes a dot; any later slash stays, and the check below refuses the
    // name.
    name[name.indexOf(QLatin1Char('/'))] = QLatin1Char('.');
    // Only a bare name inside the folder: no further separators, no "." or "..".
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String("..") ||
        name.contains(QChar(0)))
        return {};
    return name;
}

void THTTPGet::GetFile()
{
    if (m_busy)
        return;
    m_busy = true;
    m_error.clear();
    m_headerDone = false;
    m_header.clear();
    // -1 means no Content-Length has been seen, and the body then ends only when the server closes
    // the connection.
    m_announced = -1;
    m_written = 0;
    m_target = ParseAddress(m_url);
    if (!m_target.Valid) {
        // Reported from the event loop, like every other outcome.
        QMetaObject::invokeMethod(this, [this] { Finish(QStringLiteral("not an address: ") + m_url); },
                                  Qt::QueuedConnection);
        return;
    }
    m_socket = std::make_unique<QTcpSocket>();
    connect(m_socket.get(), &QTcpSocket::connected, this, &THTTPGet::Connected);
    connect(m_socket.get(), &QTcpSocket::readyRead, this, &THTTPGet::ReadAvailable);
    connect(m_socket.get(), &QTcpSocket::disconnected, this, [this] {
        // Bytes still buffered before the close are drained first. A body without Content-Length
        // ends here as a success once the header was complete.
        ReadAvailable();
        if (m_busy)
            Finish(m_headerDone ? QString() : QStringLiteral("the server closed the connection without an answer"));
    });
    connect(m_socket.get(), &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError)
            return;  // the end of an HTTP/1.0 body; handled by disconnected
        Finish(m_socket->errorString());
    });
    m_timeout.start(m_timeoutMs);
    m_socket->connectToHost(m_target.Host, m_target.Port);
}

void THTTPGet::Connected()
{
    // Path and host are sent as UTF-8 exactly as parsed, and the no-cache headers ask for a fresh
    // answer rather than a cached one.
    const QByteArray request = "GET " + m_target.Path.toUtf8() + " HTTP/1.0\r\n" + "Host: " + m_target.Host.toUtf8() +
                               "\r\n" + "User-Agent: " + kUserAgent + "\r\n" + "Accept: */*\r\n" +
                               "Pragma: no-cache\r\nCache-Control: no-cache\r\n\r\n";
    m_socket->write(request);
}

bool THTTPGet::TakeHeader()
{
    const qsizetype end = m_header.indexOf("\r\n\r\n");
    if (end < 0) {
        // While the blank line is missing, the header keeps growing until it exceeds
        // MaxHeaderBytes. Finish then clears m_busy, which also stops ReadAvailable's loop.
        if (m_header.size() > MaxHeaderBytes)
            Finish(QStringLiteral("the answer's header is too large"));
        return false;
    }
    // Bytes already read past the blank line belong to the body and are written once the file is
    // open.
    const QByteArray body = m_header.mid(end + 4);
    QByteArray contentType;
    for (const QByteArray& line : m_header.left(end).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-type")
            contentType = value.left(1024);
        else if (name == "content-length") {
            bool ok = false;
            const qint64 length = value.toLongLong(&ok);
            if (ok && length >= 0)
                m_announced = length;
        }
    }
    m_headerDone = true;
    const QString name = FileNameForContentType(contentType);
    if (name.isEmpty()) {
        Finish(QStringLiteral("not a picture: ") + QString::fromLatin1(contentType));
        return false;
    }
    // A declared length over the limit fails before any file is created.
    if (m_announced > MaxBodyBytes) {
        Finish(QStringLiteral("the picture is too large"));
        return false;
    }
    m_file.setFileName(QDir(m_folder).filePath(name));
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Finish(m_file.fileName() + QStringLiteral(": ") + m_file.errorString());
        return false;
    }
    WriteBody(body);
    return true;
}

void THTTPGet::ReadAvailable()
{
    if (!m_busy || !m_socket)
        return;
    // m_busy is checked on each pass because TakeHeader or WriteBody may finish the download in
    // the middle of the buffered data.
    while (m_busy && m_socket->bytesAvailable() > 0) {
        const QByteArray piece = m_socket->read(kPieceBytes);
        if (!m_headerDone) {
            m_header += piece;
            TakeHeader();
        } else {
            WriteBody(piece);
        }
    }
}

void THTTPGet::WriteBody(const QByteArray& bytes)
{
    if (!m_busy)
        return;
    QByteArray piece = bytes;
    // A body longer than announced is cut where it should have ended.
    if (m_announced >= 0 && m_written + piece.size() > m_announced)
        piece.truncate(m_announced - m_written);
    if (m_written + piece.size() > MaxBodyBytes) {
        Finish(QStringLiteral("the picture is too large"));
        return;
    }
    if (!piece.isEmpty() && m_file.write(piece) != piece.size()) {
        Finish(m_file.fileName() + QStringLiteral(": ") + m_file.errorString());
        return;
    }
    m_written += piece.size();
    // Example: with 1000 announced and 900 written, a 1025-byte piece is cut to 100. m_written
    // then reaches 1000, and the download ends as a success.
    if (m_announced >= 0 && m_written >= m_announced)
        Finish({});
}

void THTTPGet::Finish(const QString& error)
{
    if (!m_busy)
        return;
    m_timeout.stop();
    if (m_socket) {
        // Disconnecting first keeps abort from calling back into the disconnected or error
        // handlers.
        m_socket->disconnect(this);
        m_socket->abort();
        // The socket may be the sender of the signal being handled: free it later.
        m_socket.release()->deleteLater();
    }
    const QString file = m_file.fileName();
    const bool wasOpen = m_file.isOpen();
    m_file.close();
    m_error = error;
    // A failed download removes a partly written file, but only one that this download opened.
    if (!error.isEmpty() && wasOpen)
        QFile::remove(file);
    m_busy = false;
    // The signals are queued, so handlers run from the event loop after Finish has returned and
    // m_busy is false. The file name and error are captured by value.
    QMetaObject::invokeMethod(this, [this, file, error] {
        if (error.isEmpty())
            emit OnDoneFile(file);
        else
            emit OnError();
    }, Qt::QueuedConnection);
}
