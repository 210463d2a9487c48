#pragma once
// Running sspack and the third-party tools that make fixtures, as processes.

#include "ProcessRun.h"

using testprocess::ProcessResult;

// Runs a program with a two-minute limit (ImageMagick and ffmpeg can be slow under sanitizers).
ProcessResult RunProgram(const QString& program, const QStringList& arguments);
ProcessResult RunSspack(const QStringList& arguments);
