#pragma once
// Package strings are single-byte text in the Windows-1252 code page. They are kept as
// their bytes and turned into text only for display. The five bytes that code page
// leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control characters of
// the same value, so every byte string survives a round trip through text.

#include <QByteArray>
#include <QString>

QString AnsiToText(const QByteArray& bytes);

// Encodes text as Windows-1252. Returns false, leaving `bytes` untouched, when a
// character has no byte in that code page.
bool TextToAnsi(const QString& text, QByteArray& bytes);
