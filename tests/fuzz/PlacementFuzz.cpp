// Fuzz target of placement texts: any text read as a window's placement stays within the window
// coordinates, and the text written for it reads back as the same placement.
#include "FuzzSupport.h"

#include "core/model/TPlacement.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TPlacement p = ParsePlacement(text);
    for (const int v : {p.Left, p.Top, p.Width, p.Height}) FUZZ_CHECK(v >= -32768 && v <= 32767);
    FUZZ_CHECK(p.Flag == 0 || p.Flag == 'm' || p.Flag == 'p');
    FUZZ_CHECK(UsablePlacementText(text) == p.Usable());

    const TPlacement back = ParsePlacement(FormatPlacement(p));
    FUZZ_CHECK(back.Left == p.Left && back.Top == p.Top && back.Width == p.Width &&
               back.Height == p.Height);
    FUZZ_CHECK(back.Flag == (p.Maximized() ? 'm' : 0));
    return 0;
}
