// Fuzz target of the time of day and number texts: the recorder's time texts, the settings file's
// integers, the integer edits, the frames export's X, the selection texts of --select, and the
// formatting of times and real cells, each with the property that what it reads it can write and
// read back.
#include "FuzzSupport.h"

#include "core/base/Errors.h"
#include "core/base/StrToInt.h"
#include "core/export/ExportPreparation.h"
#include "core/export/FramesExport.h"
#include "core/export/TCellWriter.h"
#include "core/model/TimeOfDay.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const char separator = input.PickValueInArray({':', '.', '-', ' ', '\0'});
    const double anyTime = input.ConsumeFloatingPoint<double>();
    const std::int64_t count = input.ConsumeIntegralInRange<std::int64_t>(0, 5000);
    const std::string text = input.ConsumeRemainingBytesAsString();

    if (const auto time = ParseTimeOfDay(text, separator)) {
        FUZZ_CHECK(*time >= 0.0 && *time < 1.0);
        FUZZ_CHECK(ParseTimeOfDay(FormatTimeOfDay(*time), ':') == *time);
        FUZZ_CHECK(TimeToMs(*time) == std::round(*time * 86400.0) * 1000.0);
    }
    const double ms = TimeToMs(anyTime);
    FUZZ_CHECK(ms >= 0.0 && ms < 86400000.0);
    (void)FormatTimeOfDay(anyTime);

    if (const auto value = ParseProfileInteger(text))
        FUZZ_CHECK(ParseProfileInteger(std::to_string(*value)) == *value);
    try {
        const int value = StrToInt(text);
        FUZZ_CHECK(StrToInt(std::to_string(value)) == value);
    } catch (const EConvertError&) {
    }

    for (const char* decimal : {".", ","}) {
        const auto x = ParseX(text, decimal);
        if (!x) continue;
        FUZZ_CHECK(std::isfinite(*x));
        try {
            FUZZ_CHECK(std::isfinite(FrameFactor(*x)));
        } catch (const EExportError&) {
        } catch (const EDivisionByZero&) {
            FUZZ_CHECK(*x == 0.0);
        }
        const std::string cell = FormatRealCell(*x, {decimal, "%H:%M:%S"});
        FUZZ_CHECK(cell.size() >= 10);
    }

    try {
        const std::vector<std::int64_t> positions = ParseSelectionText(text, count);
        FUZZ_CHECK(!positions.empty());
        for (const std::int64_t k : positions) FUZZ_CHECK(k >= 1 && k <= count);
    } catch (const ESelectionError&) {
    }
    return 0;
}
