// Fuzz target of the frames file: any bytes read as the program reads its frames file at start,
// then saved and read again: the frames read back equal those saved.
#include "FuzzSupport.h"

#include "core/base/Errors.h"
#include "core/frames/TFrameSet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TMemoryFile file;
    static TScratchDir dir;
    file.Set(data, size);
    TFrameSet frames = DefaultFrameSet();
    frames.LoadFrames(file.Path());
    FUZZ_CHECK(frames.Count() >= 2);
    FUZZ_CHECK(frames.Count() == std::max<int>(2, static_cast<int>(size / 14)));
    for (const TFrame& frame : frames.Frames()) FUZZ_CHECK(frame.Kind < frames.FrameTypes().size());
    (void)frames.MaxTime(nullptr);

    const std::filesystem::path saved = dir / "tervako.frs";
    frames.SaveFrames(saved);
    FUZZ_CHECK(std::filesystem::file_size(saved) ==
               static_cast<std::uintmax_t>(frames.Count()) * 14);
    TFrameSet back = DefaultFrameSet();
    back.LoadFrames(saved);
    FUZZ_CHECK(back.Frames() == frames.Frames());
    return 0;
}
