/*
 * Cuts a picture into a grid of sprites that share its texture, and finds cells by name or number.
 * Cut stores the cells row by row from the picture's top left, and that order is the numbering
 * that Find and, by default, SheetCellOffset follow.
 */
#include "engine/render/SpriteSheet.h"

#include <charconv>

#include "engine/base/Format.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace nh {

std::shared_ptr<Sprite> SpriteSheet::Find(std::string_view cell) const {
    // Names are tried first, so a cell named "3" wins over cell number 3.
    if (auto named = names.find(cell); named != names.end()) return cells[named->second];
    size_t index = 0;
    const auto [end, failure] = std::from_chars(cell.data(), cell.data() + cell.size(), index);
    // The whole text must be a number in range: "3a" stops before the end, and "-1" or an empty
    // text does not parse as an unsigned number.
    if (failure != std::errc() || end != cell.data() + cell.size() || index >= cells.size()) return nullptr;
    return cells[index];
}

std::shared_ptr<SpriteSheet> SpriteSheet::Cut(std::shared_ptr<Texture2D> texture, int cellWidth, int cellHeight,
                                              float pixelsPerUnit, float pivotX, float pivotY, std::string& error) {
    if (!texture || cellWidth <= 0 || cellHeight <= 0 || cellWidth > texture->width() ||
        cellHeight > texture->height()) {
        error = Str("cells of ", cellWidth, " x ", cellHeight, " pixels do not fit a picture of ",
                    texture ? texture->width() : 0, " x ", texture ? texture->height() : 0);
        return nullptr;
    }
    auto sheet = std::make_shared<SpriteSheet>();
    sheet->texture = texture;
    // Integer division drops a partial column at the right and a partial row at the bottom: 70
    // pixels cut at 16 give 4 columns and leave 6 pixels unused.
    const int columns = texture->width() / cellWidth, rows = texture->height() / cellHeight;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            auto sprite = std::make_shared<Sprite>();
            sprite->texture = texture;
            sprite->x = float(column * cellWidth);
            // Pixels run bottom to top; rows are counted as the picture is drawn, from the top.
            sprite->y = float(texture->height() - (row + 1) * cellHeight);
            sprite->width = float(cellWidth);
            sprite->height = float(cellHeight);
            sprite->pivotX = pivotX;
            sprite->pivotY = pivotY;
            sprite->pixelsPerUnit = pixelsPerUnit;
            // Read before the push, so the size is this cell's own number, starting at 0.
            sprite->name = Str(texture->name, "#", sheet->cells.size());
            sheet->cells.push_back(std::move(sprite));
        }
    return sheet;
}

Vector2 SheetCellOffset(int cell, int columns, int rows, bool rowsFromTop) {
    columns = columns < 1 ? 1 : columns;
    rows = rows < 1 ? 1 : rows;
    const int cells = columns * rows;
    cell %= cells;
    // The remainder keeps the sign of `cell`: with 8 cells, -1 stays -1 and becomes 7, the last
    // cell.
    if (cell < 0) cell += cells;
    const int column = cell % columns, row = cell / columns;
    const float x = float(column) / float(columns);
    // The offset is the cell's bottom edge. With 4 rows counted from the top, row 0 gives 0.75 and
    // row 3 gives 0; counted from the bottom, row 0 gives 0.
    const float y = rowsFromTop ? 1.0f - 1.0f / float(rows) - float(row) / float(rows) : float(row) / float(rows);
    return {x, y};
}

} // namespace nh
