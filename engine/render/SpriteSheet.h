#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Vector2.h"
#include "engine/reflect/ResourceKind.h"

namespace nh {

struct Sprite;
class Texture2D;

// A picture cut into equal cells, read from textures/<name>.sheet.json beside textures/<name>.png:
//   {"version": 1, "cellSize": [16, 16], "pixelsPerUnit": 16, "pivot": [0.5, 0.5],
//    "pointFilter": true, "names": ["Idle", "Walk1", "Walk2"]}
// Cells count from the picture's top left, along each row, as the picture is drawn. Data names one
// cell as a sprite "<sheet>#<cell name>" or "<sheet>#<cell number>".
struct SpriteSheet {
    std::string name;
    std::shared_ptr<Texture2D> texture;
    std::vector<std::shared_ptr<Sprite>> cells;
    std::map<std::string, size_t, std::less<>> names;

    // By name, or by number when the text is one; null when the sheet has neither.
    std::shared_ptr<Sprite> Find(std::string_view cell) const;

    // Cuts `texture` into cells; `error` says why not (a cell larger than the picture).
    static std::shared_ptr<SpriteSheet> Cut(std::shared_ptr<Texture2D> texture, int cellWidth, int cellHeight,
                                            float pixelsPerUnit, float pivotX, float pivotY, std::string& error);
};
NH_RESOURCE_KIND(SpriteSheet, "spriteSheet");

// For a picture of `columns` x `rows` equal cells shown through a texture scale of (1/columns, 1/rows):
// the texture offset that shows cell `cell` (counted along each row, wrapped into the sheet). Rows count
// from the top, as SpriteSheet cuts them, or from the bottom with `rowsFromTop` false. Fewer than one
// column or row counts as one.
Vector2 SheetCellOffset(int cell, int columns, int rows, bool rowsFromTop = true);

} // namespace nh
