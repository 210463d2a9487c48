#pragma once
#include <QApplication>

// The application object of both programs. An error that escapes an event handler is
// caught here, at the event loop's boundary: it is written to standard error and shown
// in an error box, that event's work ends, and the program goes on.
class ErrorReportingApplication : public QApplication {
public:
    ErrorReportingApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows an error box with the application's name as its caption (and writes the
    // message to standard error, where scripts and logs see it).
    static void ShowError(const QString& message);
};
