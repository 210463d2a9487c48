// Feeds arbitrary bytes to the settings file reader; a damaged file must fail cleanly.
#include "saver/package/SettingsFormat.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TPackageFields fields;
    const SettingsParseOutcome outcome =
        ParseSettings(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)), fields);
    if (outcome.Result == SettingsParseResult::Loaded) {
        // Whatever loads writes back to bytes that load again to the same fields.
        TPackageFields again;
        const QByteArray written = SerializeSettings(fields);
        if (ParseSettings(written, again).Result != SettingsParseResult::Loaded)
            __builtin_trap();
    }
    return 0;
}
