#pragma once
// The settings file's byte format. Every number is a little-endian 32-bit word holding
// the bitwise complement of the value; a string is a plain 32-bit length followed by that
// many complemented bytes; the caption font is a string and four numbers.
//
// Damaged input is refused, never half-read: a string longer than 255 bytes, a
// TransitionCount outside 0 to 256, a negative item count or one that could not fit in
// the bytes left, and a file that ends inside a value all fail with a message naming the
// field and the fault. Counts are checked against the bytes really present before
// anything is allocated.

#include "saver/package/PackageFields.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

enum class SettingsParseResult {
    Loaded,          // every value read into the fields
    WrongSignature,  // first word is not the signature: only Signature was set
    Damaged,         // see the error message; the fields were not touched
};

struct SettingsParseOutcome {
    SettingsParseResult Result = SettingsParseResult::Damaged;
    QString Error;             // for Damaged: "settings file: <field>: <fault>"
    qsizetype BytesRead = 0;   // bytes consumed from the start of the input
};

// Reads the record from `bytes` into `fields`. Values absent from older versions keep the
// values `fields` had; items are appended behind those already in the lists, except items
// naming an external file that does not exist, which are read and dropped. On Damaged,
// `fields` is left exactly as it was.
SettingsParseOutcome ParseSettings(QByteArrayView bytes, TPackageFields& fields);

// The whole record as Save writes it: signature, version 0x10005, every value and both
// item lists. Strings longer than 255 bytes are cut to their first 255 bytes so that the
// file can always be read back.
QByteArray SerializeSettings(const TPackageFields& fields);
