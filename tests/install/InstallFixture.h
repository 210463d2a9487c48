#pragma once
// A private home for each install test (desktop, menu, data and key store folders of its own),
// install packages built in memory, and a recorder of the progress the install step reports.

#include "setup/InstallActions.h"
#include "setup/InstallData.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// One install entry: its stored name (package bytes, Windows-1252) and content.
struct TTestEntry {
    QByteArray Name;
    QByteArray Bytes;
};

// The install entries as a package stores them: name, size, bytes for each, the end marker,
// then an eight-byte trailer as the setup's own file has after the package.
QByteArray PackageEntries(const QList<TTestEntry>& entries);

class TProgressRecorder : public TInstallProgress {
public:
    void InstallStarted(qint64 totalBytes) override { Total = totalBytes; }
    void FileStarted(const QString& path) override { Files += path; }
    void BytesWritten(qint64 count) override { Blocks += count; }

    qint64 Total = -1;
    QStringList Files;
    QList<qint64> Blocks;
};

class InstallTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the install step on these entries; the opened folders are collected in `opened`.
    TInstallReport Install(const QList<TTestEntry>& entries);
    // The entries of a package for `Data.Name`: the saver (a recorder script, so that the
    // shortcuts can be started), its settings file and media archive.
    QList<TTestEntry> SaverEntries() const;

    QString System(const QString& name) const { return SystemFolder + "/" + name; }
    QString Menu(const QString& name) const { return MenuFolder() + "/" + name; }
    QString MenuFolder() const;
    QString Desktop(const QString& name) const { return Home + "/Desktop/" + name; }

    // Every file and folder below the home, the data folder and the temp folder, relative.
    QStringList Tree() const;

    TInstallData Data;
    TInstallPlace Place;
    TProgressRecorder Progress;
    QStringList Opened;
    QString Root;  // holds home, data folder and temp folder
    QString Home;
    QString DataHome;
    QString SystemFolder;
    QString Record;  // where the recorder script writes what it was started with

private:
    QByteArray m_oldHome, m_oldDataHome;
};
