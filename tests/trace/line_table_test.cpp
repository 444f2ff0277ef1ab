// The line table: zero rows from fresh memory, whatever its size, and a
// table that keeps its rows when copied, moved or replaced while its pages
// are still being faulted in.
#include "trace/line_table.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>

namespace kerflow {
namespace {

bool AllZero(const TLineTable& table) {
  for (std::size_t r = 1; r <= table.RowCount(); ++r) {
    const TLineRow& row = table[r];
    if (row.X1 != 0 || row.Y1 != 0 || row.X2 != 0 || row.Y2 != 0 ||
        row.Contour != 0 || row.LineNo != 0) {
      return false;
    }
  }
  return true;
}

void Number(TLineTable& table) {
  for (std::size_t r = 1; r <= table.RowCount(); ++r) {
    table[r].LineNo = static_cast<std::int32_t>(r);
    table[r].Y2 = -static_cast<std::int32_t>(r);
  }
}

bool Numbered(const TLineTable& table, std::size_t rows) {
  if (table.RowCount() != rows) return false;
  for (std::size_t r = 1; r <= rows; ++r) {
    if (table[r].LineNo != static_cast<std::int32_t>(r) ||
        table[r].Y2 != -static_cast<std::int32_t>(r)) {
      return false;
    }
  }
  return true;
}

TEST(LineTable, RowsStartAtZeroWhateverTheSize) {
  struct Case {
    std::size_t rows;
    std::size_t written;
  };
  // Small tables, and tables large enough to be faulted in on a thread,
  // whole or in part.
  const Case cases[] = {{1, 1},           {1000, 1000}, {700000, 700000},
                        {700000, 350000}, {700000, 0},  {2000000, 2000000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    TLineTable table;
    table.Create(c.rows, c.written);
    ASSERT_EQ(table.RowCount(), c.rows);
    EXPECT_TRUE(AllZero(table));
    Number(table);
    // Made again over written rows: zero again.
    table.Create(c.rows, c.written);
    EXPECT_TRUE(AllZero(table));
  }
}

TEST(LineTable, CopiesMovesAndClearsKeepRowsApart) {
  for (const std::size_t rows : {std::size_t{10}, std::size_t{1500000}}) {
    SCOPED_TRACE(rows);
    TLineTable table;
    table.Create(rows);
    Number(table);

    TLineTable copy(table);
    EXPECT_TRUE(Numbered(copy, rows));
    copy[1].LineNo = 99;
    EXPECT_EQ(table[1].LineNo, 1);

    TLineTable moved(std::move(copy));
    EXPECT_EQ(moved[1].LineNo, 99);
    EXPECT_EQ(copy.RowCount(), 0u);  // NOLINT(bugprone-use-after-move)

    // Replaced right after it was made, its pages still being faulted in.
    TLineTable fresh;
    fresh.Create(rows);
    fresh = std::move(table);
    EXPECT_TRUE(Numbered(fresh, rows));
    const TLineTable& same = fresh;
    fresh = same;  // copied onto itself
    EXPECT_TRUE(Numbered(fresh, rows));
    fresh.Clear();
    EXPECT_EQ(fresh.RowCount(), 0u);
  }
}

}  // namespace
}  // namespace kerflow
