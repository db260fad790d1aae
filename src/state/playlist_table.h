// A playlist table: a grid of cells (number or text), 3 columns wide, one row per
// song. Pure logic: parsing and serialising work on text, no file I/O here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace murattal {

using Cell = std::variant<double, std::string>;

class PlaylistTable {
 public:
  PlaylistTable() = default;
  // Every cell starts as the number 0; negative sizes count as 0.
  PlaylistTable(int width, int height);

  int width() const { return width_; }
  int height() const { return static_cast<int>(rows_.size()); }

  // Outside the grid, get() gives the number 0 and set() changes nothing. set()
  // also ignores NaN and infinities, which the one-line text cannot hold.
  const Cell& get(int column, int row) const;
  void set(int column, int row, Cell value);
  bool is_number(int column, int row) const;
  // Appends a row of zeros and gives its index.
  int add_row();
  // Number in a cell, 0 for a text cell.
  double number(int column, int row) const;
  // Text in a cell, "" for a number cell.
  const std::string& text(int column, int row) const;

  // Highest first by one column; stable, so rows with equal keys keep their order.
  // Text cells in that column sort after every number, keeping their order.
  void sort_descending(int column);

  // One line of JSON that parse() turns back into the identical table, doubles
  // exact. Texts that are not valid UTF-8 are stored with U+FFFD in place.
  std::string serialise() const;
  // nullopt when the text is not exactly {"width":W,"height":H,"cells":[rows]} with
  // W >= 1, H rows of W cells, every cell a finite number or a text.
  static std::optional<PlaylistTable> parse(std::string_view text);

  friend bool operator==(const PlaylistTable&, const PlaylistTable&) = default;

 private:
  int width_ = 3;
  std::vector<std::vector<Cell>> rows_;
};

}  // namespace murattal
