#pragma once
#include <QString>

// `word` as one word of a /bin/sh command line: unchanged when it holds only letters, digits
// and "_@%+=:,./-", otherwise in single quotes (a single quote inside written as '\'').
QString ShellQuote(const QString& word);
