/*
 * Runs a loopback HTTP server on a port the system picks, for the download tests. For each
 * connection it gathers bytes until the blank line that ends the headers and keeps a copy in
 * Requests. Mode then decides what follows: stay silent, send Answer and close, or send Answer and
 * keep writing 64 KiB blocks of 'f'. Response builds the answer text, and Url gives the address
 * that reaches this server.
 */
#include "LocalHttpServer.h"

#include <QTcpSocket>
#include <QTimer>

LocalHttpServer::LocalHttpServer()
{
    // Port 0 lets the system choose a free port, which Port() reads back for Url.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            // With the server as parent, each accepted socket is deleted together with the server.
            socket->setParent(this);
            // Held by shared_ptr so the readyRead lambda of this connection keeps one buffer
            // across calls, whatever the copies of the lambda.
            auto request = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                *request += socket->readAll();
                // Incomplete headers wait for the next readyRead; nothing is recorded until
                // "\r\n\r\n" has arrived.
                if (!request->contains("\r\n\r\n") || request->isEmpty())
                    return;
                Requests << *request;
                request->clear();
                request->append('\0');  // answered: later bytes are ignored
                if (Mode == Behaviour::NeverAnswer)
                    return;
                socket->write(Answer);
                if (Mode == Behaviour::Answer) {
                    socket->disconnectFromHost();
                    return;
                }
                // The timer is a child of the socket, so it stops when the socket is deleted.
                auto* flood = new QTimer(socket);
                connect(flood, &QTimer::timeout, socket, [socket] {
                    // Writes only while connected and while less than 1 MiB (1 << 20) is queued,
                    // so the send buffer stays bounded however slowly the client reads.
                    if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 1 << 20)
                        socket->write(QByteArray(64 * 1024, 'f'));
                });
                flood->start(1);
            });
        }
    });
}

// With announced -1 the header carries the body size; with -2 it is left out; any other value is
// written as it is, e.g. 10 with a 16-byte body sends "Content-Length: 10" and then all 16 bytes.
QByteArray LocalHttpServer::Response(const QByteArray& contentType, const QByteArray& body, qint64 announced)
{
    QByteArray response = "HTTP/1.0 200 OK\r\n";
    if (!contentType.isEmpty())
        response += "Content-Type: " + contentType + "\r\n";
    if (announced != -2)
        response += "Content-Length: " + QByteArray::number(announced == -1 ? body.size() : announced) + "\r\n";
    return response + "\r\n" + body;
}

QString LocalHttpServer::Url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(Port()).arg(path);
}
