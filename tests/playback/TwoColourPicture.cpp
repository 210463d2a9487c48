/*
 * Builds the red|green test picture by running ImageMagick's convert, then returns the bytes of
 * the file it wrote.
 */
#include "TwoColourPicture.h"

#include "ProcessRun.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace testpictures {

QByteArray MakeRedGreenPicture(const QString& path, int width, int height)
{
    // The left half takes width/2 and the right half the rest, so odd widths still add up: 161
    // gives 80 red and 81 green columns.
    const auto convert = testprocess::RunProgram(
        "convert", {"-size", QString("%1x%2").arg(width / 2).arg(height), "xc:#ff0000", "-size",
                    QString("%1x%2").arg(width - width / 2).arg(height), "xc:#00ff00", "+append", "-quality", "95",
                    path});
    if (convert.exitCode != 0)
        ADD_FAILURE() << "convert failed: " << convert.ErrText();
    return testfiles::ReadFile(path);
}

}  // namespace testpictures
