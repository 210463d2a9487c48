#pragma once
// SIGTERM (and SIGINT) as an event of the GUI thread: the handler only writes a byte into a
// socket pair, and the event loop calls the given function when it reads it.

#include <functional>

class QObject;

// Calls `onSignal` on the thread of `context` when the process receives SIGTERM or SIGINT.
// Installs the handlers once; a later call replaces the function.
void CallOnTermination(QObject* context, std::function<void()> onSignal);
