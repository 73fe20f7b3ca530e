// The private MIME type of blocks dragged from the grid view onto the box bar.
#pragma once

// A drag of blocks carries this format; its data is empty: the drop target learns the blocks from
// the grid view's selection (or its current cell), as the drag always starts there.
inline constexpr const char* kBlocksMimeType = "application/x-tervako-blocks";
