// The playlist table: cell access, the descending sort and the one-line JSON form.
// Called by the playlist code and the screens; does no file I/O.
#include "state/playlist_table.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

namespace murattal {
namespace {

using nlohmann::json;

constexpr const char* kWidth = "width";
constexpr const char* kHeight = "height";
constexpr const char* kCells = "cells";

const Cell& zero_cell() {
  static const Cell zero = 0.0;
  return zero;
}

// A dimension: a non-negative JSON integer (not a float, not a boolean).
std::optional<size_t> dimension(const json& value) {
  if (value.is_number_unsigned()) return value.get<size_t>();
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0)
    return static_cast<size_t>(value.get<std::int64_t>());
  return std::nullopt;
}

std::optional<Cell> cell_from_json(const json& value) {
  if (value.is_string()) return Cell(value.get<std::string>());
  // is_number() excludes booleans. The parser already refuses out-of-range
  // literals such as 1e400; the check keeps infinities out whatever it does.
  if (value.is_number()) {
    const double number = value.get<double>();
    if (std::isfinite(number)) return Cell(number);
  }
  return std::nullopt;
}

}  // namespace

PlaylistTable::PlaylistTable(int width, int height)
    : width_(std::max(width, 0)),
      rows_(static_cast<size_t>(std::max(height, 0)),
            std::vector<Cell>(static_cast<size_t>(std::max(width, 0)), Cell(0.0))) {}

const Cell& PlaylistTable::get(int column, int row) const {
  if (column < 0 || column >= width_ || row < 0 || row >= height()) return zero_cell();
  return rows_[row][column];
}

int PlaylistTable::add_row() {
  rows_.emplace_back(static_cast<size_t>(width_), Cell(0.0));
  return height() - 1;
}

void PlaylistTable::set(int column, int row, Cell value) {
  if (column < 0 || column >= width_ || row < 0 || row >= height()) return;
  if (const double* number = std::get_if<double>(&value); number && !std::isfinite(*number))
    return;
  rows_[row][column] = std::move(value);
}

bool PlaylistTable::is_number(int column, int row) const {
  return std::holds_alternative<double>(get(column, row));
}

double PlaylistTable::number(int column, int row) const {
  const double* value = std::get_if<double>(&get(column, row));
  return value ? *value : 0.0;
}

const std::string& PlaylistTable::text(int column, int row) const {
  static const std::string empty;
  const std::string* value = std::get_if<std::string>(&get(column, row));
  return value ? *value : empty;
}

void PlaylistTable::sort_descending(int column) {
  if (column < 0 || column >= width_) return;
  // "a before b": numbers by value, highest first, and every number before every
  // text; texts are equal among themselves. NaN is never stored, so this is a
  // strict weak order, and stable_sort keeps rows with equal keys in their order.
  std::stable_sort(rows_.begin(), rows_.end(),
                   [column](const std::vector<Cell>& a, const std::vector<Cell>& b) {
                     const double* x = std::get_if<double>(&a[column]);
                     const double* y = std::get_if<double>(&b[column]);
                     if (x == nullptr) return false;
                     if (y == nullptr) return true;
                     return *x > *y;
                   });
}

std::string PlaylistTable::serialise() const {
  json cells = json::array();
  for (const auto& row : rows_) {
    json line = json::array();
    for (const Cell& cell : row) {
      std::visit([&line](const auto& value) { line.push_back(value); }, cell);
    }
    cells.push_back(std::move(line));
  }
  json table = {{kWidth, width_}, {kHeight, rows_.size()}, {kCells, std::move(cells)}};
  // No indent: one line, with line breaks inside texts escaped as \n.
  return table.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<PlaylistTable> PlaylistTable::parse(std::string_view text) {
  const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object() || doc.size() != 3 || !doc.contains(kWidth) || !doc.contains(kHeight) ||
      !doc.contains(kCells))
    return std::nullopt;

  const auto width = dimension(doc[kWidth]);
  const auto height = dimension(doc[kHeight]);
  const json& cells = doc[kCells];
  if (!width || !height || *width < 1 || !cells.is_array() || cells.size() != *height)
    return std::nullopt;
  // The grid must fit the int sizes of the interface.
  if (*width > static_cast<size_t>(std::numeric_limits<int>::max()) ||
      *height > static_cast<size_t>(std::numeric_limits<int>::max()))
    return std::nullopt;

  PlaylistTable table;
  table.width_ = static_cast<int>(*width);
  table.rows_.reserve(*height);
  for (const json& line : cells) {
    if (!line.is_array() || line.size() != *width) return std::nullopt;
    std::vector<Cell> row;
    row.reserve(*width);
    for (const json& value : line) {
      auto cell = cell_from_json(value);
      if (!cell) return std::nullopt;
      row.push_back(std::move(*cell));
    }
    table.rows_.push_back(std::move(row));
  }
  return table;
}

}  // namespace murattal
