// THTTPGet against a real HTTP server on 127.0.0.1: pictures saved under their content type's
// name, refused content types, hostile names, servers that never answer or send too much.

#include "platform/net/THTTPGet.h"

#include "LocalHttpServer.h"
#include "TestFiles.h"
#include "TestWait.h"

#include <QDir>
#include <QSignalSpy>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

struct TOutcome {
    bool Done = false;
    bool Failed = false;
    QString File;
};

TOutcome Download(THTTPGet& get, const QString& folder, const QString& url, int timeoutMs = 10000)
{
    TOutcome outcome;
    QObject context;
    QObject::connect(&get, &THTTPGet::OnDoneFile, &context, [&](const QString& file) {
        outcome.Done = true;
        outcome.File = file;
    });
    QObject::connect(&get, &THTTPGet::OnError, &context, [&] { outcome.Failed = true; });
    get.SetFileName(folder);
    get.SetURL(url);
    get.GetFile();
    EXPECT_TRUE(testfiles::WaitUntil([&] { return outcome.Done || outcome.Failed; }, timeoutMs)) << url.toStdString();
    return outcome;
}

}  // namespace

TEST(HttpGet, ParseAddress)
{
    const struct {
        const char* url;
        bool valid;
        const char* host;
        quint16 port;
        const char* path;
    } cases[] = {
        {"http://example.org/pictures/a.jpg", true, "example.org", 80, "/pictures/a.jpg"},
        {"HTTP://Example.org/A.JPG", true, "Example.org", 80, "/A.JPG"},
        {"hTtP://127.0.0.1:8080/x", true, "127.0.0.1", 8080, "/x"},
        {"example.org/a.gif", true, "example.org", 80, "/a.gif"},
        {"http://example.org", true, "example.org", 80, "/"},
        {"https://example.org/a.jpg", false, "", 80, "/example.org/a.jpg"},  // host "https:" has no port
        {"http://host:99999/a", false, "", 80, "/a"},
        {"http:///a", false, "", 80, "/a"},
    };
    for (const auto& c : cases) {
        const THTTPGet::TTarget target = THTTPGet::ParseAddress(c.url);
        EXPECT_EQ(target.Valid, c.valid) << c.url;
        if (!c.valid)
            continue;
        EXPECT_EQ(target.Host, c.host) << c.url;
        EXPECT_EQ(target.Port, c.port) << c.url;
        EXPECT_EQ(target.Path, c.path) << c.url;
    }
}

TEST(HttpGet, ContentTypes)
{
    const struct {
        const char* name;
        QByteArray contentType;
        QByteArray body;
        const char* fileName;  // nullptr: the download fails
    } cases[] = {
        {"jpeg", "image/jpeg", QByteArray("\xff\xd8 jpeg bytes", 13), "image.jpeg"},
        {"gif", "image/gif", "GIF89a...", "image.gif"},
        {"parameters dropped", "image/png; charset=binary", "png", "image.png"},
        {"upper case", "IMAGE/PNG", "png", "IMAGE.PNG"},
        {"html", "text/html", "<html></html>", nullptr},
        {"no content type", "", "bytes", nullptr},
        {"image only in a parameter is not an image type", "application/x; a=image/b", "z", nullptr},
        {"hostile name", "image/../../escaped", "evil", nullptr},
        {"hostile backslash", "image/..\\..\\escaped", "evil", nullptr},
    };
    for (const auto& c : cases) {
        LocalHttpServer server;
        server.Answer = LocalHttpServer::Response(c.contentType, c.body);
        const QString folder = testfiles::MakeTempFolder() + "/downloads";
        QDir().mkpath(folder);
        THTTPGet get;
        const TOutcome outcome = Download(get, folder, server.Url("/pictures/a.jpg"));
        if (c.fileName) {
            ASSERT_TRUE(outcome.Done) << c.name << ": " << get.LastError().toStdString();
            EXPECT_EQ(outcome.File, folder + "/" + c.fileName) << c.name;
            EXPECT_EQ(testfiles::ReadFile(outcome.File), c.body) << c.name;
        } else {
            EXPECT_TRUE(outcome.Failed) << c.name;
            EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty()) << c.name;
        }
        // Nothing is ever written beside the download folder.
        EXPECT_EQ(QDir(folder + "/..").entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 0) << c.name;
        ASSERT_EQ(server.Requests.size(), 1) << c.name;
        const QByteArray request = server.Requests.first();
        EXPECT_TRUE(request.startsWith("GET /pictures/a.jpg HTTP/1.0\r\n")) << request.constData();
        EXPECT_TRUE(request.contains("\r\nAccept: */*\r\n")) << request.constData();
        EXPECT_TRUE(request.contains("\r\nHost: 127.0.0.1\r\n")) << request.constData();
    }
}

TEST(HttpGet, BodiesOfEveryLength)
{
    const QByteArray big = [] {
        QByteArray bytes(3 * 1024 * 1024 + 17, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 31 + (i >> 10));
        return bytes;
    }();
    const struct {
        const char* name;
        QByteArray response;
        QByteArray expected;
    } cases[] = {
        {"empty body", LocalHttpServer::Response("image/gif", ""), ""},
        {"body in many pieces", LocalHttpServer::Response("image/jpeg", big), big},
        {"no length: read until the server closes", LocalHttpServer::Response("image/jpeg", big, -2), big},
        {"more than announced is cut", LocalHttpServer::Response("image/jpeg", "0123456789ABCDEF", 10), "0123456789"},
    };
    for (const auto& c : cases) {
        LocalHttpServer server;
        server.Answer = c.response;
        THTTPGet get;
        const TOutcome outcome = Download(get, testfiles::MakeTempFolder(), server.Url("/p"));
        ASSERT_TRUE(outcome.Done) << c.name << ": " << get.LastError().toStdString();
        EXPECT_EQ(testfiles::ReadFile(outcome.File), c.expected) << c.name;
    }
}

// A server that never answers, or one that sends without end, cannot hold the download.
TEST(HttpGet, ServersThatWouldHoldTheShow)
{
    {
        LocalHttpServer server;
        server.Mode = LocalHttpServer::Behaviour::NeverAnswer;
        THTTPGet get;
        get.SetTimeout(300);
        const TOutcome outcome = Download(get, testfiles::MakeTempFolder(), server.Url("/slow"));
        EXPECT_TRUE(outcome.Failed);
        EXPECT_FALSE(get.Busy());
    }
    {
        LocalHttpServer server;
        server.Mode = LocalHttpServer::Behaviour::Flood;
        server.Answer = LocalHttpServer::Response("image/jpeg", "", -2);
        THTTPGet get;
        get.SetTimeout(1500);
        const QString folder = testfiles::MakeTempFolder();
        const TOutcome outcome = Download(get, folder, server.Url("/endless"));
        EXPECT_TRUE(outcome.Failed);
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty()) << "a failed download leaves no file";
    }
}

TEST(HttpGet, ConnectionFailures)
{
    // A port nobody listens on: taken from a server that is closed again.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    const QString urls[] = {
        QStringLiteral("http://127.0.0.1:%1/a.jpg").arg(closedPort),
        QStringLiteral("https://127.0.0.1/a.jpg"),
        QStringLiteral(""),
    };
    for (const QString& url : urls) {
        THTTPGet get;
        const TOutcome outcome = Download(get, testfiles::MakeTempFolder(), url);
        EXPECT_TRUE(outcome.Failed) << url.toStdString();
        EXPECT_FALSE(get.LastError().isEmpty()) << url.toStdString();
    }
}

// Starting again while a download runs does nothing.
TEST(HttpGet, StartWhileBusyDoesNothing)
{
    LocalHttpServer server;
    server.Mode = LocalHttpServer::Behaviour::NeverAnswer;
    THTTPGet get;
    get.SetTimeout(500);
    QSignalSpy errors(&get, &THTTPGet::OnError);
    get.SetFileName(testfiles::MakeTempFolder());
    get.SetURL(server.Url("/first"));
    get.GetFile();
    EXPECT_TRUE(get.Busy());
    get.SetURL(server.Url("/second"));
    get.GetFile();
    ASSERT_TRUE(errors.wait(5000));
    EXPECT_EQ(server.Requests.size(), 1);
    EXPECT_TRUE(server.Requests.first().startsWith("GET /first "));
    EXPECT_FALSE(errors.wait(700)) << "one download, one report";
}
