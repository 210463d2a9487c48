/*
 * Sends every event through QApplication; when a handler throws, the error goes to ShowError
 * rather than out of the event loop. The std::exception text is decoded from the local 8-bit
 * encoding.
 */
#include "common/ErrorReportingApplication.h"

#include <QMessageBox>
#include <cstdio>
#include <exception>

ErrorReportingApplication::ErrorReportingApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ErrorReportingApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowError(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ShowError(QStringLiteral("Unknown error."));
    }
    // Reached only after a caught error, so that event counts as not handled.
    return false;
}

void ErrorReportingApplication::ShowError(const QString& message)
{
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    QMessageBox::critical(nullptr, QApplication::applicationDisplayName(), message);
}
